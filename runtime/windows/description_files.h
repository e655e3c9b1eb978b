// Description files and application libraries: the naming rules of
// description files, the look-up of a window description and of a file by
// name (which makes its directory current), the drive checks that guard that
// change, the current directory saved and restored around a load, the name
// of a window's analysis file, and the libraries opened and closed on
// request.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Paths and names of descriptions: 260 characters and the terminator.
constexpr std::size_t kTailleChemin = 261;

// The extension's "." of a name, searching back from its end and stopping at
// the first "\"; null when the name has none.
const char* FIC_pszGetExtension(const char* name);
// FALSE when the extension (".QXW") is one of the runtime's reserved ones,
// compared without case.
win::BOOL FIC_bExtensionNonReservee(const char* extension);

// Trim the blanks around `name` in place; `out` (kTailleChemin bytes) gets the
// name when it has a reserved extension, else the name with ".QXW" (window)
// or ".QXE" (executable window) appended. FALSE, with `out` empty, when the
// result would not fit.
win::BOOL FEN_bNomFichierFenetre(char* name, char* out);
win::BOOL FEN_bNomFichierExe(char* name, char* out);
// The same rule with any extension (".QXP" for projects).
win::BOOL FIC_bNomAvecExtension(char* name, char* out, const char* extension);

// TRUE when the last character is not "\"; the second appends one then
// (within `size` bytes).
win::BOOL FIC_bSansAntislashFinal(const char* path);
void FIC_vAjouteAntislash(char* path, std::size_t size = kTailleChemin);

// The window description `name` in `directory` (may be empty): the bare
// name, then its window form, then its executable-window form, the first
// that opens as a library (a member of an open library, or a file). TRUE
// with its path in `path` (kTailleChemin bytes); FALSE with the directory and
// name as joined.
win::BOOL FEN_bChercheDescription(const char* directory, const char* name, char* path);
// `out` (kTailleChemin bytes) := name. When the file exists (open libraries
// first, then the disk) and its directory names a drive, that directory
// becomes current and `out` keeps only the file name; when it does not
// exist, `out` keeps only the part after the last "\".
win::BOOL FIC_bChercheFichier(char* out, const char* name);
// Makes the directory of a path current when its drive passes the checks.
win::BOOL FIC_bSelectionneRepertoire(const char* path);

// Drive checks by letter.
win::BOOL FIC_bLecteurPret(char letter);
win::BOOL FIC_bLecteurUtilisable(char letter);
win::BOOL FIC_bLecteurExiste(char letter);

// The current directory saved (one buffer: a second save replaces the first)
// and made current again.
void FIC_vSauveRepertoireCourant();
void FIC_vRestaureRepertoireCourant();
// The current directory saved while it lives and made current again on every
// way out of the scope.
class SavedDirectory {
public:
    SavedDirectory() { FIC_vSauveRepertoireCourant(); }
    ~SavedDirectory() { FIC_vRestaureRepertoireCourant(); }
    SavedDirectory(const SavedDirectory&) = delete;
    SavedDirectory& operator=(const SavedDirectory&) = delete;
};

// Rewrites a window's analysis path (kTailleChemin bytes) into the name of its
// analysis file: a path with a full stop is a directory holding a ".QXD" of
// its last component's base name, another path gets ".QXD". Nothing for an
// empty path, one beginning with "#" or "<", or a result that would not fit.
void FEN_vConstruitCheminAnalyse(char* path);

// Opens an application library for the application: 0 done (its number in
// `number`), 5 when the window-description library is not started, else the
// code of the library load. A null or empty name closes every library opened
// here, the last first. A name holding "/EXE" (cut there in the caller's
// buffer) names the library carried in the running program. A failure is
// fatal (message 549 with 229's text) unless `quiet`.
std::uint16_t BIB_bOuvreBibliotheque(char* name, win::BOOL verify, win::BOOL quiet, int* number);
// The numbers of the libraries opened, in opening order.
int BIB_nNbBibliothequesOuvertes();

// The members of a description file within reach of the file layer while it
// lives (its pictures, found by their bare names): the file opened as an
// application library and searched for members before the other libraries
// and the disk; closed again, and the search restored, on every way out.
// Nothing happens when the file does not open as one (no free library slot
// included: a window loads without its pictures rather than end the program).
class MembresDescription {
public:
    explicit MembresDescription(const char* path);
    ~MembresDescription();
    MembresDescription(const MembresDescription&) = delete;
    MembresDescription& operator=(const MembresDescription&) = delete;
    // The library's number, -1 when it did not open.
    int numero() const { return number_; }

private:
    int number_ = -1;
    std::uint32_t previous_ = 0;
};
// `path` (kTailleChemin bytes) made absolute: a path without a drive or a
// leading "\" is prefixed with the current directory. FALSE when that does
// not fit (the path is left as it was).
win::BOOL FIC_bCheminAbsolu(char* path);

// Module start and end: the list of opened libraries starts empty; the end
// closes them.
void FIC_vDebutBibliotheques();
void FIC_vFinBibliotheques();

} // namespace qx
