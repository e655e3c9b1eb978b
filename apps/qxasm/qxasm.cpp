// qxasm: assembles listings of compiled procedures into blocks, disassembles
// blocks back into listings, and runs a procedure of a listing.
//
//   qxasm [-o DIR] LISTING...          writes DIR/NAME.qxo for every procedure
//   qxasm -d BLOCK...                  prints the listing of each block
//   qxasm run LISTING [PROCEDURE]      runs a procedure and prints its result
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "run.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qxasm [-o DIR] LISTING...\n       qxasm -d BLOCK...\n"
                         "       qxasm run LISTING [PROCEDURE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "run")) {
        std::string out, err;
        const int status = qxasm::run(std::vector<std::string>(argv + 2, argv + argc), &out, &err);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return status;
    }
    bool disassemble = false;
    std::string dir = ".";
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-d"))
            disassemble = true;
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            dir = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty())
        return usage();
    int status = 0;
    for (const char* path : files) {
        std::string text;
        if (!qxasm::read_file(path, text)) {
            std::fprintf(stderr, "qxasm: cannot read %s\n", path);
            status = 1;
            continue;
        }
        if (disassemble) {
            std::string listing, error;
            const bool ok = qx::disassemble(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), listing,
                                            error);
            if (!listing.empty())
                std::cout << listing;
            if (!ok) {
                std::fprintf(stderr, "qxasm: %s: %s\n", path, error.c_str());
                status = 1;
            }
            continue;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        if (!qx::assemble(text, procs, e)) {
            std::fprintf(stderr, "%s:%d: %s\n", path, e.line, e.message.c_str());
            status = 1;
            continue;
        }
        for (const auto& p : procs) {
            const std::string out = dir + "/" + p.name + ".qxo";
            std::ofstream f(out, std::ios::binary);
            f.write(reinterpret_cast<const char*>(p.bytes.data()), static_cast<std::streamsize>(p.bytes.size()));
            if (!f) {
                std::fprintf(stderr, "qxasm: cannot write %s\n", out.c_str());
                status = 1;
            }
        }
    }
    return status;
}
