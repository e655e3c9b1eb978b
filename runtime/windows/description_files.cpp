// Description files, application libraries and drives (description_files.h).
#include "windows/description_files.h"

#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "foundation/file_system.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "foundation/numbered_files.h"
#include "foundation/text_utils.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/load_failures.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/module.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

// Extensions are listed with their full stop, in the form FIC_pszGetExtension returns them.
const char* const kReservees[] = {".QXP", ".QXW", ".QXE", ".QXC", ".CPW", ".BKW", ".TKW", ".BKE",
                                  ".TKE", ".BKC", ".TKC", ".BKP", ".TKP", ".BKG", ".QX#"};

// Folds case by Windows-1252, so accented letters match too. The last comparison holds only when
// both texts end together: ".QX" does not equal ".QXP".
bool equal_no_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (win::cp1252_upper(static_cast<unsigned char>(*a)) != win::cp1252_upper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
    return text;
}

// Copies `text` into `out` (kTailleChemin bytes); false, with `out` empty, when
// it does not fit.
bool put(char* out, const std::string& text) {
    // At most 260 characters pass, which leaves the last of the 261 bytes for the terminator.
    if (text.size() >= kTailleChemin) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

char upper_letter(char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Instance-wide state of the module.
struct State {
    // Empty means that nothing was saved, and the restore then does nothing.
    char saved_directory[win::MAX_PATH] = {};
    std::vector<int> opened; // library numbers, in opening order
};
State st;

template <class F> F entry(const char* name) {
    // The cast is not checked: F has to be the calling form declared for that very name in
    // description_entries.h. A missing entry comes back null, which callers test.
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

} // namespace

const char* FIC_pszGetExtension(const char* name) {
    if (!name) return nullptr;
    // Counting down this way also handles an empty name. "C:\A.B\FILE" gives null, because the "\"
    // is met before the full stop of the directory.
    for (std::size_t i = std::strlen(name); i-- > 0;) {
        if (name[i] == '\\') return nullptr;
        if (name[i] == '.') return name + i;
    }
    return nullptr;
}

win::BOOL FIC_bExtensionNonReservee(const char* extension) {
    if (!extension) return win::TRUE;
    for (const char* r : kReservees)
        if (equal_no_case(extension, r)) return win::FALSE;
    return win::TRUE;
}

win::BOOL FIC_bNomAvecExtension(char* name, char* out, const char* extension) {
    if (!name || !out) return win::FALSE;
    UTIL_pszSupprimeEspaces(name);
    const char* ext = FIC_pszGetExtension(name);
    // Any reserved extension is kept, not just the one asked for: "MAIN.QXE" stays as it is under
    // the ".QXW" rule, while "MAIN.V2" becomes "MAIN.V2.QXW".
    if (ext && !FIC_bExtensionNonReservee(ext)) return put(out, name) ? win::TRUE : win::FALSE;
    return put(out, std::string(name) + extension) ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bNomFichierFenetre(char* name, char* out) {
    return FIC_bNomAvecExtension(name, out, ".QXW");
}

win::BOOL FEN_bNomFichierExe(char* name, char* out) {
    return FIC_bNomAvecExtension(name, out, ".QXE");
}

win::BOOL FIC_bSansAntislashFinal(const char* path) {
    const std::size_t n = path ? std::strlen(path) : 0;
    return n == 0 || path[n - 1] != '\\' ? win::TRUE : win::FALSE;
}

void FIC_vAjouteAntislash(char* path, std::size_t size) {
    // A null or empty path counts as having no final "\", so an empty buffer becomes "\".
    if (!path || !FIC_bSansAntislashFinal(path)) return;
    const std::size_t n = std::strlen(path);
    // Room is needed for the added character and the terminator.
    if (n + 2 > size) return;
    path[n] = '\\';
    path[n + 1] = 0;
}

win::BOOL FEN_bChercheDescription(const char* directory, const char* name, char* path) {
    if (!path) return win::FALSE;
    std::string joined = directory ? directory : "";
    if (!joined.empty() && joined.back() != '\\') joined += '\\';
    joined += name ? name : "";
    if (!put(path, joined)) return win::FALSE;
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    if (BIB_nOuvreBibli(context, path)) return win::TRUE;
    char bare[kTailleChemin], form[kTailleChemin];
    for (auto rule : {FEN_bNomFichierFenetre, FEN_bNomFichierExe}) {
        // The naming rules trim their input in place, so each starts from a fresh copy. It fits
        // because put() has already accepted the same text.
        std::memcpy(bare, joined.c_str(), joined.size() + 1);
        if (rule(bare, form) && BIB_nOuvreBibli(context, form)) {
            std::memcpy(path, form, std::strlen(form) + 1);
            return win::TRUE;
        }
    }
    return win::FALSE;
}

// For an existing "C:\DATA\F.TXT", the text is cut at the last "\", "C:\DATA" is made current and
// `out` ends as "F.TXT". A directory without a drive gets its "\" back and the name stays whole.
win::BOOL FIC_bChercheFichier(char* out, const char* name) {
    if (!out || !name) return win::FALSE;
    if (!put(out, name)) return win::FALSE;
    char* slash = std::strrchr(out, '\\');
    if (BIB_bExiste(EXE_pGetBibContexte(), out)) {
        if (!slash) return win::TRUE;
        *slash = 0;
        if (std::strchr(out, ':')) {
            FIC_bSelectionneRepertoire(out);
            // Source and target overlap in the same buffer, hence memmove.
            std::memmove(out, slash + 1, std::strlen(slash + 1) + 1);
        } else {
            *slash = '\\';
        }
        return win::TRUE;
    }
    if (slash) std::memmove(out, slash + 1, std::strlen(slash + 1) + 1);
    return win::FALSE;
}

win::BOOL FIC_bSelectionneRepertoire(const char* path) {
    if (!path || !*path) return win::FALSE;
    std::string copy = upper(path);
    // "C:" alone would mean the drive's current directory, so it becomes "C:\"; this is what
    // FIC_bChercheFichier passes for a file at the root. Any longer path loses its final "\", but
    // "C:\" keeps it.
    if (copy.size() == 2 && copy[1] == ':') copy += '\\';
    else if (copy.size() > 3 && copy.back() == '\\') copy.pop_back();
    const std::size_t colon = copy.find(':');
    const char letter = colon != std::string::npos && colon > 0 ? copy[colon - 1] : FIC_cGetDisqueCourant();
    // For the diskette letters the probe's answer is not used; the directory change at the end
    // decides.
    if (letter == 'A' || letter == 'B') FIC_bLecteurPret(letter);
    else if (!FIC_bLecteurUtilisable(letter)) return win::FALSE;
    FIC_bDisqueValide(letter);
    return FIC_bChangeRepertoire(copy.c_str());
}

win::BOOL FIC_bLecteurPret(char letter) {
    // Without this mode, Windows would show its own error box for a drive with no disk in it.
    win::SetErrorMode(win::SEM_FAILCRITICALERRORS);
    const char name[] = {letter, ':', '.', 0};
    win::OFSTRUCT info = {};
    // OF_EXIST closes the file again by itself, so there is no handle to release.
    const win::HFILE file = win::OpenFile(name, &info, win::OF_EXIST);
    win::SetErrorMode(0);
    return file != win::HFILE_ERROR ? win::TRUE : win::FALSE;
}

win::BOOL FIC_bLecteurUtilisable(char letter) {
    const char root[] = {upper_letter(letter), ':', '\\', 0};
    switch (win::GetDriveTypeA(root)) {
    // A removable drive has a letter even when empty, so it must also be able to report its
    // directory.
    case win::DRIVE_REMOVABLE: {
        char buffer[win::MAX_PATH];
        return FIC_bRepertoireDisque(letter, buffer, sizeof buffer);
    }
    case win::DRIVE_FIXED:
    case win::DRIVE_REMOTE:
    case win::DRIVE_RAMDISK:
        return FIC_bLecteurExiste(letter);
    case win::DRIVE_CDROM:
        return FIC_bDisqueAccessible(letter);
    default:
        return win::FALSE;
    }
}

win::BOOL FIC_bLecteurExiste(char letter) {
    const char root[] = {upper_letter(letter), ':', '\\', 0};
    // Values 0 and 1 mean an unknown type and no such root. Only the type is asked for, so a drive
    // without a disk still exists here.
    return win::GetDriveTypeA(root) > 1 ? win::TRUE : win::FALSE;
}

void FIC_vSauveRepertoireCourant() {
    // Emptied first, so that a failed read does not leave an older directory to be restored.
    st.saved_directory[0] = 0;
    FIC_bRepertoireCourant(EXE_pGetBibContexte(), st.saved_directory, sizeof st.saved_directory);
}

void FIC_vRestaureRepertoireCourant() {
    const std::string saved = upper(st.saved_directory);
    // Upper case keeps the length, so the text fits back into its own buffer.
    std::memcpy(st.saved_directory, saved.c_str(), saved.size() + 1);
    if (saved.empty()) return;
    FIC_bDisqueValide(saved[0]);
    FIC_bChangeRepertoire(saved.c_str());
}

// "C:\APP\SALES" becomes "C:\APP\SALES.QXD", and "C:\APP\SALES.ANA" becomes
// "C:\APP\SALES.ANA\SALES.QXD". The full stop is looked for in the whole path, so one in a parent
// directory also selects the second form.
void FEN_vConstruitCheminAnalyse(char* path) {
    if (!path || !*path || *path == '#' || *path == '<') return;
    std::string p = path;
    std::string result;
    if (p.find('.') != std::string::npos) {
        const std::size_t slash = p.find_last_of("\\:");
        std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
        if (const std::size_t dot = last.rfind('.'); dot != std::string::npos) last.resize(dot);
        result = p + "\\" + last + ".QXD";
    } else {
        result = p + ".QXD";
    }
    if (result.size() < kTailleChemin) std::memcpy(path, result.c_str(), result.size() + 1);
}

std::uint16_t BIB_bOuvreBibliotheque(char* name, win::BOOL verify, win::BOOL quiet, int* number) {
    auto tell = entry<qxw_entry::OuvreBibli>("QXQXW_FEN_OuvreBibli");
    if (!tell) return 5;
    // The description library is told first, with the name still whole, because "/EXE" is cut from
    // it further down. It also hears of the empty name that closes everything.
    tell(FEN_HandlesDescription().mode, name ? name : "");
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    if (!name || !*name) {
        while (!st.opened.empty()) {
            BIB_FermeBibliotheque(context, st.opened.back());
            st.opened.pop_back();
        }
        return 0;
    }
    char file[win::MAX_PATH] = {};
    std::uint32_t position = 0;
    // After the cut, `name` is the library to find and `file` the running program that carries it.
    // Without the offset entry, or with an offset that is not positive, the load starts at
    // position 0.
    if (char* exe = std::strstr(name, "/EXE")) {
        *exe = 0;
        win::GetModuleFileNameA(0, file, sizeof file);
        auto offset = entry<qxw_entry::OffsetBibli>("QXQXW_lRecupOffsetBibli");
        const std::int32_t at = offset ? offset(name, file) : -1;
        position = at > 0 ? static_cast<std::uint32_t>(at) : 0;
    } else {
        std::snprintf(file, sizeof file, "%s", name);
    }
    int opened = -1;
    const int result = BIB_nChargeBibli(context, file, &opened, position, verify);
    if (result == 0) {
        // Only successful loads enter the list, so each number closed later was really opened
        // here.
        st.opened.push_back(opened);
        if (number) *number = opened;
        return 0;
    }
    // The failure is noted even in quiet mode; `quiet` holds back only the message.
    FEN_vNoteEchecChargement("CHARGEERR1", file);
    if (!quiet) MSG_bErreur(context, 549, MSG_pszFormate(context, 229, file));
    return static_cast<std::uint16_t>(result);
}

MembresDescription::MembresDescription(const char* path) {
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    if (!context || !path || !*path) return;
    bool free_slot = false;
    // Looks for a free slot before trying to open, and stops at the first one found.
    for (int n = BIB_PREMIER_NUMERO; n < BIB_PREMIER_NUMERO + BIB_NB_BIBLIS && !free_slot; ++n)
        free_slot = !bib::slot_of_number(context, n);
    if (!free_slot) return;
    BibRapportSuspendu quiet;
    int number = -1;
    if (!BIB_bOuvreMetaExistant(context, path, &number, BIB_GENRE_APPLICATION)) return;
    // Stored only once the file is open: every earlier return leaves -1, which tells the
    // destructor there is nothing to undo.
    number_ = number;
    previous_ = BIB_nSetBibliRecherche(context, static_cast<std::uint32_t>(number));
}

MembresDescription::~MembresDescription() {
    if (number_ < 0) return;
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    // The former search is put back before the closing, so the search does not point at a closed
    // library. Nested objects must end in reverse order, as scopes do, since each holds the
    // setting found by its constructor.
    BIB_nSetBibliRecherche(context, previous_);
    BibRapportSuspendu quiet;
    BIB_bFermeBibli(context, number_);
}

win::BOOL FIC_bCheminAbsolu(char* path) {
    // A null or empty path, and one beginning with "|", also answer TRUE and stay unchanged.
    if (!path || !*path || path[0] == '\\' || path[0] == '|' || std::strchr(path, ':')) return win::TRUE;
    char directory[kTailleChemin] = {};
    // One byte less is offered than the zeroed buffer holds, so a terminator remains at its end.
    if (!FIC_bRepertoireCourant(EXE_pGetBibContexte(), directory, sizeof directory - 1)) return win::FALSE;
    std::string full = directory;
    if (!full.empty() && full.back() != '\\') full += '\\';
    full += path;
    if (full.size() >= kTailleChemin) return win::FALSE;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return win::TRUE;
}

int BIB_nNbBibliothequesOuvertes() {
    return static_cast<int>(st.opened.size());
}

void FIC_vDebutBibliotheques() {
    // Forgets the numbers without closing anything; closing is the work of FIC_vFinBibliotheques.
    st.opened.clear();
}

void FIC_vFinBibliotheques() {
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    while (!st.opened.empty()) {
        // Without a context nothing can be closed, but the list is still emptied.
        if (context) BIB_FermeBibliotheque(context, st.opened.back());
        st.opened.pop_back();
    }
    st.saved_directory[0] = 0;
}

} // namespace qx
