// qxpack: application libraries from the command line (docs/archive.md).
#include "command_line.h"
#include "pack.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    return qxcli::finish(qxpack::run(args, &out, &err), out, err);
}
