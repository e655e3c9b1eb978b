// Application libraries: single archive files (meta-files) holding many
// members, on disk, at an offset inside another file, or as a member of
// another library. The library context holds up to 20 open libraries.
//
// File layout (little-endian, offsets from the library's base):
//   0    128 bytes  header (template text, directory offset, dates, kind,
//                   scrambling word and mode, capacity, records in use)
//   128  48 x capacity  directory records
//   ...  member data, each member's bytes in one run
// docs/archive.md describes every field.
//
// Libraries that lie inside a container (another library, or a file at an
// offset) are opened read-only: writing there would overwrite whatever
// follows them in the container.
//
// Several processes may share a library: writers take turns through a lock
// on byte 0 of its header and start every change from the directory on disk;
// the header and directory are read and written under a lock on bytes 1-127.
// A change writes new data first and makes it part of the library last, so
// that a change cut short at any write leaves the old or the new members
// (archive_sharing.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qx {

constexpr int BIB_NB_BIBLIS = 20;
constexpr int BIB_PREMIER_NUMERO = 255; // library numbers 255-274
constexpr std::uint32_t BIB_TAILLE_ENTETE = 128;
constexpr std::uint32_t BIB_TAILLE_ENREG = 48;
constexpr std::uint16_t BIB_PAS_REPERTOIRE = 30;
constexpr std::uint16_t BIB_MAX_MEMBRES = 1000;
constexpr int BIB_NB_INSCRIPTIONS = 512;
constexpr std::uint16_t BIB_SANS_BROUILLAGE = 65535;
constexpr std::uint16_t BIB_GENRE_APPLICATION = 0;
constexpr std::uint16_t BIB_GENRE_MESSAGES = 10;
constexpr std::uint16_t BIB_GENRE_QUELCONQUE = 65535;
constexpr const char* BIB_NOMS_LONGS = "|QXBIBLI.LFN";

// Header fields.
namespace bibh {
constexpr int Repertoire = 98, Heure = 100, Date = 102, Genre = 104, Brouillage = 106, Deux = 108,
              Capacite = 110, Cent = 112, Bloc = 114, Utilises = 116, Mode = 118, Trie = 119;
constexpr int Description = 17, TailleDescription = 79;
} // namespace bibh
// Directory record fields.
namespace bibr {
constexpr int Nom = 0, Mot13 = 13, Attributs = 15, Etat = 17, Taille = 19, Offset = 23, Place = 27,
              Attribut = 31, Heure = 32, Date = 34;
constexpr std::uint8_t Supprime = 0xE5;
} // namespace bibr

// The 104 first bytes of every new library's header.
void BIB_vGabaritEntete(std::uint8_t out[104]);

// A member open as a file (number 1000 + 1000 x slot + index).
struct BIBMEMBREOUVERT {
    int slot = -1;
    int index = -1;
    std::uint32_t offset = 0;   // data offset from the library's base
    std::uint32_t position = 0; // from the member's start
    std::uint32_t ancienne_taille = 0;
    std::uint32_t taille_ecrite = 0;
    std::uint32_t place = 0;
    bool ecriture = false;   // created by this open: the only members written
    bool nouveau = false;    // its record is counted at close
    bool fin = false;        // the position is at its end
    int remplace = -1;       // index of the member of the same name removed at close
    char nom[13] = {};
    std::uint16_t date = 0, heure = 0; // of the record, for a member read
};

// One open library.
struct BIBSLOT {
    char chemin[260] = {};     // first byte 0: free slot
    std::uint16_t fichier = 65535;
    std::vector<std::uint8_t> entete;     // 128 bytes
    std::vector<std::uint8_t> repertoire; // capacity x 48 bytes
    std::string noms_longs;               // the long-name list, upper case; empty: none
    bool seule = false;        // opened on its own (not inside a container)
    bool creee = false;
    bool lecture_seule = false;
    int changement = 0;        // depth of the change in progress (writer's lock held)
    int membre_ecrit = -1;     // file number of the member open for writing
    std::uint32_t taille_totale = 0; // end of the data area
    std::uint32_t base = 0;
};

struct BIBCONTEXTE {
    BIBSLOT slots[BIB_NB_BIBLIS];
    std::int16_t courante = -1;
    std::uint16_t iteration = 65535;
    // The library searched for members (BIB_nSetBibliRecherche): 0, the disk
    // before the registered libraries; otherwise the registered libraries
    // before the disk, the one of that number first when it is one.
    std::uint32_t bibli_d_abord = 1;
    std::uint32_t recherche_tout = 1;
    std::uint16_t membre_complet = 1;
    std::uint16_t pas = BIB_PAS_REPERTOIRE;
    std::vector<std::int16_t> inscriptions; // registered slots, in order (at most 512)
    std::uint16_t date = 0, heure = 0;      // given to the member being written (DOS form)
    std::uint8_t attribut = 0x20;
    std::map<int, BIBMEMBREOUVERT> membres; // by file number
    std::uint32_t premier_contexte = 0;
    win::HMODULE module = 0;
};

BIBCONTEXTE* BIB_pCreeContexte(std::uint32_t first_library_context, win::HMODULE module);
void BIB_vLibereContexte(BIBCONTEXTE* context);

// Opens a library. `container` >= 0 opens it inside the library of that slot,
// at `base` in the container's file with `member_size` bytes; otherwise
// `base` is its offset in its own file. `kind` 65535 accepts any kind.
win::BOOL BIB_bOuvreMeta(BIBCONTEXTE* context, const char* name, int* number, win::BOOL check_exists,
                         win::BOOL assume_existing, std::uint16_t kind, int container,
                         std::uint32_t member_size, std::uint32_t base);
win::BOOL BIB_bCreeMeta(BIBCONTEXTE* context, const char* name, int* number, std::uint16_t kind);
win::BOOL BIB_bOuvreMetaExistant(BIBCONTEXTE* context, const char* name, int* number, std::uint16_t kind);
win::BOOL BIB_bOuvreMetaQuelconque(BIBCONTEXTE* context, const char* name, int* number);
// TRUE when the file exists and opens as a library (closed again at once).
win::BOOL BIB_nOuvreBibli(BIBCONTEXTE* context, const char* name);
// 0 opened, 1 file missing, 2 not a library, 3 not opened, 4 wrong kind, 5 verification asked.
int BIB_nOuvreBibliNommee(BIBCONTEXTE* context, const char* name, int* number, win::BOOL verify);
int BIB_nChargeBibli(BIBCONTEXTE* context, const char* name, int* number, std::uint32_t base, win::BOOL verify);
void BIB_FermeBibliotheque(BIBCONTEXTE* context, int number);
win::BOOL BIB_bFermeBibli(BIBCONTEXTE* context, int number);
win::BOOL BIB_bSelectBibli(BIBCONTEXTE* context, int number);

// Mode 0 find, 1 find and make current for reading (unused here: each open
// member keeps its own state), 2 remove (answers -1).
int BIB_nChercheMembre(BIBCONTEXTE* context, const char* name, int mode);
// The index of a new directory record of the current library, or -1.
int BIB_nCreeMembre(BIBCONTEXTE* context);
win::BOOL BIB_bEcritRepertoire(BIBCONTEXTE* context, int slot);

win::BOOL BIB_bChercheMembreFichier(BIBCONTEXTE* context, const char* name, char* path, int path_size,
                                    std::uint32_t* offset, std::uint32_t* size);
win::BOOL BIB_bChercheAnalyse(BIBCONTEXTE* context, const char* name, char* path, int path_size,
                              std::uint32_t* offset, std::uint32_t* size);

// Sets the library searched for members (see BIBCONTEXTE::bibli_d_abord)
// and answers the previous one.
std::uint32_t BIB_nSetBibliRecherche(BIBCONTEXTE* context, std::uint32_t library);
// The library searched for members set for a scope and restored on every
// way out of it.
class BibRecherche {
public:
    BibRecherche(BIBCONTEXTE* context, std::uint32_t library)
        : context_(context), previous_(BIB_nSetBibliRecherche(context, library)) {}
    ~BibRecherche() { BIB_nSetBibliRecherche(context_, previous_); }
    BibRecherche(const BibRecherche&) = delete;
    BibRecherche& operator=(const BibRecherche&) = delete;

private:
    BIBCONTEXTE* context_;
    std::uint32_t previous_;
};

// Iteration over the registered libraries: a library number, or -1.
int BIB_nPremiereBibli(BIBCONTEXTE* context);
int BIB_nBibliSuivante(BIBCONTEXTE* context);

// A member as listed.
struct BIBMEMBRE {
    std::string nom;
    std::uint32_t taille, offset, place;
    std::uint16_t date, heure;
    std::uint8_t attribut;
};
// The complete members of an open library in directory order; -1 when the
// number names no open library.
int BIB_nListeMembres(BIBCONTEXTE* context, int number, std::vector<BIBMEMBRE>* out);
// Replaces the description text of a library opened for writing (at most 79
// characters).
win::BOOL BIB_bSetDescription(BIBCONTEXTE* context, int number, const char* text);
// Sets the scrambling word and mode of a library that holds no member yet.
win::BOOL BIB_bSetBrouillage(BIBCONTEXTE* context, int number, std::uint16_t word, std::uint8_t mode);

// DOS date and time words.
std::uint16_t BIB_wDateDos(int year, int month, int day);
std::uint16_t BIB_wHeureDos(int hour, int minute, int second);
// Now, as DOS words.
void BIB_vMaintenant(std::uint16_t* date, std::uint16_t* time);

namespace bib {
// Internal steps shared with the member files.
BIBSLOT* slot_of_number(BIBCONTEXTE* context, int number);
std::uint8_t* record(BIBSLOT& s, int index);
int capacity(const BIBSLOT& s);
int in_use(const BIBSLOT& s);
void report(BIBCONTEXTE* context, std::uint32_t id, const char* text);
void report_number(BIBCONTEXTE* context, std::uint32_t id, int number);
// A member name upper-cased into 13 bytes; false when empty or over 12 characters.
bool upper_member_name(const char* name, char out[13]);
// The same for the name of a member being created, which must also be a
// name a file can have: not only blanks and dots, no control byte and none
// of \ / : * ? " < > |.
bool new_member_name(const char* name, char out[13]);
// The record's name (at most 12 bytes, up to its terminator).
std::string record_name(const std::uint8_t* record);
bool equal_no_case(const std::string& a, const char* b);
// The registered slots in the order members are looked up: the library
// searched first when it is a registered one, then the others in order.
std::vector<std::int16_t> search_order(const BIBCONTEXTE* context);

// Sharing and changing a library (archive_sharing.cpp).
bool read_at(int file, std::uint32_t at, void* buffer, std::uint32_t count);
bool write_at(int file, std::uint32_t at, const void* buffer, std::uint32_t count);
enum class Lecture { ok, unreadable, not_library, damaged };
// Reads the header and directory of the slot's file (the library's size is
// `member_size` inside a container, else the file's) under the directory
// lock, checks them and keeps them; of two complete records of one name the
// earlier is taken as removed.
Lecture read_directory(BIBSLOT& s, bool inside, std::uint32_t member_size);
// Starts a change of a library open for writing: takes the writer's lock,
// waiting for another writer to end, and reads the directory again. Changes
// nest. False when the lock does not come or the library cannot be read.
// Without `reread` the directory in memory is kept (a library just created).
bool begin_change(BIBCONTEXTE* context, int slot, bool reread = true);
void end_change(BIBCONTEXTE* context, int slot);
// Within a change: writes the directory records, then the header.
bool write_directory(BIBCONTEXTE* context, int slot);
bool write_header(BIBCONTEXTE* context, int slot);
bool write_record(BIBCONTEXTE* context, int slot, int index);
// Within a change: `grow` more directory records. The members whose data
// lies where the new records go are copied to the end first; the header
// takes the new capacity last.
bool grow_directory(BIBCONTEXTE* context, int slot, int grow);
// For a member read: when the library's capacity on disk is no longer the
// one its directory was read with (another process grew it), reads the
// directory again and gives the member the offset of its record. False when
// the member's bytes may no longer be where they were read.
bool still_in_place(BIBCONTEXTE* context, BIBMEMBREOUVERT& member);
} // namespace bib

} // namespace qx
