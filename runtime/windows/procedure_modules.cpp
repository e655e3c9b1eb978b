/*
 * Loads and frees compiled code through entry points of the description library, looked up by name
 * when needed. Procedure modules go through a fixed table: a file is found and loaded, checked for
 * code, and only then given a slot, which unloading later finds by base name. Components use no
 * table: their file is opened both as an application library and in the description library, the
 * two numbers travel in one handle, and the classes of its members go to the class loader. Loading
 * either kind of code needs an open project, and the VM_ functions turn the module answers into
 * error messages.
 */
#include "windows/procedure_modules.h"

#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "language/classes/class_layer.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "links/debugger.h"
#include "win/files.h"
#include "win/lstr.h"
#include "windows/description_entries.h"
#include "windows/description_texts.h"
#include "windows/description_files.h"
#include "windows/description_library.h"
#include "windows/project.h"
#include "windows/window_record.h"

#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

namespace e = qxw_entry;

// The answer is added to the base: Introuvable (3) gives message 167 on loading, and 171 on
// unloading, where it is also 3 but counted from 169, less one for nothing: see the constants.
constexpr std::uint32_t kMsgChargement = 164, kMsgDechargement = 169; // + the answer

// The project's module table.
struct TABLEMODULES {
    // Equals the number of nonzero handles. The search for a free slot relies on it, so both must
    // change together.
    std::int16_t count;
    // Zero marks a free slot; the other arrays mean something only where the handle is set.
    std::uint32_t handles[kNbModulesMax];
    std::uint16_t parts[kNbModulesMax];
    char names[kNbModulesMax][kTailleChemin];
    char paths[kNbModulesMax][kTailleChemin];
};
TABLEMODULES modules;

// The cast is unchecked: F must match the entry's real signature. Callers test the result for null
// before calling it.
template <class F> F entry(const char* name) { return reinterpret_cast<F>(FEN_pEntreeDescription(name)); }
std::uint32_t mode() { return FEN_HandlesDescription().mode; }

// After the last backslash, before the last dot.
std::string base_name(const char* name) {
    std::string n = name ? name : "";
    // The directory goes first, so a dot in a folder name cannot cut the result: "dir.x\MOD.QXW"
    // gives "MOD".
    if (std::size_t slash = n.rfind('\\'); slash != std::string::npos) n.erase(0, slash + 1);
    if (std::size_t dot = n.rfind('.'); dot != std::string::npos) n.erase(dot);
    return n;
}

// Text too long for the buffer is cut to kTailleChemin - 1 bytes, and the result is always
// terminated.
void copy(char* out, const std::string& text) {
    std::size_t n = std::min(text.size(), kTailleChemin - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The path a name is found at when it opens as a library and is a window
// description; empty otherwise.
std::string candidate(const char* name) {
    char path[kTailleChemin] = {};
    FIC_bChercheFichier(path, name);
    auto is_window = entry<e::EstCeUn>("QXQXW_QXFEN_bEstCeUnEcran");
    if (!*path || !BIB_nOuvreBibli(EXE_pGetBibContexte(), path) || !is_window ||
        !is_window(FEN_HandlesDescription().library, path))
        return {};
    return path;
}

} // namespace

std::int16_t EXE_nChargeModule(const char* name) {
    if (!EXE_bProjetOuvert()) return charge_module::SansProjet;
    // This guarantees a free slot for the unbounded search further down.
    if (modules.count >= kNbModulesMax) return charge_module::TablePleine;
    SavedDirectory saved;
    char given[kTailleChemin] = {}, window_name[kTailleChemin] = {};
    std::strncpy(given, name ? name : "", sizeof given - 1);
    // A name with an extension is tried as given first. If that fails, or there is no extension,
    // the window file name built from it is tried.
    std::string path = FIC_pszGetExtension(given) ? candidate(given) : std::string();
    if (path.empty()) {
        FEN_bNomFichierFenetre(given, window_name);
        path = candidate(window_name);
    }
    if (path.empty()) return charge_module::Introuvable;

    using SetMode = e::BOOL (*)(e::u32, e::BOOL);
    if (auto alt_f4 = entry<SetMode>("QXQXW_FEN_bSetModeAltF4")) alt_f4(mode(), EXE_bModeTest());
    auto load = entry<e::Charge>("QXQXW_FEN_nChargeModule");
    auto release = entry<e::Libere>("QXQXW_FEN_bLibereModule");
    auto get = entry<e::GetObj>("QXQXW_pGetObj");
    auto length = entry<e::GetLng>("QXQXW_dwDllDynGetLng");
    std::uint32_t handle = 0;
    std::uint16_t part = 0;
    // Missing entries count as a failed load. They are tested before load runs, so nothing is
    // loaded that could not be released.
    if (!load || !release || !get || !length || load(mode(), path.c_str(), &handle, &part) != 0)
        return charge_module::EchecChargement;
    const auto* record = static_cast<const std::uint8_t*>(get(handle, part));
    // A module whose code has no length is released here, as it is not in the table yet and
    // nothing else would free it.
    if (!record || !length(bytes::get_u32(record, descfen::Code), 0)) {
        release(mode(), handle, part);
        return charge_module::Vide;
    }
    int slot = 0;
    while (modules.handles[slot]) ++slot;
    modules.handles[slot] = handle;
    modules.parts[slot] = part;
    // The name comes from what the caller gave, not from the path found, because unloading
    // compares against the caller's name.
    copy(modules.names[slot], base_name(given));
    // The path in full (a path found relative to the current directory
    // would not name the file once that directory changes).
    char full[kTailleChemin] = {};
    // The function answers 0 on failure and the size needed when the buffer is too short; in both
    // cases the path is kept as it was found.
    const win::DWORD n = win::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    copy(modules.paths[slot], n && n < sizeof full ? std::string(full) : path);
    ++modules.count;
    return charge_module::Fait;
}

std::int16_t EXE_nDechargeModule(const char* name) {
    if (!EXE_bProjetOuvert()) return decharge_module::SansProjet;
    if (modules.count <= 0) return decharge_module::AucunModule;
    const std::string base = base_name(name);
    for (int slot = 0; slot < kNbModulesMax; ++slot) {
        // Only the first match goes, so a module loaded twice must be unloaded twice. The other
        // slots keep their numbers.
        if (!modules.handles[slot] || win::lstrcmpiA(modules.names[slot], base.c_str()) != 0) continue;
        if (auto release = entry<e::Libere>("QXQXW_FEN_bLibereModule"))
            release(mode(), modules.handles[slot], modules.parts[slot]);
        FEN_vOublieTaillesCode();
        modules.handles[slot] = 0;
        modules.parts[slot] = 0;
        modules.names[slot][0] = modules.paths[slot][0] = 0;
        --modules.count;
        return decharge_module::Fait;
    }
    return decharge_module::Introuvable;
}

win::BOOL VM_bChargeProcedure(const char* name, win::BOOL report) {
    const std::int16_t r = EXE_nChargeModule(name);
    if (r == charge_module::Fait) return win::TRUE;
    if (report && !(r == charge_module::Vide && EXE_bModeTest()))
        MSG_bErreur(EXE_pGetBibContexte(), kMsgChargement + static_cast<std::uint32_t>(r), name ? name : "");
    return win::FALSE;
}

win::BOOL VM_bDechargeProcedure(const char* name, win::BOOL report) {
    const std::int16_t r = EXE_nDechargeModule(name);
    if (r == decharge_module::Fait) return win::TRUE;
    if (report) MSG_bErreur(EXE_pGetBibContexte(), kMsgDechargement + static_cast<std::uint32_t>(r), name ? name : "");
    return win::FALSE;
}

// Not a bound for slot numbers: after slot 0 of two is freed the count is 1 while the remaining
// module sits in slot 1. Walk all kNbModulesMax slots instead.
int EXE_nNbModules() { return modules.count; }
// The pointer leads into the table itself, and its text is emptied when the module is unloaded.
const char* EXE_pszNomModule(int slot) {
    return slot >= 0 && slot < kNbModulesMax && modules.handles[slot] ? modules.names[slot] : nullptr;
}
const char* EXE_pszCheminModule(int slot) {
    return slot >= 0 && slot < kNbModulesMax && modules.handles[slot] ? modules.paths[slot] : nullptr;
}

void EXE_vLibereModules() {
    auto release = entry<e::Libere>("QXQXW_FEN_bLibereModule");
    for (int slot = 0; slot < kNbModulesMax; ++slot)
        if (modules.handles[slot] && release) release(mode(), modules.handles[slot], modules.parts[slot]);
    modules = TABLEMODULES{};
    FEN_vOublieTaillesCode();
}

// Description 2 and library 5 give 0x00020005. The failure answer -1 has 65535 as its low word,
// which EXE_bDechargeQXL refuses.
std::int32_t EXE_lChargeQXL(const char* file, VMCONTEXTE* owner) {
    BIBCONTEXTE* ctx = EXE_pGetBibContexte();
    int library = -1;
    // An application library (kind 0), as qxpack makes them.
    const bool opened = BIB_nChargeBibli(ctx, file, &library, 0, win::FALSE) == 0;
    auto open = entry<e::OuvreBibli>("QXQXW_FEN_OuvreBibli");
    // The description library is asked only once the application library is open, so a failure
    // leaves at most that one to close.
    const std::uint32_t description = opened && open ? open(mode(), file) : 65535;
    if (!opened || description >= 65535) {
        // What did open is closed again.
        if (opened) BIB_bFermeBibli(ctx, library);
        return -1;
    }
    EXE_nChargeComposantes(library, owner);
    return static_cast<std::int32_t>((description << 16) | static_cast<std::uint32_t>(library));
}

win::BOOL EXE_bDechargeQXL(std::uint32_t handle) {
    const std::uint32_t library = handle & 0xFFFF;
    if (library == 0xFFFF) return win::FALSE;
    // The answer is kept while the description side is closed too, whether or not this first
    // closing succeeded.
    const win::BOOL r = BIB_bFermeBibli(EXE_pGetBibContexte(), static_cast<int>(library));
    if (auto close = entry<e::FermeBibli>("QXQXW_FEN_FermeBibli")) close(handle >> 16);
    return r;
}

int EXE_nChargeComposantes(int library, VMCONTEXTE* owner) {
    if (!EXE_bProjetOuvert()) return 0;
    BIBCONTEXTE* ctx = EXE_pGetBibContexte();
    auto info = entry<e::InfoClasse>("QXQXW_CLA_bTrouveInfoClasse");
    auto load = entry<e::ChargeClasse>("QXQXW_CLA_bChargeClasse");
    std::vector<BIBMEMBRE> members;
    // The load entry is required but info is not: without it no member counts as known and no
    // class is handed over by name.
    if (!load || !BIB_bSelectBibli(ctx, library) || BIB_nListeMembres(ctx, library, &members) < 0) return 0;
    int loaded = 0;
    for (const BIBMEMBRE& m : members) {
        std::string upper = m.nom;
        for (char& c : upper) c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
        if (upper.find(".QXC") == std::string::npos) continue;
        std::uint16_t number = 0;
        // Opening and closing at once only tests that the member can be read; one that cannot is
        // skipped.
        if (!BIB_bOuvreFichierLecture(ctx, m.nom.c_str(), &number, library)) continue;
        BIB_bFerme(ctx, number);
        // The library lists a component's classes under the name it was
        // loaded by: one whose base name is the member's is known already
        // and is not loaded again.
        bool known = false;
        char name[kTailleChemin] = {};
        std::uint32_t n = 0, before = 0;
        // A first argument of 1 starts the listing and 0 continues it. The loop runs to the end
        // even after a match, since before must count every class listed ahead of the load.
        for (e::BOOL first = 1; info && info(first, name, &n); first = 0, ++before)
            if (win::lstrcmpiA(base_name(name).c_str(), base_name(m.nom.c_str()).c_str()) == 0) known = true;
        if (known || !load(m.nom.c_str())) continue;
        ++loaded;
        // Its classes follow the ones listed before.
        std::uint32_t at = 0;
        // With 7 classes listed before the load, entries 1 to 7 are passed over and only later
        // ones bearing the member's name are handed to the owner.
        for (e::BOOL first = 1; owner && info && info(first, name, &n); first = 0)
            if (++at > before && win::lstrcmpiA(name, m.nom.c_str()) == 0) CLASSE_vChargeClasse(owner, name, n);
    }
    // One closing call with a null name follows all the members, and only if something was loaded.
    if (loaded && owner) CLASSE_vChargeClasse(owner, nullptr, 0);
    return loaded;
}

} // namespace qx
