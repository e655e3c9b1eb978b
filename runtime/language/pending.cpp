// What the foundation needs of the language engine before it is built: the
// runtime-library registry keeps the registrations it is given and loads no
// library; the command-error reporter reports the message straight through
// the message layer.

#include "language/pending.h"

#include "foundation/instance.h"
#include "foundation/messages.h"

#include <string>
#include <vector>

namespace qx {

namespace {
struct Registration {
    std::string file;
    int number;
    int kind;
};
std::vector<Registration>& registrations() {
    static std::vector<Registration> r;
    return r;
}
} // namespace

win::BOOL QRINTERF_bInitTable(win::HINSTANCE) {
    registrations().clear();
    return win::TRUE;
}
win::BOOL QRINTERF_bRemplitTable() {
    return win::TRUE;
}
void QRINTERF_vDiffuseValeur(std::uint32_t, std::uint32_t) {}
void QRINTERF_vTermineTable() {
    registrations().clear();
}

int QRINTERF_nNbEnregistrements() {
    return static_cast<int>(registrations().size());
}
LibraryRegistration QRINTERF_Enregistrement(int i) {
    const Registration& r = registrations().at(static_cast<std::size_t>(i));
    return {r.file.c_str(), r.number, r.kind};
}

int ERR_nErreurMessage(VMCONTEXTE*, int, std::uint32_t id) {
    return MSG_nErreur(EXE_pGetBibContexte(), id);
}

} // namespace qx

extern "C" win::BOOL QRINTERF_AddLibrary(const char* file, int number, int kind) {
    if (!file || number < 0 || number >= 20) return win::FALSE;
    qx::registrations().push_back({file, number, kind});
    return win::TRUE;
}
