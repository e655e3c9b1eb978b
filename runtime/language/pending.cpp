// What the foundation needs of the language engine before it is built: the
// runtime-library registry keeps the registrations it is given and loads no
// library; the command-error reporter reports the message straight through
// the message layer.

#include "language/pending.h"

#include "foundation/instance.h"
#include "foundation/messages.h"
#include "language/library_registry.h"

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

// ---- Look-ups of the host ------------------------------------------------------
// Until the registry holds libraries: no function is called, no name is known.

namespace qx {
void QRINTERF_vAppelleFonction(std::uint16_t, void*) {}
int QRINTERF_nChercheNom(const char*, std::uint16_t*, std::uint16_t*, std::uint16_t*) {
    return 0;
}
const char* QRINTERF_pszGetNom(int, std::uint32_t, win::BOOL) {
    return nullptr;
}
const char* QRINTERF_pszNomDLLFonction(const char*) {
    return nullptr;
}
// No function is known by its code: its name for messages is empty.
char* QRINTERF_pszNomFonction(std::uint16_t, char* buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
    return buffer;
}
} // namespace qx
