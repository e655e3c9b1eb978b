// qxasm: assembles listings of compiled procedures into blocks, disassembles
// blocks back into listings, and runs a procedure of a listing.
//
//   qxasm [-o DIR] LISTING...          writes DIR/NAME.qxo for every procedure
//   qxasm -d BLOCK...                  prints the listing of each block
//   qxasm run LISTING [PROCEDURE]      runs a procedure and prints its result
#include "command_line.h"
#include "foundation/messages.h"
#include "functions/builtin_names.h"
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "layer/codepage.h"
#include "run.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const qxcli::Tool kTool{
    "qxasm",
    {"[-o DIR] LISTING...", "-d BLOCK...", "run [OPTION]... LISTING [PROCEDURE [ARGUMENT...]]"},
    "Assembles listings (docs/assembler.md, UTF-8) into blocks of compiled\n"
    "code, one DIR/NAME.qxo per procedure, or prints the listing of blocks.\n"
    "Built-in functions are known by their French and English names.\n"
    "`qxasm run` runs a procedure of a listing (see qxasm run --help).",
    {{"--output", 'o', "DIR", "the directory of the blocks (default: the current one)"},
     {"--disassemble", 'd', "", "disassembles blocks instead"},
     {"--english", 0, "", "built-in functions' names and messages in English (also QX_ENGLISH=1)"}},
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    // "run" counts only as the first word and has its own option table, so it is removed and the
    // rest is parsed there. A listing file of that name has to be given as "./run".
    if (!args.empty() && args[0] == "run") {
        args.erase(args.begin());
        return qxcli::finish(qxasm::run(args, &out, &err), out, err);
    }
    const qxcli::Parsed p = qxcli::parse(kTool, args, &out, &err);
    if (p.exit)
        return qxcli::finish(*p.exit, out, err);
    // At least one file is needed; the largest size_t sets no upper limit.
    if (auto refused = qxcli::check_count(kTool, p.args, 1, static_cast<std::size_t>(-1), &err))
        return qxcli::finish(*refused, out, err);
    const bool disassemble = p.args.has("--disassemble");
    // Disassembly prints to standard output and writes no files, so a directory would be ignored;
    // it is refused instead.
    if (disassemble && p.args.has("--output"))
        return qxcli::finish(qxcli::usage_error(kTool, "-o has no use with -d", &err), out, err);
    const std::string dir = p.args.has("--output") ? p.args.value("--output") : ".";
    const bool english = qxcli::english(p.args);
    // The validator's descriptions of refused blocks follow the message layer.
    qx::MSG_bSetAnglais(english ? win::TRUE : win::FALSE);
    qx::DisasmOptions names;
    // A code without an entry answers nullopt; the pointer is tested before either name is read.
    names.function_name = [english](std::uint16_t code) -> std::optional<std::string> {
        const qx::ENTREENOMS* f = qx::builtin_function(code);
        if (!f)
            return std::nullopt;
        return english ? f->english : f->french;
    };
    qx::AsmOptions codes;
    // No runtime instance is started on this path, so the codes come from builtin_function_code
    // and not from the library registry that `qxasm run` asks.
    codes.function_code = qx::builtin_function_code;
    // A failure sets this to 1 and the loop goes on with the next file, so one bad file does not
    // stop the others and a later success does not hide it.
    int status = 0;
    for (const std::string& path : p.args.operands) {
        std::string text, problem;
        // A block is read as raw bytes, while a listing goes through read_listing and its
        // conversion to Windows-1252, which would change or refuse binary data. Both failures
        // leave a text in `problem`, which is what the test below relies on.
        if (disassemble && !qxasm::read_file(path, text))
            problem = "qxasm: " + qxcli::where(path) + "cannot read the file\n";
        if (!disassemble)
            qxasm::read_listing(path, text, &problem);
        if (!problem.empty()) {
            std::fputs(problem.c_str(), stderr);
            status = 1;
            continue;
        }
        if (disassemble) {
            std::string listing, error;
            const bool ok = qx::disassemble(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), listing,
                                            error, names);
            // Printed even when the disassembly failed, so that any listing produced before the
            // error is shown ahead of its message.
            if (!listing.empty())
                std::cout << win::cp1252_to_utf8(listing);
            if (!ok) {
                std::fprintf(stderr, "qxasm: %s%s\n", qxcli::where(path).c_str(), win::cp1252_to_utf8(error).c_str());
                status = 1;
            }
            continue;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        // A listing that does not assemble writes none of its blocks; those of earlier listings
        // stay on disk.
        if (!qx::assemble(text, procs, e, codes)) {
            std::fprintf(stderr, "%s%s\n", qxcli::where(path, e.line).c_str(), win::cp1252_to_utf8(e.message).c_str());
            status = 1;
            continue;
        }
        for (const auto& proc : procs) {
            const std::string file = dir + "/" + proc.name + ".qxo";
            // The directory must exist, as opening the stream does not create it. A file of the
            // same name is replaced.
            std::ofstream f(file, std::ios::binary);
            f.write(reinterpret_cast<const char*>(proc.bytes.data()), static_cast<std::streamsize>(proc.bytes.size()));
            // A file that could not be opened leaves the stream failed and the write without
            // effect, so this test reports it too. The remaining procedures are still tried.
            if (!f) {
                std::fprintf(stderr, "qxasm: %scannot write the file\n", qxcli::where(file).c_str());
                status = 1;
            }
        }
    }
    return status;
}
