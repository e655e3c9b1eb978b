// One set of file operations over disk paths and library members ("|" and
// the member's 8.3 name). Disk files go to the numbered files; a member
// opened as a file gets the number 1000 + 1000 x slot + index and keeps its
// own position, so that members open at once never share a position. Only a
// member created by its open is written, at the end of its library; one
// member per library is written at a time. Answers 1/0 (-1 for positions
// and sizes) and never throws.
#pragma once

#include "foundation/archive_file.h"
#include "foundation/file_system.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// Report switches: report (on at start) and show (off at start). With
// report off, failures are silent; with show off the message id is only
// recorded as the last message.
void BIB_vInit();
void BIB_vTermine();
win::BOOL BIB_bSetRapport(win::BOOL on);
win::BOOL BIB_bSetAffichage(win::BOOL on);

// Reports off for a scope.
class BibRapportSuspendu {
public:
    BibRapportSuspendu();
    ~BibRapportSuspendu();
    BibRapportSuspendu(const BibRapportSuspendu&) = delete;
    BibRapportSuspendu& operator=(const BibRapportSuspendu&) = delete;

private:
    win::BOOL previous_;
};

// Modes: 15 read and write, 13 read-only shared (the numbered files' flags).
win::BOOL BIB_bOuvre(BIBCONTEXTE* context, win::BOOL existing, unsigned mode, const char* name,
                     std::uint16_t* number, int library_number);
win::BOOL BIB_bCreeFichier(BIBCONTEXTE* context, const char* name, std::uint16_t* number, int library_number);
win::BOOL BIB_bOuvreFichier(BIBCONTEXTE* context, const char* name, std::uint16_t* number, int library_number);
win::BOOL BIB_bOuvreFichierLecture(BIBCONTEXTE* context, const char* name, std::uint16_t* number,
                                   int library_number);

int BIB_nLit(BIBCONTEXTE* context, int number, void* buffer, std::uint16_t count);
win::BOOL BIB_bLit(BIBCONTEXTE* context, int number, void* buffer, std::uint16_t count);
win::BOOL BIB_bLitA(BIBCONTEXTE* context, int number, std::uint32_t position, void* buffer, std::uint16_t count);
int BIB_nEcrit(BIBCONTEXTE* context, int number, void* buffer, std::uint16_t count);
win::BOOL BIB_bEcrit(BIBCONTEXTE* context, int number, void* buffer, std::uint16_t count);
win::BOOL BIB_bEcritA(BIBCONTEXTE* context, int number, std::uint32_t position, void* buffer, std::uint16_t count);
std::int32_t BIB_lPositionne(BIBCONTEXTE* context, int number, std::int32_t offset, int origin);
win::BOOL BIB_bPositionne(BIBCONTEXTE* context, int number, std::uint32_t position);
win::BOOL BIB_bFerme(BIBCONTEXTE* context, int number);
// Closes without keeping a member being written (a member of its name stays
// as it was); a disk file is closed.
void BIB_vAbandonne(BIBCONTEXTE* context, int number);

// The scrambling byte of a header's word by its mode (0 or 1; any other mode
// gives 0, which leaves data unchanged), and the exclusive-or over a buffer.
std::uint8_t BIB_nValeurBrouillage(std::uint16_t word, int mode);
void BIB_vBrouille(void* buffer, std::uint32_t count, std::uint8_t value);

win::BOOL BIB_bSupprimeFichier(BIBCONTEXTE* context, const char* name);
win::BOOL BIB_bExiste(BIBCONTEXTE* context, const char* name);
std::int32_t BIB_lTailleFichier(BIBCONTEXTE* context, const char* name);
// Renames a disk file or a member of the current library (a member of the
// new name is replaced).
win::BOOL BIB_bRenommeFichier(BIBCONTEXTE* context, const char* old_name, const char* new_name);

// Directory searches over the disk or the current library's members.
win::BOOL BIB_bChercheFichier(BIBCONTEXTE* context, const char* pattern, unsigned attributes, FICRECHERCHE* record);
win::BOOL BIB_bChercheSuivant(BIBCONTEXTE* context, FICRECHERCHE* record);

// 1 when that byte of a disk file is locked by another holder; members answer 0.
win::BOOL BIB_bVerrouille(BIBCONTEXTE* context, int number, std::uint32_t offset);

// Block reading of a disk file or member for the copies. `number` >= 2 reads
// an already open source, else `name` is opened read-only. A disk file whose
// first byte is locked by another holder (a running program) is read from
// offset 1 with `substitute` in place of that byte, but only when it is an
// executable image (.EXE, .DLL) and a substitute is given; another file so
// locked is not read.
struct BIBLECTURE {
    int number = 65535;
    bool opened = false;  // by the block reading, closed at its end
    std::uint32_t left = 0;
    char substitute = 0;  // placed before the first block when not 0
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
};
win::BOOL BIB_bDebutLecture(BIBCONTEXTE* context, const char* name, int number, char substitute, BIBLECTURE* read);
// The next block (size 0 at the end); FALSE on a read error.
win::BOOL BIB_bLitBloc(BIBCONTEXTE* context, BIBLECTURE* read, const std::uint8_t** block, std::uint32_t* size);
void BIB_vFinLecture(BIBCONTEXTE* context, BIBLECTURE* read);

// Copies a disk file or member to a disk file or member, block by block,
// keeping its date and time. `source_number` >= 2 reads an already open
// source. A failed copy leaves no partial target (a member of the target's
// name stays as it was).
win::BOOL BIB_bCopieFichierBib(BIBCONTEXTE* context, const char* target, const char* source, int source_number,
                               char substitute);
// Piecewise copy of disk files from `offset` on, within the destination
// drive's free space (capped by `limit`, minus 2048 bytes), every block read
// back and compared: the offset reached, or -1 source not opened, -2
// destination not created, -3 no room, -4 a block did not read back equal.
std::int32_t FIC_bCopieFichier(BIBCONTEXTE* context, const char* source, const char* destination,
                               std::int32_t limit, std::int32_t offset);

// Drives: free bytes of drive n (1 = A), -1 when unknown; the current
// directory; the current drive letter.
std::int32_t FIC_lEspaceLibre(BIBCONTEXTE* context, int drive);
win::BOOL FIC_bRepertoireCourant(BIBCONTEXTE* context, char* buffer, int size);
char FIC_cDisqueCourant();

// Date, time and size by file number (member or disk).
win::BOOL BIB_bGetDateHeure(BIBCONTEXTE* context, int number, std::uint16_t* date, std::uint16_t* time);
win::BOOL BIB_bSetDateHeure(BIBCONTEXTE* context, std::uint16_t date, std::uint16_t time, std::uint8_t attribute);
std::int32_t BIB_bGetTaille(BIBCONTEXTE* context, int number);

// Names. Outputs hold 260 bytes (drive 3, extension 260).
void FIC_vDecoupeChemin(const char* path, char* drive, char* directory, char* name, char* extension);
int UTIL_nCopieN(char* out, const char* text, int n);
// "|" and the path's last component, in a buffer of the layer.
const char* BIB_pszNomMembreDeChemin(const char* path);

} // namespace qx
