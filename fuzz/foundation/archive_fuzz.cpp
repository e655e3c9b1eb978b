// Fuzz target over library files: open, list, read every member, write a
// new one and reopen. Any input must be refused cleanly or read safely.
#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "foundation/numbered_files.h"
#include "layer/drive_map.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs once per process, through the static in the entry point. mkdtemp fills in the X's in place,
// so the template has to be a writable array. The returned folder is the one the library calls
// reach as C:\.
std::string setup() {
    char tmpl[] = "/tmp/qx-libfuzz-XXXXXX";
    if (!::mkdtemp(tmpl))
        std::abort();
    win::set_data_directory(tmpl);
    qx::FIC_bInitFichiers(100);
    return std::string(tmpl) + "/c";
}

void read_all(qx::BIBCONTEXTE* c, int lib) {
    std::vector<qx::BIBMEMBRE> list;
    qx::BIB_nListeMembres(c, lib, &list);
    std::vector<char> buffer(65535);
    for (const auto& m : list) {
        std::uint16_t n = 0;
        // A listed member may still fail to open; it is skipped so the rest are read.
        if (!qx::BIB_bOuvreFichierLecture(c, ("|" + m.nom).c_str(), &n, lib))
            continue;
        // The bytes are dropped: reading is the test, and zero or a negative count ends it.
        while (qx::BIB_nLit(c, n, buffer.data(), 65535) > 0) {
        }
        qx::BIB_bFerme(c, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = setup();
    // The temporary stream closes at the end of this statement, so the whole input is on disk
    // before the library is opened.
    std::ofstream(dir + "/F.LIB", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    qx::BIB_vInit();
    qx::BIBCONTEXTE* c = qx::BIB_pCreeContexte(0, 0);
    int lib = -1;
    if (qx::BIB_nChargeBibli(c, "C:\\F.LIB", &lib, 0, 0) == 0) {
        read_all(c, lib);
        std::uint16_t n = 0;
        if (qx::BIB_bCreeFichier(c, "|NEW.DAT", &n, lib)) {
            char text[] = "fuzz";
            qx::BIB_bEcrit(c, n, text, 4);
            qx::BIB_bFerme(c, n);
        }
        qx::BIB_bFermeBibli(c, lib);
        // Reads back the library as the added member left it.
        if (qx::BIB_nChargeBibli(c, "C:\\F.LIB", &lib, 0, 0) == 0)
            read_all(c, lib);
    }
    qx::BIB_vLibereContexte(c);
    return 0;
}
