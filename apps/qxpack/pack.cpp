// The core of qxpack over the runtime's library layer.
#include "pack.h"

#include "build.h"

#include "command_line.h"
#include "foundation/archive_members.h"
#include "foundation/messages.h"
#include "foundation/numbered_files.h"
#include "layer/drive_map.h"
#include "layer/codepage.h"
#include "win/types.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace qxpack {

namespace {

// The constructor maps this drive to the Linux root, so that an absolute Linux path has a Windows
// form for the runtime.
constexpr char kDrive = 'Z';

// A member name given on the command line or taken from a file's name
// (UTF-8) in the library's form: Windows-1252, upper case. Empty when a
// character has no Windows-1252 form.
std::string member_name(const std::string& utf8) {
    // A character the conversion cannot keep does not survive the way back, so a changed result
    // shows the loss, and the name is refused instead of altered.
    std::string name = win::utf8_to_cp1252(utf8);
    if (win::cp1252_to_utf8(name) != utf8)
        return {};
    for (char& c : name)
        c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
    return name;
}

bool valid_member(const std::string& name) {
    char upper[13];
    return qx::bib::upper_member_name(name.c_str(), upper);
}

// The constant false lets a caller report and return in one statement. `error` may be null.
bool fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// Reads the runtime's latest message number, so it has to be called before another runtime call,
// such as the one in close, can replace it.
std::string last_message() { return " (message " + std::to_string(qx::MSG_nGetDernierId()) + ")"; }

} // namespace

std::string printable(const std::string& text, bool cp1252) {
    std::string out = qxcli::escaped(cp1252 ? win::cp1252_to_utf8(text) : text);
    char hex[8];
    // C1 controls (the bytes that Windows-1252 leaves unassigned) as well.
    for (std::size_t at = 0; (at = out.find('\xC2', at)) != std::string::npos; ++at) {
        auto next = static_cast<unsigned char>(at + 1 < out.size() ? out[at + 1] : 0);
        if (next >= 0x80 && next <= 0x9F) {
            std::snprintf(hex, sizeof hex, "\\u%04X", next);
            out.replace(at, 2, hex);
        }
    }
    return out;
}

// Brings up the drive, the file layer, the library layer and then the context that the other
// methods hand to the BIB calls. The destructor takes down the last three in reverse, the file
// layer only if it had started.
Packer::Packer() {
    win::map_drive(kDrive, "/");
    started_ = qx::FIC_bInitFichiers(100) != 0;
    qx::BIB_vInit();
    context_ = qx::BIB_pCreeContexte(0, 0);
    // Library names are taken as given, never looked up inside other libraries.
    context_->recherche_tout = 0;
}

Packer::~Packer() {
    qx::BIB_vLibereContexte(context_);
    qx::BIB_vTermine();
    if (started_)
        qx::FIC_bTermineFichiers();
}

// MAX_PATH counts the terminator, so 259 characters is the longest path that passes. runtime_path
// applies the same limit but also tells which reason made it refuse.
std::string Packer::windows_path(const std::string& linux_path) {
    std::string path = win::windows_path_of(linux_path);
    return path.size() < win::MAX_PATH ? path : std::string();
}

bool Packer::runtime_path(const std::string& linux_path, std::string* path, std::string* error) {
    *path = win::windows_path_of(linux_path);
    if (path->empty())
        return fail(error, printable(linux_path, false) +
                               ": the runtime cannot name this path (a name that is not UTF-8, or holds a "
                               "character Windows-1252 lacks, a backslash or one of : * ? \" < > |)");
    if (path->size() >= win::MAX_PATH)
        return fail(error, printable(linux_path, false) + ": the path is too long for the runtime (" +
                               std::to_string(path->size()) + " characters as a Windows path, at most " +
                               std::to_string(win::MAX_PATH - 1) + ")");
    return true;
}

// Gives a library number, or -1 with `error` set. A caller that gets a number must hand it to
// close, also after a failure of its own. The file is looked for first, so a wrong path is
// reported as missing and not as damaged.
int Packer::open(const std::string& library, std::string* error) {
    int number = -1;
    std::string path;
    if (!std::filesystem::is_regular_file(library)) {
        fail(error, printable(library, false) + ": no such library");
        return -1;
    }
    if (!runtime_path(library, &path, error))
        return -1;
    if (!qx::BIB_bOuvreMetaQuelconque(context_, path.c_str(), &number)) {
        fail(error, printable(library, false) + ": not a library, or damaged" + last_message());
        return -1;
    }
    return number;
}

// Closing writes the library's directory, so its result belongs to the result of the operation: an
// add whose copy worked still fails when this does.
bool Packer::close(int number, std::string* error) {
    if (!qx::BIB_bFermeBibli(context_, number))
        return fail(error, "cannot write the library's directory" + last_message());
    return true;
}

bool Packer::create(const std::string& library, std::string* error) {
    int number = -1;
    std::string path;
    if (!runtime_path(library, &path, error))
        return false;
    if (!qx::BIB_bCreeMeta(context_, path.c_str(), &number, qx::BIB_GENRE_APPLICATION))
        return fail(error, printable(library, false) + ": cannot create" + last_message());
    return close(number, error);
}

bool Packer::list(const std::string& library, std::vector<qx::BIBMEMBRE>* members, std::string* error) {
    int number = open(library, error);
    if (number < 0)
        return false;
    qx::BIB_nListeMembres(context_, number, members);
    return close(number, error);
}

bool Packer::add(const std::string& library, const std::string& file, const std::string& member,
                 std::string* error) {
    const std::string given = member.empty() ? std::filesystem::path(file).filename().string() : member;
    std::string name = member_name(given);
    char upper[13];
    if (name.empty() || !qx::bib::new_member_name(name.c_str(), upper))
        return fail(error, printable(given, false) +
                               ": a member name has at most 12 characters of Windows-1252, none of \\ / : * ? "
                               "\" < > | or a control, and not only blanks and dots");
    std::string path;
    if (!std::filesystem::is_regular_file(file))
        return fail(error, printable(file, false) + ": no such file");
    // The limit is 2147483647 bytes, the largest signed 32-bit number. These checks come before
    // open, so a refused file leaves the library unopened.
    if (std::filesystem::file_size(file) > 0x7FFFFFFFu)
        return fail(error, printable(file, false) + ": too big for a member");
    if (!runtime_path(file, &path, error))
        return false;
    int number = open(library, error);
    if (number < 0)
        return false;
    qx::BIB_bSelectBibli(context_, number);
    // The destination comes first, the source second. A leading | names a member of the library
    // just selected, and without it the argument is a plain path; extract swaps the two.
    bool ok = qx::BIB_bCopieFichierBib(context_, ("|" + name).c_str(), path.c_str(), -1, 0) != 0;
    // Taken before close, which calls the runtime again. The library is closed even after a failed
    // copy, and the copy's error then replaces one that close set.
    std::string message = last_message();
    bool closed = close(number, error);
    if (!ok)
        return fail(error, printable(file, false) + ": cannot add as " + printable(name, true) + message);
    return closed;
}

bool Packer::extract(const std::string& library, const std::string& member, const std::string& file,
                     std::string* error) {
    std::string name = member_name(member);
    if (!valid_member(name))
        return fail(error, printable(member, false) + ": not a member name");
    std::string path;
    if (!runtime_path(file, &path, error))
        return false;
    int number = open(library, error);
    if (number < 0)
        return false;
    qx::BIB_bSelectBibli(context_, number);
    // The search tells a missing member from a file that cannot be written; the copy is skipped
    // when nothing was found.
    bool found = qx::BIB_nChercheMembre(context_, name.c_str(), 0) >= 0;
    bool ok = found && qx::BIB_bCopieFichierBib(context_, path.c_str(), ("|" + name).c_str(), -1, 0) != 0;
    bool closed = close(number, error);
    if (!found)
        return fail(error, printable(name, true) + ": no such member");
    if (!ok)
        return fail(error, printable(file, false) + ": cannot be written (an existing file is kept)");
    return closed;
}

bool Packer::remove(const std::string& library, const std::string& member, std::string* error) {
    std::string name = member_name(member);
    int number = open(library, error);
    if (number < 0)
        return false;
    qx::BIB_bSelectBibli(context_, number);
    // Tested left to right: an invalid name reaches neither the search nor the deletion, and ends
    // in the same message as an absent member.
    bool ok = valid_member(name) && qx::BIB_nChercheMembre(context_, name.c_str(), 0) >= 0 &&
              qx::BIB_bSupprimeFichier(context_, ("|" + name).c_str());
    bool closed = close(number, error);
    if (!ok)
        return fail(error, printable(member, false) + ": no such member");
    return closed;
}

namespace {

const qxcli::Tool kTool{
    "qxpack",
    {"create [--force] LIBRARY", "list LIBRARY", "add LIBRARY FILE [MEMBER]",
     "extract [--force] LIBRARY MEMBER [FILE]", "delete LIBRARY MEMBER",
     "build SOURCE... [-o DIR] [--library FILE]"},
    "Creates, lists and edits application libraries. Member names are 8.3 names\n"
    "(at most 12 characters), stored in upper case; files are named as on Linux.\n"
    "build turns description sources (docs/descriptions.md) into description files\n"
    "in DIR, and with --library into one library holding them; a mistake in a\n"
    "source is reported as FILE:LINE:COLUMN and nothing is written.",
    {{"--force", 'f', "", "create replaces an existing file, extract overwrites one"},
     {"--output", 'o', "DIR", "build: the directory of the description files"},
     {"--library", 0, "FILE", "build: the library that holds the description files"}},
};

// The operand counts of each command, the command word included.
struct Command {
    const char* name;
    std::size_t least, most;
};
// For add, 3 to 4 covers the command word, LIBRARY, FILE and an optional MEMBER. The largest
// size_t leaves build without an upper limit. run relies on these counts when it indexes its
// operands.
constexpr Command kCommands[] = {
    {"create", 2, 2}, {"list", 2, 2}, {"add", 3, 4}, {"extract", 3, 4}, {"delete", 3, 3},
    {"build", 2, static_cast<std::size_t>(-1)},
};

// An existing file is kept unless --force allows replacing it. Files are
// named exactly as on Linux: when only a name in another case exists, the
// library layer (which finds names without case) would write that file
// instead, so that is refused even with --force.
bool refuse_existing(const std::string& file, bool force, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as an existing file.
    if (fs::exists(fs::symlink_status(file, ec))) {
        if (force)
            return false;
        fail(error, file + ": the file exists (--force replaces it)");
        return true;
    }
    // Asked for app.lib while only APP.LIB is there, `exact` ends in app.lib and `found` in
    // APP.LIB. Normalizing removes . and .. so that a roundabout spelling does not count as a
    // difference.
    const std::string exact = fs::absolute(file, ec).lexically_normal().string();
    const std::string found = win::linux_path_of(Packer::windows_path(file));
    if (!found.empty() && found != exact && fs::exists(fs::symlink_status(found, ec))) {
        fail(error, file + ": " + found + " would be written in its place (the names differ in case)");
        return true;
    }
    return false;
}

} // namespace

int run(const std::vector<std::string>& args, std::string* out, std::string* err) {
    const qxcli::Parsed p = qxcli::parse(kTool, args, out, err);
    if (p.exit)
        return *p.exit;
    const std::vector<std::string>& a = p.args.operands;
    if (a.empty())
        return qxcli::usage_error(kTool, "no command given", err);
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (a[0] == c.name)
            command = &c;
    if (!command)
        return qxcli::usage_error(kTool, "unknown command " + a[0], err);
    if (auto refused = qxcli::check_count(kTool, p.args, command->least, command->most, err))
        return *refused;
    const std::string& name = a[0];
    // Handled before the Packer below is made, because build makes its own and because a[1] is a
    // source here, not a library.
    if (name == "build") {
        BuildRequest request{{a.begin() + 1, a.end()}, p.args.value("--output"), p.args.value("--library")};
        if (request.output_dir.empty() && request.library.empty())
            return qxcli::usage_error(kTool, "build needs -o DIR or --library FILE", err);
        return build(request, out, err);
    }
    const std::string& library = a[1];
    const bool force = p.args.has("--force");
    Packer packer;
    std::string error;
    bool ok;
    if (name == "create") {
        // The order matters: create replaces an existing file, so the refusal has to be settled
        // first.
        ok = !refuse_existing(library, force, &error) && packer.create(library, &error);
    } else if (name == "list") {
        std::vector<qx::BIBMEMBRE> members;
        ok = packer.list(library, &members, &error);
        for (const auto& m : members) {
            char line[96];
            unsigned d = m.date, t = m.heure;
            // Names from the library reach the terminal in UTF-8, their
            // control bytes escaped; the column counts characters.
            std::string shown = printable(m.nom, true);
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so É, the bytes
            // C3 89, takes one column. Names are padded to 12, the longest a member name can be;
            // one made wider by escapes gets no padding.
            std::size_t width = 0;
            for (unsigned char ch : shown)
                width += (ch & 0xC0) != 0x80;
            shown += std::string(width < 12 ? 12 - width : 0, ' ');
            // Dates and times are packed as in MS-DOS: 7 bits of years from 1980, 4 of month, 5 of
            // day; 5 of hours, 6 of minutes, 5 of two-second steps. A time of 0x6BC5 gives 13, 30
            // and 5 * 2, shown as 13:30:10.
            std::snprintf(line, sizeof line, " %10u  %04u-%02u-%02u %02u:%02u:%02u\n",
                          static_cast<unsigned>(m.taille), 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                          (t >> 5) & 63, (t & 31) * 2);
            *out += shown + line;
        }
    } else if (name == "add") {
        ok = packer.add(library, a[2], a.size() == 4 ? a[3] : "", &error);
    } else if (name == "extract") {
        // Without a FILE operand the member's name, in the case it was typed, names the file in
        // the current directory.
        const std::string& file = a.size() == 4 ? a[3] : a[2];
        ok = !refuse_existing(file, force, &error) && packer.extract(library, a[2], file, &error);
    } else {
        ok = packer.remove(library, a[2], &error);
    }
    if (!ok) {
        *err += "qxpack: " + error + "\n";
        return 1;
    }
    return 0;
}

} // namespace qxpack
