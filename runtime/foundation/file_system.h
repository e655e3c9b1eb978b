// The file-system calls beside the numbered files: names, attributes and
// dates by name, copies and moves, searches with the runtime's attribute
// filter, directories, drives, shared roots (\\SERVER\SHARE\), volumes, disk
// figures and the locking test. Answers as the numbered files do (1/0, -1
// for sizes), keeping the last system error (FIC_dwGetDerniereErreur).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Attribute bits of the runtime, equal to the Windows file attributes.
constexpr unsigned FIC_ATTR_LECTURE_SEULE = 1;
constexpr unsigned FIC_ATTR_CACHE = 2;
constexpr unsigned FIC_ATTR_SYSTEME = 4;
constexpr unsigned FIC_ATTR_VOLUME = 8; // as a filter: the volume name
constexpr unsigned FIC_ATTR_REPERTOIRE = 16;
constexpr unsigned FIC_ATTR_ARCHIVE = 32;

// A search in progress, filled by FIC_bPremier and FIC_bSuivant.
struct FICRECHERCHE {
    std::uint16_t date[6];     // last write, local time: year, month, day, hour, minute, second
    std::uint16_t attributs;   // of the entry (a volume search: the filter)
    std::uint32_t taille;      // low 32 bits; 0 for a volume
    char nom_long[261];
    char nom_court[15];        // 8.3 name, or the long name cut to 14 characters
    std::uint16_t filtre;
    win::HANDLE recherche;     // INVALID_HANDLE_VALUE when closed, 0 for a volume search
};

// Names.
win::BOOL FIC_bGetDateHeureFichier(const char* name, std::uint16_t parts[6]);
win::BOOL FIC_bSupprime(const char* name);
// Clears read-only (attributes become archive only) before deleting.
win::BOOL FIC_bSupprimeForce(const char* name);
win::BOOL FIC_bRenomme(const char* old_name, const char* new_name);
// Overwrites the target, whose attributes become archive only.
win::BOOL FIC_bCopie(const char* source, const char* target);
win::BOOL FIC_bGetAttributs(const char* name, unsigned* bits);
win::BOOL FIC_bSetAttributs(const char* name, unsigned bits);
// TRUE for an existing regular file.
win::BOOL FIC_bFichierExiste(const char* name);
std::int32_t FIC_lGetTailleNom(const char* name);

// Searches. Filter: 16 directories only; otherwise files, by the low three
// bits: 0-1 without hidden or system files, 2-3 without system files, 4-5
// without hidden files, 6-7 all. 8 and 9 give the volume name of the
// pattern's drive. Names beginning with '.' are skipped.
win::BOOL FIC_bPremier(const char* pattern, FICRECHERCHE* record, unsigned filter);
win::BOOL FIC_bSuivant(FICRECHERCHE* record);
win::BOOL FIC_bFinRecherche(FICRECHERCHE* record);
win::BOOL FIC_bEstRepertoireRecherche(const FICRECHERCHE* record);
const char* FIC_pszNomLongRecherche(const FICRECHERCHE* record);
const char* FIC_pszNomCourtRecherche(const FICRECHERCHE* record);
// The long or short name of a path's last element: its length, 0 when not
// found or when it does not fit the buffer.
int FIC_bGetNomLong(const char* path, char* buffer, int size);
int FIC_bGetNomCourt(const char* path, char* buffer, int size);
// The short form of a whole path: its length, 0 when it does not fit.
int FIC_nGetCheminCourt(const char* path, char* buffer, int size);

// Directories and drives. Letters: either case; 0 the current drive.
win::BOOL FIC_bCreeRepertoire(const char* path);
win::BOOL FIC_bSupprimeRepertoire(const char* path);
win::BOOL FIC_bChangeRepertoire(const char* path);
win::BOOL FIC_bRepertoireDisque(char letter, char* buffer, int size);
char FIC_cGetDisqueCourant();
win::BOOL FIC_bDisqueValide(char letter);
win::BOOL FIC_bDisqueAccessible(char letter);
win::BOOL FIC_bEstLecteurSeul(const char* text);
win::BOOL FIC_bGetLecteurCourant(char* buffer, int size);
win::BOOL FIC_bSetLecteurCourant(const char* path);
win::BOOL FIC_bRepertoireDe(const char* path, char* buffer, int size);
win::BOOL FIC_bRepertoireExiste(const char* path);
// Drive types 1-6 as the system gives them, 0 otherwise; flags (types from
// 2): 4 case preserved, 2 case-sensitive, 1 Unicode, 8 long names.
int FIC_nTypeLecteur(char letter, unsigned* flags);
int FIC_nTypeDisque(const char* path, unsigned* flags);

// Disk figures of a shared root or of a drive (the path's first letter; a
// null or empty path is the current drive). What: 0 free bytes for the
// caller, 1 total bytes, 2 sectors per cluster, 3 bytes per sector, 4 total
// clusters. `out` is -1 on failure. The password is only handed to the
// network connection of a shared root, never kept.
win::BOOL FIC_nInfoDisque(const char* path, const char* password, int what, double* out);
win::BOOL FIC_bEspaceDisque(const char* path, const char* password, int what, double* out);
// The same capped at 2147483647; -1 on failure.
std::int32_t FIC_lInfoDisque(const char* path, const char* password, int what);
std::int32_t FIC_lInfoLecteur(char letter, int what);

// Locking test in a directory (given with its final separator): 1 a byte
// lock works there, 2 it does not, 3 no unique file name, 4 no file created.
int FIC_nTesteVerrouillage(const char* directory);
win::BOOL FIC_bVerrouillagePossible(const char* directory);

} // namespace qx
