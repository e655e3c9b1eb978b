// The project description (project.h).
#include "windows/project.h"

#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "links/debugger.h"
#include "win/profile.h"
#include "windows/description_entries.h"
#include "windows/description_texts.h"
#include "windows/description_files.h"
#include "windows/procedure_modules.h"
#include "windows/description_library.h"
#include "windows/load_failures.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// Opens, holds and closes one project description at a time through entry points looked up by name
// in the description library. The opener checks the file, loads it, rewrites the path fields
// inside the loaded record, and only then loads the component classes and fills the caller's
// summary. The state set on success is what the getters read and what the closer needs to release
// the load. A failure before that point leaves no description open, so a later open can start
// afresh.
struct Reference {
    std::uint32_t handle;
    std::uint16_t part;
};

// Instance-wide state of the project.
struct State {
    bool description_open = false;
    std::uint32_t handle = 0;
    std::uint16_t part = 0;
    // Borrowed from the description library and edited in place by the opener. It is valid until
    // the release in EXE_vFermeDescriptionProjet, so pointers got from EXE_pGetProjet must not
    // outlive a close.
    std::uint8_t* record = nullptr;
    Reference references[3] = {};
};
State st;

// The cast is unchecked: F must match the signature of the entry point named.
template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

std::uint32_t mode() {
    return FEN_HandlesDescription().mode;
}

// The record's text at `at` (at most size - 1 bytes).
std::string text_at(const std::uint8_t* record, std::size_t at, std::size_t size) {
    // The bound matters when a slot holds no terminator: a 261-byte slot yields at most 260
    // characters and the read stays inside it.
    const char* t = reinterpret_cast<const char*>(record + at);
    return std::string(t, strnlen(t, size - 1));
}

// Writes a text into a record slot of `size` bytes, cut at size - 1.
void put_text(std::uint8_t* record, std::size_t at, std::size_t size, const std::string& text) {
    // With a 261-byte slot a 300-character text is cut to 260 and the terminator lands on the
    // slot's last byte. Slots touch each other (the analysis at 1309 ends where its file name
    // starts, 1570), so one byte more would damage the next field.
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(record + at, text.data(), n);
    record[at + n] = 0;
}

// The current directory, without a trailing backslash but for a root.
std::string current_directory() {
    char buffer[win::MAX_PATH] = {};
    FIC_bRepertoireCourant(EXE_pGetBibContexte(), buffer, sizeof buffer);
    return buffer;
}

// A failure of the opener: noted, and with report off shown as a fatal message.
int fail(int answer, const char* key, const char* path, win::BOOL report, std::uint32_t message) {
    FEN_vNoteEchecChargement(key, path);
    if (!report) MSG_bErreur(EXE_pGetBibContexte(), message);
    return answer;
}

// Runs after the opener has rewritten the paths, so the analysis handed out is the joined one. A
// lone "<" is passed on only when the record's flag is set; without the flag the analysis stays
// empty from the memset.
void fill_info(const std::uint8_t* record, INFOPROJET* info) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    const std::string analysis = text_at(record, projet::Analyse, projet::TailleTexte);
    if (record[projet::AnalyseSansNom] && analysis == "<")
        std::strcpy(info->analysis, "<");
    else if (analysis != "<")
        std::snprintf(info->analysis, sizeof info->analysis, "%s", analysis.c_str());
    // Modes 1 and 2 change places between the record and the caller's structure; other values give
    // 0.
    switch (bytes::get_u16(record, projet::ModeBase)) {
    case 1: info->database_mode = 2; break;
    case 2: info->database_mode = 1; break;
    default: info->database_mode = 0; break;
    }
    info->option_1 = bytes::get_u16(record, projet::Option1) ? 1 : 0;
    info->option_2 = bytes::get_u16(record, projet::Option2) ? 1 : 0;
}

} // namespace

win::BOOL EXE_bNomFichierProjet(char* name, char* out) {
    return FIC_bNomAvecExtension(name, out, ".QXP");
}

// Answers a code of ouvre_projet. `info` is written only on the successful path that loads a
// description; failures and the empty-name close leave it as the caller set it.
int EXE_bOuvreProjet(const char* name, win::BOOL report, INFOPROJET* info) {
    if (!name || !*name) {
        EXE_vFermeDescriptionProjet();
        return ouvre_projet::Ouvert;
    }
    SavedDirectory saved;
    char given[kTailleChemin], file[kTailleChemin], path[kTailleChemin];
    std::snprintf(given, sizeof given, "%s", name);
    if (!EXE_bNomFichierProjet(given, file))
        return fail(ouvre_projet::Absent, "CHARGEPERR1", given, report, 241);
    FIC_bChercheFichier(path, file);
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    if (!BIB_nOuvreBibli(context, path)) return fail(ouvre_projet::Absent, "CHARGEPERR1", path, report, 241);
    auto is_project = entry<qxw_entry::EstCeUn>("QXQXW_QXFEN_bEstCeUnProjet");
    if (!is_project || !is_project(FEN_HandlesDescription().library, path))
        return fail(ouvre_projet::Invalide, "CHARGEPERR2", path, report, 242);
    // Tested after the file checks, so with a project already open a missing file still answers
    // Absent and a file of another type Invalide.
    if (st.description_open) return fail(ouvre_projet::DejaOuvert, "CHARGEPERR3", path, report, 95);

    using SetMode = win::BOOL (*)(std::uint32_t, win::BOOL);
    entry<SetMode>("QXQXW_FEN_bSetModeAltF4")(mode(), EXE_bModeTest());
    std::uint32_t handle = 0;
    std::uint16_t part = 0;
    // A load failure is reported as what it is, a file that cannot be loaded
    // as a project.
    if (entry<qxw_entry::Charge>("QXQXW_FEN_nChargeQXP")(mode(), path, &handle, &part) != 0)
        return fail(ouvre_projet::Invalide, "CHARGEPERR2", path, report, 242);
    auto* record = static_cast<std::uint8_t*>(entry<qxw_entry::GetObj>("QXQXW_pGetObj")(handle, part));
    auto release = entry<qxw_entry::Libere>("QXQXW_FEN_bLibereQXP");
    if (!record) {
        // The load succeeded even though no record came out of it, so its handle must be given
        // back here; nothing is in the state yet for the closer to release.
        release(mode(), handle, part);
        return fail(ouvre_projet::Invalide, "CHARGEPERR2", path, report, 242);
    }
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = projet::Reference1 + 6 * static_cast<std::size_t>(i);
        st.references[i] = {bytes::get_u32(record, at), bytes::get_u16(record, at + 4)};
    }
    entry<qxw_entry::SetLangage>("QXQXW_MULTI_vSetLangage")(FEN_HandlesDescription().language,
                                                            record[projet::Langue]);
    std::string without_extension = file;
    // The extension pointer points into `file`, so the difference is the number of characters to
    // keep.
    if (const char* ext = FIC_pszGetExtension(file)) without_extension.resize(static_cast<std::size_t>(ext - file));
    put_text(record, projet::Chemin, projet::TailleTexte, without_extension);
    // A record of another code version is released before the state is marked open. This path does
    // not go through fail(), so no load failure is noted; the message appears only with report
    // off.
    if (bytes::get_u16(record, projet::VersionCode) != projet::Version) {
        release(mode(), handle, part);
        st.references[0] = st.references[1] = st.references[2] = {};
        if (!report) MSG_bErreur(context, 240);
        return ouvre_projet::MauvaiseVersion;
    }

    // A "<" at the start means no first window: emptied here, the name makes EXE_bGetNomProgramme
    // answer FALSE and the start goes on without opening one.
    if (record[projet::PremiereFenetre] == '<') record[projet::PremiereFenetre] = 0;
    st.description_open = true;
    st.handle = handle;
    st.part = part;
    st.record = record;
    std::string directory = current_directory();
    std::string full = directory;
    if (full.empty() || full.back() != '\\') full += '\\';
    put_text(record, projet::CheminComplet, projet::TailleRepertoire, full + path);
    // Test mode replaces only the project directory; the full path written above keeps the real
    // current directory. Without a REP entry the directory becomes empty.
    if (EXE_bModeTest()) {
        char rep[win::MAX_PATH] = {};
        win::GetPrivateProfileStringA("TEST", "REP", "", rep, sizeof rep, "Quilex.ini");
        directory = rep;
    }
    put_text(record, projet::Repertoire, projet::TailleRepertoire, directory);
    const std::string analysis = text_at(record, projet::Analyse, projet::TailleTexte);
    if (!analysis.empty() && analysis != "<") {
        std::string joined = text_at(record, projet::Repertoire, projet::TailleRepertoire);
        // With directory "C:\APP" and file "BASE" the analysis becomes "C:\APP\BASE". An empty
        // directory gets no backslash, so the file name stays relative instead of pointing at the
        // root of the drive.
        if (!joined.empty() && joined.back() != '\\') joined += '\\';
        put_text(record, projet::Analyse, projet::TailleTexte,
                 joined + text_at(record, projet::FichierAnalyse, projet::TailleTexte));
    }

    EXE_bOuvreBibliothequesProjet();
    if (record[projet::ArretPremiereLigne]) DBG_DemandeArret();
    fill_info(record, info);
    return ouvre_projet::Ouvert;
}

// Does nothing when no description is open, so callers need not test first. Modules and classes go
// before the description is released, and the state is cleared last because the release needs its
// handle and part.
void EXE_vFermeDescriptionProjet() {
    if (!st.description_open) return;
    EXE_vLibereModules();
    if (auto unload = entry<qxw_entry::DechargeClasses>("QXQXW_CLA_bDechargeClasses")) unload();
    if (auto release = entry<qxw_entry::Libere>("QXQXW_FEN_bLibereQXP")) release(mode(), st.handle, st.part);
    FEN_vOublieTaillesCode();
    st = State{};
}

win::BOOL EXE_bOuvreBibliothequesProjet() {
    auto next = entry<qxw_entry::NomObjet>("QXQXW_FEN_bGetNomObjet");
    auto load = entry<qxw_entry::ChargeClasse>("QXQXW_CLA_bChargeClasse");
    if (!next || !load) return win::FALSE;
    char name[261];
    // The first call asks for the start of the enumeration, the later ones for the next name,
    // until the entry answers FALSE.
    for (win::BOOL first = win::TRUE; next(mode(), first, name); first = win::FALSE) {
        name[260] = 0;
        std::string upper = name;
        // Upper-casing lets "menu.qxc" match as well; the class is loaded under the upper-case
        // name.
        for (char& c : upper) c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
        if (upper.find(".QXC") != std::string::npos) load(upper.c_str());
    }
    // TRUE means the names were walked through; the results of the single class loads are not
    // reflected.
    return win::TRUE;
}

win::BOOL EXE_bGetNomProgramme(char* buffer, int n) {
    if (!st.record || !buffer || n <= 0) return win::FALSE;
    const std::string name = text_at(st.record, projet::PremiereFenetre, projet::TailleTexte);
    const std::size_t count = name.size() < static_cast<std::size_t>(n) ? name.size() : static_cast<std::size_t>(n);
    std::memcpy(buffer, name.data(), count);
    // A cut name loses one more character to the terminator: a 10-character name with n = 5 copies
    // 5 bytes, then byte 4 becomes the terminator and 4 characters remain. The answer is still
    // TRUE.
    buffer[count < static_cast<std::size_t>(n) ? count : static_cast<std::size_t>(n) - 1] = 0;
    return name.empty() ? win::FALSE : win::TRUE;
}

std::uint8_t* EXE_pGetProjet() {
    return st.record;
}

win::BOOL EXE_bProjetOuvert() {
    return st.description_open ? win::TRUE : win::FALSE;
}

void FEN_vRazProjet() {
    // Forgets the state without releasing anything, so it suits start-up only; an open description
    // has to go through EXE_vFermeDescriptionProjet.
    st = State{};
}

} // namespace qx
