// qxpack build (build.h).
#include "build.h"

#include "command_line.h"
#include "text_file.h"
#include "description.h"
#include "pack.h"

#include "functions/builtin_names.h"
#include "language/asm/assembler.h"
#include "layer/codepage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace qxpack {

namespace {

namespace fs = std::filesystem;

// What one source compiles to. Each pair in members is a member name and its bytes, in the order
// make_library adds them: description text, code, binaries.
struct Built {
    std::string source;
    std::string file_name; // NAME.QXW...
    std::vector<std::pair<std::string, std::string>> members;
};

// Reads byte for byte, so line ends reach the parsers unchanged and binary members survive. An
// empty file succeeds with an empty string.
bool read_text(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

const char* extension(qxw::DescriptionKind kind) {
    switch (kind) {
    case qxw::DescriptionKind::Project: return ".QXP";
    case qxw::DescriptionKind::Window: return ".QXW";
    case qxw::DescriptionKind::Report: return ".QXE";
    case qxw::DescriptionKind::Component: return ".QXC";
    }
    return "";
}

// The line of the source where line `n` of an inline listing lies: a
// multi-line string that opens with a line end starts on the next line.
int listing_line(const std::string& text, const qxw::Listing& l, int n) {
    std::size_t at = 0;
    // Steps past l.line - 1 line ends, leaving `at` on the first byte of the line where the string
    // opens. npos means the text has fewer lines, and the string's own line is then the answer.
    for (int line = 1; line < l.line && at != std::string::npos; ++line)
        at = text.find('\n', at) == std::string::npos ? std::string::npos : text.find('\n', at) + 1;
    if (at == std::string::npos) return l.line;
    at += static_cast<std::size_t>(l.column > 0 ? l.column - 1 : 0);
    const bool opens_line = text.compare(at, 3, "\"\"\"") == 0 || text.compare(at, 3, "'''") == 0;
    const bool newline = opens_line && at + 3 < text.size() && (text[at + 3] == '\n' || text[at + 3] == '\r');
    return l.line + n - (newline ? 0 : 1);
}

// Turns one source into `b` without writing a file. Listings are assembled first because
// read_description takes the resulting blocks; the name and kind it finds then give the file name.
// The first mistake appends one message and ends the work with `b` partly filled, so build gives
// up the whole run on false.
bool compile(const std::string& path, Built& b, std::string* err) {
    std::string text;
    if (!read_text(path, text)) {
        *err += qxcli::where(path) + "cannot read the file\n";
        return false;
    }
    b.source = path;
    qxw::SourceError se;
    std::vector<qxw::Listing> listings;
    if (!qxw::listings_of(text, listings, se)) {
        *err += qxcli::where(path, se.line, se.column) + se.reason + "\n";
        return false;
    }
    std::vector<qxw::CodeBlock> blocks;
    // Shared by the source's listings, so a procedure name is refused when it comes back in
    // another listing too.
    std::set<std::string> names;
    for (const qxw::Listing& l : listings) {
        std::string listing = l.text, listing_file;
        if (!l.file.empty()) {
            // Relative to the source's own directory, not the current one; an absolute l.file
            // replaces that directory.
            listing_file = (fs::path(path).parent_path() / l.file).string();
            if (!read_text(listing_file, listing)) {
                *err += qxcli::where(path, l.line, l.column) + "cannot read the listing " + l.file + "\n";
                return false;
            }
        }
        // Listings are UTF-8, like the sources; the assembler reads Windows-1252.
        std::string cp1252;
        qxcli::TextFault fault;
        qx::AsmError ae;
        // A conversion fault is put in `ae` so that it is reported the same way as an assembler
        // error; the test of ae.message below then keeps assemble from running.
        if (!qxcli::utf8_to_cp1252(listing, &cp1252, &fault)) {
            ae.line = fault.line;
            ae.message = fault.reason;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmOptions options;
        options.function_code = qx::builtin_function_code;
        if (!ae.message.empty() || !qx::assemble(cp1252, procs, ae, options)) {
            const std::string reason = win::cp1252_to_utf8(ae.message);
            // Errors in an inline listing are placed in the source through listing_line, a line of
            // 0 or less counting as 1. A listing in its own file needs no such shift.
            if (listing_file.empty())
                *err += qxcli::where(path, listing_line(text, l, ae.line > 0 ? ae.line : 1), 1) + reason + "\n";
            else
                *err += qxcli::where(listing_file, ae.line, 1) + reason + "\n";
            return false;
        }
        for (auto& p : procs) {
            if (!names.insert(p.name).second) {
                *err += qxcli::where(path, l.line, l.column) + "a second procedure named " + p.name + "\n";
                return false;
            }
            blocks.push_back({p.name, std::move(p.bytes)});
        }
    }
    qxw::Description d;
    if (!qxw::read_description(text, blocks, d, se)) {
        *err += qxcli::where(path, se.line, se.column) + se.reason + "\n";
        return false;
    }
    std::vector<qxw::Binary> binaries;
    if (!qxw::binaries_of(text, binaries, se)) {
        *err += qxcli::where(path, se.line, se.column) + se.reason + "\n";
        return false;
    }
    // The name becomes part of a path in the output directory, so separators and the characters
    // Windows forbids in file names are refused first.
    if (d.name.find_first_of("\\/:*?\"<>|") != std::string::npos || d.name == "." || d.name == "..") {
        *err += qxcli::where(path) + "the name " + d.name + " cannot name a file\n";
        return false;
    }
    b.file_name = d.name + extension(d.kind);
    b.members.emplace_back(qxw::kTextMember, text);
    char member[32];
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Numbers follow the order of `blocks`, from 1 and padded to four digits: the first is
        // P0001, the twelfth P0012, each followed by the code extension.
        std::snprintf(member, sizeof member, "P%04zu%s", i + 1, qxw::kCodeExtension);
        b.members.emplace_back(member, std::string(blocks[i].bytes.begin(), blocks[i].bytes.end()));
    }
    // Code members are not in this set. Binaries are kept off their names by the second test
    // below, which refuses a longer name whose last four characters are the code extension.
    std::set<std::string> taken = {qxw::kTextMember};
    for (const qxw::Binary& bin : binaries) {
        std::string data;
        const std::string file = (fs::path(path).parent_path() / bin.file).string();
        if (!read_text(file, data)) {
            *err += qxcli::where(path, bin.line, bin.column) + "cannot read " + bin.file + "\n";
            return false;
        }
        if (!taken.insert(bin.name).second || (bin.name.size() > 4 &&
                                                bin.name.compare(bin.name.size() - 4, 4, qxw::kCodeExtension) == 0)) {
            *err += qxcli::where(path, bin.line, bin.column) + "the member name " + bin.name + " is taken\n";
            return false;
        }
        b.members.emplace_back(bin.name, std::move(data));
    }
    return true;
}

// A private directory beside `target`, removed with what it holds.
class TempDir {
public:
    // mkdtemp writes a unique suffix over the X's, hence the writable copy. Lying beside the
    // target keeps both on one file system, which fs::rename needs. On failure `path` stays empty,
    // and callers test for that.
    explicit TempDir(const fs::path& beside) {
        std::string t = (beside / ".qxpack-XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
    }
    ~TempDir() {
        std::error_code ec;
        // An empty path means no directory was made; `ec` keeps a failed removal from throwing out
        // of the destructor.
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

bool write_file(const std::string& path, const std::string& data) {
    std::ofstream o(path, std::ios::binary);
    o.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(o);
}

// A library of members written under `dir`; its path, or "" with the error.
bool make_library(Packer& packer, const std::string& dir, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& members, std::string* error) {
    const std::string lib = dir + "/" + name;
    if (!packer.create(lib, error)) return false;
    // Packer::add reads from a file, so each member's bytes pass through a temporary member0,
    // member1 and so on. The real name is passed along, or the temporary file's own name would be
    // used.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string file = dir + "/member" + std::to_string(i);
        if (!write_file(file, members[i].second)) {
            *error = file + ": cannot be written";
            return false;
        }
        if (!packer.add(lib, file, members[i].first, error)) return false;
        fs::remove(file);
    }
    return true;
}

} // namespace

int build(const BuildRequest& request, std::string* out, std::string* err) {
    std::vector<Built> built(request.sources.size());
    std::set<std::string> files;
    // The sources are compiled in full before the first directory or file is made, so a mistake in
    // the last one still leaves the disk untouched.
    for (std::size_t i = 0; i < request.sources.size(); ++i) {
        if (!compile(request.sources[i], built[i], err)) return 1;
        // Compared in upper case because a library stores names that way: Main.QXW and MAIN.QXW
        // would be one member.
        std::string upper = built[i].file_name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!files.insert(upper).second) {
            *err += qxcli::where(request.sources[i]) + "a second description named " + built[i].file_name + "\n";
            return 1;
        }
        // Matters only when the descriptions become members themselves. A name of eight letters
        // just fits: CUSTOMER.QXW is 8 + 4 = 12.
        if (!request.library.empty() && built[i].file_name.size() > 12) {
            *err += qxcli::where(request.sources[i]) + built[i].file_name +
                    " is longer than a library member's name (12 characters)\n";
            return 1;
        }
    }
    Packer packer;
    std::string error;
    auto failed = [&] {
        *err += "qxpack: " + error + "\n";
        return 1;
    };
    std::error_code ec;
    if (!request.output_dir.empty()) {
        // A failure is not read from `ec` here; it shows when TempDir cannot make its directory
        // inside.
        fs::create_directories(request.output_dir, ec);
        TempDir tmp(request.output_dir);
        if (tmp.path.empty()) {
            error = request.output_dir + ": cannot write there";
            return failed();
        }
        // The libraries are finished in the temporary directory before the first rename, so a
        // failure while building one leaves existing description files alone.
        for (const Built& b : built)
            if (!make_library(packer, tmp.path, b.file_name, b.members, &error)) return failed();
        for (const Built& b : built) {
            fs::rename(tmp.path + "/" + b.file_name, fs::path(request.output_dir) / b.file_name, ec);
            if (ec) {
                error = b.file_name + ": cannot be written in " + request.output_dir;
                return failed();
            }
            *out += (fs::path(request.output_dir) / b.file_name).string() + "\n";
        }
    }
    if (!request.library.empty()) {
        const fs::path target = fs::absolute(request.library, ec);
        TempDir tmp(target.parent_path());
        if (tmp.path.empty()) {
            error = request.library + ": cannot write there";
            return failed();
        }
        std::vector<std::pair<std::string, std::string>> members;
        // Makes a library of libraries: each description library is built on disk, read back as
        // bytes and added to the outer one. The branch above may not have run, so nothing is taken
        // from it.
        for (const Built& b : built) {
            if (!make_library(packer, tmp.path, b.file_name, b.members, &error)) return failed();
            std::string data;
            read_text(tmp.path + "/" + b.file_name, data);
            members.emplace_back(b.file_name, std::move(data));
        }
        // Has no extension, so it cannot meet a description library, whose name carries one, in
        // the same directory.
        const std::string name = "library";
        if (!make_library(packer, tmp.path, name, members, &error)) return failed();
        fs::rename(tmp.path + "/" + name, target, ec);
        if (ec) {
            error = request.library + ": cannot be written";
            return failed();
        }
        *out += request.library + "\n";
    }
    return 0;
}

} // namespace qxpack
