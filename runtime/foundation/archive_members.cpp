// File operations over disk paths and library members.
#include "foundation/archive_members.h"

#include "layer/bytes.h"
#include "foundation/messages.h"
#include "foundation/numbered_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

using bytes::get_u16;
using bytes::get_u32;
using bytes::put_u16;
using bytes::put_u32;

namespace {

// Gives disk files and library members one set of open, read, write, seek, close, delete, rename
// and search calls. BIB_bOuvre hands out a number, and the later calls test that number with
// FIC_bNumeroMembre to choose between the numbered disk files and the context's map of open
// members. Creating a member starts a change on its library, and that change stays held until
// BIB_bFerme records the member in the directory or BIB_vAbandonne cuts its bytes off again.
// Lookups work on the context's current library, so code that searches elsewhere switches it and
// puts it back. Report switches, the running member search and a name buffer are shared through
// one static object.
struct MemberLayer {
    win::BOOL report = win::TRUE;
    win::BOOL show = win::FALSE;
    // Member search: next record index (65535: the search runs on disk).
    std::uint16_t next = 65535;
    std::string pattern;
    // Holds "|", up to 260 characters and the terminator.
    char member_name[262] = {};
};
MemberLayer layer;

// A null name counts as a disk name here, so callers that go on to use the name test for null
// themselves.
bool is_member(const char* name) { return name && name[0] == '|'; }

// Slot 2, index 5 gives 3005. An index must stay below 1000 to keep to its slot's range: slot 0
// with index 1000 would give 2000, the number of slot 1, index 0.
int member_number(int slot, int index) { return 1000 + 1000 * slot + index; }

// The pointer leads into the map's own entry, so it must not be used once that number is erased.
// Null covers a missing context, a disk number and a member that is not open.
BIBMEMBREOUVERT* open_member(BIBCONTEXTE* c, int number) {
    if (!c || !FIC_bNumeroMembre(number))
        return nullptr;
    auto it = c->membres.find(number);
    return it == c->membres.end() ? nullptr : &it->second;
}

BIBSLOT& slot_of(BIBCONTEXTE* c, const BIBMEMBREOUVERT& m) { return c->slots[m.slot]; }

// The byte depends on the library's header alone, not on the position, so a member can be read or
// written from any offset and still match.
std::uint8_t scramble_byte(const BIBSLOT& s) {
    return BIB_nValeurBrouillage(get_u16(s.entete.data(), bibh::Brouillage), s.entete[bibh::Mode]);
}
bool scrambled(const BIBSLOT& s) { return get_u16(s.entete.data(), bibh::Brouillage) != BIB_SANS_BROUILLAGE; }

bool seek(int file, std::uint32_t at) { return FIC_bPositionne(file, static_cast<std::int32_t>(at), 0, nullptr); }

// The message of an open's failure, from the file layer's last error.
std::uint32_t open_message(win::DWORD error) {
    // The cases are system error codes: 2 and 3 are file or path not found, 5 access denied, 80
    // and 183 already exists, 87 invalid parameter, 4 too many open files. The rest share message
    // 190.
    switch (error) {
    case 2:
    case 3:
        return 92;
    case 5:
        return 87;
    case 80:
    case 183:
        return 89;
    case 87:
        return 90;
    case 4:
        return 91;
    default:
        return 190;
    }
}

// The last component of a path.
const char* last_component(const char* path) {
    // The result points into the argument and lives as long as it does. "|" counts as a separator,
    // so "|A.TXT" gives "A.TXT"; a path ending in a separator gives an empty string.
    const char* p = path;
    for (const char* q = path; *q; ++q)
        if (*q == '\\' || *q == '/' || *q == ':' || *q == '|')
            p = q + 1;
    return p;
}

// A member found in the current library, then in the registered ones.
bool find_member(BIBCONTEXTE* c, const char* member, int* slot, int* index) {
    // The current library goes first and is left out of the registered ones, so it is not searched
    // twice.
    std::vector<std::int16_t> order;
    if (c->courante >= 0)
        order.push_back(c->courante);
    for (std::int16_t r : bib::search_order(c))
        if (r != c->courante)
            order.push_back(r);
    // BIB_nChercheMembre looks in the current library, so each candidate is made current in turn.
    // The caller's choice is put back on both ways out.
    std::int16_t keep = c->courante;
    for (std::int16_t r : order) {
        c->courante = r;
        int idx = BIB_nChercheMembre(c, member, 0);
        if (idx >= 0) {
            c->courante = keep;
            *slot = r;
            *index = idx;
            return true;
        }
    }
    c->courante = keep;
    return false;
}

// Open members are known by name: the directory is read again at every
// change, and another process may have put its records in another order.
bool member_is_open(BIBCONTEXTE* c, int slot, int index) {
    // The index serves just to fetch the name from the directory as it stands now; the comparison
    // is by slot and name, ignoring case.
    const std::uint8_t* r = bib::record(c->slots[slot], index);
    for (const auto& [fn, m] : c->membres)
        if (m.slot == slot && bib::equal_no_case(bib::record_name(r), m.nom))
            return true;
    return false;
}

// Opens an existing member for reading or starts a new one for writing, then files it in the map
// under its number. The chosen library stays current afterwards.
win::BOOL open_library_member(BIBCONTEXTE* c, bool existing, const char* name, std::uint16_t* number,
                              int library_number) {
    if (!BIB_bSelectBibli(c, library_number))
        return win::FALSE;
    int slot = c->courante;
    BIBSLOT& s = c->slots[slot];
    // Room for the 12 characters of an 8.3 name and its terminator.
    char upper[13];
    if (!bib::upper_member_name(last_component(name), upper)) {
        bib::report(c, 190, name);
        return win::FALSE;
    }
    BIBMEMBREOUVERT m;
    m.slot = slot;
    std::memcpy(m.nom, upper, 13);
    if (existing) {
        int idx = BIB_nChercheMembre(c, upper, 1);
        if (idx < 0) {
            bib::report(c, 92, name);
            return win::FALSE;
        }
        // Two tests are needed: the member may be open under the number of an earlier index, or
        // its present number may still belong to another member opened before the directory order
        // changed.
        if (member_is_open(c, slot, idx) || c->membres.count(member_number(slot, idx))) {
            bib::report(c, 91, name);
            return win::FALSE;
        }
        // The position and sizes are copied out of the record, so the open member does not depend
        // on where its record sits later.
        const std::uint8_t* r = bib::record(s, idx);
        m.index = idx;
        m.offset = get_u32(r, bibr::Offset);
        m.ancienne_taille = get_u32(r, bibr::Taille);
        m.place = get_u32(r, bibr::Place);
        // The context receives the date, time and attribute too, as it does when BIB_bOuvre opens
        // an existing disk file.
        m.date = c->date = get_u16(r, bibr::Date);
        m.heure = c->heure = get_u16(r, bibr::Heure);
        c->attribut = r[bibr::Attribut];
    } else {
        if (s.lecture_seule) {
            bib::report(c, 87, name);
            return win::FALSE;
        }
        // A new member starts at the library's present end. A second one begun before the first is
        // closed would get the same offset and overwrite it.
        if (s.membre_ecrit >= 0) {
            bib::report(c, 91, name);
            return win::FALSE;
        }
        if (!bib::new_member_name(last_component(name), upper)) {
            bib::report(c, 90, name);
            return win::FALSE;
        }
        // The change lasts until the member is closed: writers of the
        // library in other processes wait meanwhile.
        if (!bib::begin_change(c, slot)) {
            bib::report(c, 91, name);
            return win::FALSE;
        }
        // The member of that name stays until the new one is complete.
        m.remplace = BIB_nChercheMembre(c, upper, 0);
        // A member that is open cannot be replaced, so no record is created for it and the failure
        // is reported as 91. Other failures here give 190.
        int idx = m.remplace >= 0 && member_is_open(c, slot, m.remplace) ? -1 : BIB_nCreeMembre(c);
        if (idx < 0 || c->membres.count(member_number(slot, idx))) {
            bib::end_change(c, slot);
            bib::report(c, m.remplace >= 0 && idx < 0 ? 91 : 190, name);
            return win::FALSE;
        }
        std::uint8_t* r = bib::record(s, idx);
        // Clearing the record leaves Etat at 0, so a member search passes over the new member
        // until close_member sets it to 1.
        std::memset(r, 0, BIB_TAILLE_ENREG);
        std::memcpy(r, upper, 13);
        put_u16(r, bibr::Mot13, 65535);
        put_u16(r, bibr::Attributs, 65535);
        m.index = idx;
        // Offsets are relative to the library's base. With a total of 5000 and a base of 300, the
        // first byte goes to file position 5300.
        m.offset = s.taille_totale;
        m.ecriture = true;
        m.nouveau = true;
        // Closing will stamp the current time unless BIB_bSetDateHeure is called between this open
        // and the close.
        c->membre_complet = 1;
    }
    int fn = member_number(slot, m.index);
    c->membres[fn] = m;
    if (m.ecriture)
        s.membre_ecrit = fn;
    if (number)
        *number = static_cast<std::uint16_t>(fn);
    return win::TRUE;
}

// A member opened for reading is just forgotten. A written one gets its directory record here,
// after its data, and ends the change begun by its open.
win::BOOL close_member(BIBCONTEXTE* c, int number, BIBMEMBREOUVERT& m) {
    BIBSLOT& s = slot_of(c, m);
    win::BOOL ok = win::TRUE;
    if (m.ecriture) {
        std::uint16_t date = c->date, time = c->heure;
        std::uint8_t attribute = c->attribut;
        // With membre_complet set, the member gets the present time and the archive attribute
        // 0x20. BIB_bSetDateHeure clears it to keep the values held in the context, for instance
        // those of a copied source.
        if (c->membre_complet) {
            BIB_vMaintenant(&date, &time);
            attribute = 0x20;
        }
        std::uint8_t* r = bib::record(s, m.index);
        // A new member has no earlier size to respect, so its room equals what was written: 700
        // bytes written on a total of 5000 reserve 700 and raise the total to 5700.
        std::uint32_t previous = m.nouveau ? 0 : get_u32(r, bibr::Taille);
        std::uint32_t room = std::max(m.taille_ecrite, previous);
        std::memcpy(r, m.nom, 13);
        put_u16(r, bibr::Mot13, 65535);
        put_u16(r, bibr::Attributs, 65535);
        put_u16(r, bibr::Etat, 1);
        put_u32(r, bibr::Taille, m.taille_ecrite);
        put_u32(r, bibr::Offset, m.offset);
        put_u32(r, bibr::Place, room);
        r[bibr::Attribut] = attribute;
        put_u16(r, bibr::Heure, time);
        put_u16(r, bibr::Date, date);
        // The count and total grow at the close and not at the open, so an abandoned member has
        // nothing to undo in either.
        if (m.nouveau) {
            put_u16(s.entete.data(), bibh::Utilises, static_cast<std::uint16_t>(bib::in_use(s) + 1));
            s.taille_totale += room;
        }
        // Trie is cleared whenever a name enters the directory; BIB_bRenommeFichier does the same.
        s.entete[bibh::Trie] = 0;
        s.membre_ecrit = -1;
        c->membre_complet = 1;
        // The slot number is recovered from the slot's place in the context's array, because the
        // directory calls take a number.
        int slot = static_cast<int>(&s - c->slots);
        // The new record and the count first (the old record of the name, if
        // any, still complete: the later one is the member), then the old
        // record removed.
        ok = bib::write_directory(c, slot) ? win::TRUE : win::FALSE;
        // When the new member took the very record of the old one, that record has just been
        // written and must not be marked as removed.
        if (ok && m.remplace >= 0 && m.remplace != m.index) {
            std::uint8_t* old = bib::record(s, m.remplace);
            put_u16(old, bibr::Etat, 0);
            old[0] = bibr::Supprime;
            ok = bib::write_record(c, slot, m.remplace) ? win::TRUE : win::FALSE;
        }
        // This destroys the entry that m refers to, so m must not be touched below. The number is
        // released even when the directory could not be written.
        c->membres.erase(number);
        if (!ok) {
            bib::report_number(c, 88, s.fichier);
            // The directory in memory holds changes that may not have reached the disk, so it is
            // loaded again before the change ends.
            bib::read_directory(s, false, 0);
        }
        bib::end_change(c, slot);
        return ok;
    }
    c->membres.erase(number);
    return ok;
}

} // namespace

namespace bib {

// A null text is shown as an empty one. While show is off, the text is dropped and the id alone is
// kept.
void report(BIBCONTEXTE* c, std::uint32_t id, const char* text) {
    if (!layer.report)
        return;
    if (layer.show)
        MSG_bErreur(c, id, text ? text : "");
    else
        MSG_nNoteErreur(id);
}

void report_number(BIBCONTEXTE* c, std::uint32_t id, int number) {
    if (!layer.report)
        return;
    if (layer.show)
        MSG_bErreur(c, id, number);
    else
        MSG_nNoteErreur(id);
}

} // namespace bib

// Besides the switches, this drops a running member search and the contents of the name buffer.
void BIB_vInit() { layer = MemberLayer{}; }

void BIB_vTermine() {
    if (layer.next == 65535 && !layer.pattern.empty())
        layer.pattern.clear();
    // Ends a running member search: a later BIB_bChercheSuivant goes to the disk.
    layer.next = 65535;
}

// The previous value is returned so that a caller can restore it, as BibRapportSuspendu does.
win::BOOL BIB_bSetRapport(win::BOOL on) {
    win::BOOL previous = layer.report;
    layer.report = on ? win::TRUE : win::FALSE;
    return previous;
}

win::BOOL BIB_bSetAffichage(win::BOOL on) {
    win::BOOL previous = layer.show;
    layer.show = on ? win::TRUE : win::FALSE;
    return previous;
}

// Scopes can be nested: the inner one saves and restores FALSE, and the outer one brings back the
// original setting.
BibRapportSuspendu::BibRapportSuspendu() : previous_(BIB_bSetRapport(win::FALSE)) {}
BibRapportSuspendu::~BibRapportSuspendu() { BIB_bSetRapport(previous_); }

// A name with "|" goes straight to the given library. A plain name goes to the disk, and when it
// must exist and recherche_tout is set, the registered libraries are tried before or after it
// according to bibli_d_abord.
win::BOOL BIB_bOuvre(BIBCONTEXTE* c, win::BOOL existing, unsigned mode, const char* name, std::uint16_t* number,
                     int library_number) {
    // Set before the tests, so a failed open leaves no usable number behind.
    if (number)
        *number = FIC_NUMERO_AUCUN;
    if (!c || !name || !*name)
        return win::FALSE;
    char copy[261];
    UTIL_nCopieN(copy, name, 260);
    std::string as_member = std::string("|") + last_component(copy);

    // Registered libraries first.
    if (existing && c->recherche_tout && c->bibli_d_abord && !is_member(copy)) {
        // Not finding the name in one library is expected here, so those failures are silent.
        // Reports resume at the end of the block, before the disk is tried.
        BibRapportSuspendu quiet;
        const std::vector<std::int16_t> order = bib::search_order(c);
        BibRecherche disk_only(c, 0);
        for (std::int16_t r : order)
            if (open_library_member(c, true, as_member.c_str(), number, r + BIB_PREMIER_NUMERO))
                return win::TRUE;
    }
    if (is_member(copy))
        return open_library_member(c, existing != 0, copy, number, library_number);

    std::uint16_t n = FIC_NUMERO_AUCUN;
    win::BOOL ok = existing ? FIC_nOuvreExistant(copy, mode, &n) : FIC_nOuvre(copy, mode, &n);
    if (ok) {
        if (existing) {
            BIB_bGetDateHeure(c, n, &c->date, &c->heure);
            c->attribut = 0x20;
        }
        if (number)
            *number = n;
        return win::TRUE;
    }
    // Read before the libraries are tried, since their own file calls could replace it. The
    // message then tells why the disk open failed.
    win::DWORD error = FIC_dwGetDerniereErreur();
    if (existing && c->recherche_tout && !c->bibli_d_abord) {
        BibRapportSuspendu quiet;
        const std::vector<std::int16_t> order = bib::search_order(c);
        for (std::int16_t r : order)
            if (open_library_member(c, true, as_member.c_str(), number, r + BIB_PREMIER_NUMERO))
                return win::TRUE;
    }
    bib::report(c, open_message(error), copy);
    return win::FALSE;
}

win::BOOL BIB_bCreeFichier(BIBCONTEXTE* c, const char* name, std::uint16_t* number, int library_number) {
    return BIB_bOuvre(c, win::FALSE, 15, name, number, library_number);
}
win::BOOL BIB_bOuvreFichier(BIBCONTEXTE* c, const char* name, std::uint16_t* number, int library_number) {
    return BIB_bOuvre(c, win::TRUE, 15, name, number, library_number);
}
win::BOOL BIB_bOuvreFichierLecture(BIBCONTEXTE* c, const char* name, std::uint16_t* number, int library_number) {
    return BIB_bOuvre(c, win::TRUE, 13, name, number, library_number);
}

// Returns the number of bytes read. A disk file may answer with fewer than asked without a report;
// a member read is cut to what is left and is otherwise whole or a failure.
int BIB_nLit(BIBCONTEXTE* c, int number, void* buffer, std::uint16_t count) {
    if (!FIC_bNumeroMembre(number)) {
        std::uint32_t got = 0;
        if (!FIC_bLit(number, buffer, count, &got)) {
            bib::report_number(c, 110, number);
            return 0;
        }
        return static_cast<int>(got);
    }
    BIBMEMBREOUVERT* m = open_member(c, number);
    if (!m) {
        bib::report_number(c, 106, number);
        return 0;
    }
    BIBSLOT& s = slot_of(c, *m);
    std::uint32_t limit = std::max(m->ancienne_taille, m->taille_ecrite);
    // Reading at the end is a reported failure, not a quiet zero, so callers should watch the size
    // or ask for no more than remains.
    if (m->position >= limit) {
        bib::report_number(c, 232, number);
        return 0;
    }
    // For a member of 1000 bytes at position 900, asking for 200 gives 100, moves to 1000 and sets
    // fin.
    std::uint32_t n = std::min<std::uint32_t>(count, limit - m->position);
    // Read again when another process moved the member while its directory
    // grew.
    for (int tries = 0;; ++tries) {
        // The offset used is kept in at because still_in_place is given the member and can change
        // its offset. A difference afterwards means the bytes came from the old place, so they are
        // read again, three times at most. The position moves after the loop, so a failure leaves
        // it unchanged.
        std::uint32_t got = 0, at = m->offset;
        if (tries == 3 || !seek(s.fichier, s.base + at + m->position) || !FIC_bLit(s.fichier, buffer, n, &got) ||
            got != n || !bib::still_in_place(c, *m)) {
            bib::report_number(c, 110, number);
            return 0;
        }
        if (m->offset == at)
            break;
    }
    m->position += n;
    m->fin = m->position == limit;
    if (scrambled(s))
        BIB_vBrouille(buffer, n, scramble_byte(s));
    return static_cast<int>(n);
}

// Demands the full count. A short read near the end answers FALSE although its bytes are in the
// buffer and the position has moved.
win::BOOL BIB_bLit(BIBCONTEXTE* c, int number, void* buffer, std::uint16_t count) {
    return BIB_nLit(c, number, buffer, count) == count ? win::TRUE : win::FALSE;
}

win::BOOL BIB_bLitA(BIBCONTEXTE* c, int number, std::uint32_t position, void* buffer, std::uint16_t count) {
    if (!BIB_bPositionne(c, number, position))
        return win::FALSE;
    // With a count of 0 the call just tests and sets the position, avoiding the end-of-member
    // failure of BIB_nLit.
    return count == 0 ? win::TRUE : BIB_bLit(c, number, buffer, count);
}

int BIB_nEcrit(BIBCONTEXTE* c, int number, void* buffer, std::uint16_t count) {
    if (!FIC_bNumeroMembre(number)) {
        if (!FIC_bEcrit(number, buffer, count)) {
            bib::report_number(c, 88, number);
            return 0;
        }
        return count;
    }
    BIBMEMBREOUVERT* m = open_member(c, number);
    if (!m) {
        bib::report_number(c, 106, number);
        return 0;
    }
    // Only a member created by its open is written: it lies at the end of its
    // library, where nothing follows it.
    if (!m->ecriture) {
        bib::report_number(c, 88, number);
        return 0;
    }
    BIBSLOT& s = slot_of(c, *m);
    const void* data = buffer;
    std::vector<std::uint8_t> copy;
    if (scrambled(s)) {
        // The data is scrambled in a copy, so the caller's buffer keeps its plain contents.
        copy.assign(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + count);
        BIB_vBrouille(copy.data(), count, scramble_byte(s));
        data = copy.data();
    }
    if (!seek(s.fichier, s.base + m->offset + m->position) || !FIC_bEcrit(s.fichier, data, count)) {
        bib::report_number(c, 88, number);
        return 0;
    }
    // Writing over earlier bytes does not shrink the member: with 100 written, going back to 20
    // and writing 50 leaves position 70, size 100 and fin false.
    m->position += count;
    if (m->position > m->taille_ecrite)
        m->taille_ecrite = m->position;
    m->fin = m->position == m->taille_ecrite;
    return count;
}

win::BOOL BIB_bEcrit(BIBCONTEXTE* c, int number, void* buffer, std::uint16_t count) {
    return BIB_nEcrit(c, number, buffer, count) == count ? win::TRUE : win::FALSE;
}

win::BOOL BIB_bEcritA(BIBCONTEXTE* c, int number, std::uint32_t position, void* buffer, std::uint16_t count) {
    if (!BIB_bPositionne(c, number, position))
        return win::FALSE;
    return count == 0 ? win::TRUE : BIB_bEcrit(c, number, buffer, count);
}

// Origin 0 counts from the start, 1 from the present position, 2 from the end. Returns the new
// position, or -1 with the old one kept.
std::int32_t BIB_lPositionne(BIBCONTEXTE* c, int number, std::int32_t offset, int origin) {
    if (!FIC_bNumeroMembre(number)) {
        std::uint32_t at = 0;
        if (!FIC_bPositionne(number, offset, origin, &at)) {
            bib::report_number(c, 232, number);
            return -1;
        }
        return static_cast<std::int32_t>(at);
    }
    BIBMEMBREOUVERT* m = open_member(c, number);
    if (!m) {
        bib::report_number(c, 106, number);
        return -1;
    }
    std::int64_t size = m->ecriture ? m->taille_ecrite : m->ancienne_taille;
    // Computed in 64 bits so that a sum cannot wrap round before the range test.
    std::int64_t target = origin == 0 ? offset : origin == 1 ? m->position + std::int64_t(offset) : size + offset;
    // The end itself is allowed but nothing past it, so a member is written without gaps. With
    // size 100 and origin 2, offset -10 gives 90 and offset 1 is refused.
    if (origin < 0 || origin > 2 || target < 0 || target > size) {
        bib::report_number(c, 232, number);
        return -1;
    }
    m->position = static_cast<std::uint32_t>(target);
    m->fin = target == size;
    return static_cast<std::int32_t>(target);
}

win::BOOL BIB_bPositionne(BIBCONTEXTE* c, int number, std::uint32_t position) {
    // BIB_lPositionne takes and returns signed values, with -1 for failure, so a larger position
    // could not be told from an error.
    if (position > 0x7FFFFFFFu)
        return win::FALSE;
    return BIB_lPositionne(c, number, static_cast<std::int32_t>(position), 0) == static_cast<std::int32_t>(position)
               ? win::TRUE
               : win::FALSE;
}

win::BOOL BIB_bFerme(BIBCONTEXTE* c, int number) {
    if (!FIC_bNumeroMembre(number)) {
        if (!FIC_bFerme(number)) {
            bib::report_number(c, 99, number);
            return win::FALSE;
        }
        return win::TRUE;
    }
    BIBMEMBREOUVERT* m = open_member(c, number);
    if (!m) {
        bib::report_number(c, 106, number);
        return win::FALSE;
    }
    return close_member(c, number, *m);
}

void BIB_vAbandonne(BIBCONTEXTE* c, int number) {
    if (!FIC_bNumeroMembre(number)) {
        FIC_bFerme(number);
        return;
    }
    BIBMEMBREOUVERT* m = open_member(c, number);
    if (!m)
        return;
    // The total and the count were not raised by the writing, so clearing the record and cutting
    // the file are enough. The entry is erased last because m points into it.
    if (m->ecriture) {
        // Nothing names the bytes written: the file goes back to where the
        // member began, and the change ends.
        BIBSLOT& s = c->slots[m->slot];
        s.membre_ecrit = -1;
        std::memset(bib::record(s, m->index), 0, BIB_TAILLE_ENREG);
        FIC_bTronque(s.fichier, s.base + m->offset);
        bib::end_change(c, m->slot);
    }
    c->membres.erase(number);
    // Drops a date set for the abandoned member, so the next one written does not inherit it.
    c->membre_complet = 1;
}

// For word 0x1234, mode 0 gives 0x34 ^ 0x12 ^ 0xA5 = 0x83. For word 100, mode 1 gives 3711 >> 3 =
// 463, of which the low byte is 207.
std::uint8_t BIB_nValeurBrouillage(std::uint16_t word, int mode) {
    switch (mode) {
    case 0:
        return static_cast<std::uint8_t>((word & 0xFF) ^ (word >> 8) ^ 0xA5);
    case 1:
        return static_cast<std::uint8_t>(((word * 37u + 11u) >> 3) & 0xFF);
    default:
        return 0;
    }
}

// Applying the same value twice restores the data, so reading and writing share this function. It
// works in place.
void BIB_vBrouille(void* buffer, std::uint32_t count, std::uint8_t value) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t k = 0; k < count; ++k)
        p[k] ^= value;
}

win::BOOL BIB_bSupprimeFichier(BIBCONTEXTE* c, const char* name) {
    if (!c || !name)
        return win::FALSE;
    if (is_member(name)) {
        int slot, idx;
        // The search covers the current library and the registered ones, so the member may be
        // removed from a library that is not current.
        if (!find_member(c, name + 1, &slot, &idx)) {
            bib::report(c, 92, name);
            return win::FALSE;
        }
        BIBSLOT& s = c->slots[slot];
        if (s.lecture_seule || member_is_open(c, slot, idx)) {
            bib::report(c, 87, name);
            return win::FALSE;
        }
        std::int16_t keep = c->courante;
        c->courante = static_cast<std::int16_t>(slot);
        // Both calls act on the current library, hence the switch around them. The answer comes
        // from looking the name up again afterwards, not from the removing call's result.
        BIB_nChercheMembre(c, name + 1, 2);
        bool gone = BIB_nChercheMembre(c, name + 1, 0) < 0;
        c->courante = keep;
        return gone ? win::TRUE : win::FALSE;
    }
    if (FIC_bSupprime(name))
        return win::TRUE;
    win::DWORD error = FIC_dwGetDerniereErreur();
    bib::report(c, error == 2 || error == 3 ? 92 : error == 5 ? 87 : 59, name);
    return win::FALSE;
}

win::BOOL BIB_bExiste(BIBCONTEXTE* c, const char* name) {
    if (!c || !name)
        return win::FALSE;
    // Spaces at both ends are ignored, and a name made of nothing else does not exist.
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (trimmed.empty())
        return win::FALSE;
    int slot, idx;
    std::string as_member = last_component(trimmed.c_str());
    if (is_member(trimmed.c_str()))
        return find_member(c, as_member.c_str(), &slot, &idx) ? win::TRUE : win::FALSE;
    // With no current library, find_member is limited to the registered ones. A plain name is thus
    // not matched in a library that is merely current.
    auto in_libraries = [&] {
        std::int16_t keep = c->courante;
        c->courante = -1;
        bool found = !c->inscriptions.empty() && find_member(c, as_member.c_str(), &slot, &idx);
        c->courante = keep;
        return found;
    };
    if (c->recherche_tout && c->bibli_d_abord && in_libraries())
        return win::TRUE;
    if (FIC_bFichierExiste(trimmed.c_str()))
        return win::TRUE;
    return c->recherche_tout && !c->bibli_d_abord && in_libraries() ? win::TRUE : win::FALSE;
}

// A member's size comes from its directory record, without opening it. -1 means a missing argument
// or no such member.
std::int32_t BIB_lTailleFichier(BIBCONTEXTE* c, const char* name) {
    if (!c || !name)
        return -1;
    if (is_member(name)) {
        int slot, idx;
        if (!find_member(c, name + 1, &slot, &idx))
            return -1;
        return static_cast<std::int32_t>(get_u32(bib::record(c->slots[slot], idx), bibr::Taille));
    }
    return FIC_lGetTailleNom(name);
}

win::BOOL BIB_bRenommeFichier(BIBCONTEXTE* c, const char* old_name, const char* new_name) {
    if (!c || !old_name || !new_name)
        return win::FALSE;
    // A file cannot become a member by renaming, nor a member a file; this is refused without a
    // report.
    if (is_member(old_name) != is_member(new_name))
        return win::FALSE;
    if (!is_member(old_name))
        return FIC_bRenomme(old_name, new_name);
    char upper[13];
    int slot, idx;
    if (!bib::new_member_name(new_name + 1, upper) || !find_member(c, old_name + 1, &slot, &idx)) {
        bib::report(c, 92, old_name);
        return win::FALSE;
    }
    BIBSLOT& s = c->slots[slot];
    if (s.lecture_seule || !bib::begin_change(c, slot)) {
        bib::report(c, 87, old_name);
        return win::FALSE;
    }
    // Both names looked up again, in the directory as it is on disk.
    std::int16_t keep = c->courante;
    c->courante = static_cast<std::int16_t>(slot);
    // The index found before begin_change may be out of date, so the slot alone is kept from the
    // first search.
    idx = BIB_nChercheMembre(c, old_name + 1, 0);
    int target = BIB_nChercheMembre(c, upper, 0);
    c->courante = keep;
    // Open members are known by name, so neither the renamed member nor the one it would replace
    // may be open.
    bool ok = idx >= 0 && !member_is_open(c, slot, idx) &&
              !(target >= 0 && target != idx && member_is_open(c, slot, target));
    if (!ok) {
        bib::end_change(c, slot);
        bib::report(c, idx < 0 ? 92 : 87, idx < 0 ? old_name : new_name);
        return win::FALSE;
    }
    // When both names lead to the same record, it is kept and just rewritten. Otherwise the old
    // holder of the new name is marked as removed, in the same directory write as the rename.
    if (target >= 0 && target != idx) {
        std::uint8_t* r = bib::record(s, target);
        put_u16(r, bibr::Etat, 0);
        r[0] = bibr::Supprime;
    }
    std::memcpy(bib::record(s, idx), upper, 13);
    s.entete[bibh::Trie] = 0;
    ok = bib::write_directory(c, slot);
    if (!ok) {
        bib::report_number(c, 88, s.fichier);
        bib::read_directory(s, false, 0);
    }
    bib::end_change(c, slot);
    return ok ? win::TRUE : win::FALSE;
}

namespace {

// Goes on from layer.next in whichever library is current, so the current library must stay the
// same between the calls of one search.
bool next_member(BIBCONTEXTE* c, FICRECHERCHE* record) {
    if (c->courante < 0)
        return false;
    BIBSLOT& s = c->slots[c->courante];
    if (s.chemin[0] == 0)
        return false;
    int used = std::min(bib::capacity(s), bib::in_use(s));
    while (layer.next < used) {
        // The index advances before the record is tested, so the next call starts after this one
        // whether it matched or not.
        const std::uint8_t* r = bib::record(s, layer.next++);
        if (get_u16(r, bibr::Etat) != 1 || r[0] == 0 || r[0] == bibr::Supprime)
            continue;
        // The length is capped at 12, so the name is bounded even without a terminator inside the
        // field.
        std::string nm(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), 12));
        // "*" and "*.*" match each member; other patterns are compared as whole names, ignoring
        // case, so "*.TXT" is taken literally.
        bool all = layer.pattern == "*.*" || layer.pattern == "*";
        if (!all && (nm.size() != layer.pattern.size() ||
                     !std::equal(nm.begin(), nm.end(), layer.pattern.begin(), [](char a, char b) {
                         return std::toupper(static_cast<unsigned char>(a)) ==
                                std::toupper(static_cast<unsigned char>(b));
                     })))
            continue;
        *record = FICRECHERCHE{};
        UTIL_nCopieN(record->nom_long, nm.c_str(), 260);
        UTIL_nCopieN(record->nom_court, nm.c_str(), 14);
        record->taille = get_u32(r, bibr::Taille);
        record->attributs = r[bibr::Attribut];
        // The member's own date and time.
        std::uint16_t d = get_u16(r, bibr::Date), t = get_u16(r, bibr::Heure);
        // Unpacks the DOS date and time words. The year counts from 1980 and seconds are stored in
        // steps of two: time 0x6B4F gives hour 13, minute 26, and 15 x 2 = 30 seconds.
        const std::uint16_t parts[6] = {static_cast<std::uint16_t>(1980 + (d >> 9)),
                                        static_cast<std::uint16_t>((d >> 5) & 15),
                                        static_cast<std::uint16_t>(d & 31),
                                        static_cast<std::uint16_t>(t >> 11),
                                        static_cast<std::uint16_t>((t >> 5) & 63),
                                        static_cast<std::uint16_t>((t & 31) * 2)};
        std::copy(parts, parts + 6, record->date);
        // A member search holds no system search handle.
        record->recherche = win::INVALID_HANDLE_VALUE;
        return true;
    }
    layer.next = 65535;
    layer.pattern.clear();
    return false;
}

} // namespace

// There is one search state for the whole layer, so a new search, on disk or in a library, ends a
// member search in progress. The attributes filter disk searches alone.
win::BOOL BIB_bChercheFichier(BIBCONTEXTE* c, const char* pattern, unsigned attributes, FICRECHERCHE* record) {
    if (!c || !pattern || !record)
        return win::FALSE;
    if (is_member(pattern)) {
        layer.next = 0;
        layer.pattern = pattern + 1;
        return next_member(c, record) ? win::TRUE : win::FALSE;
    }
    layer.next = 65535;
    return FIC_bPremier(pattern, record, attributes);
}

win::BOOL BIB_bChercheSuivant(BIBCONTEXTE* c, FICRECHERCHE* record) {
    if (!c || !record)
        return win::FALSE;
    if (layer.next != 65535)
        return next_member(c, record) ? win::TRUE : win::FALSE;
    return FIC_bSuivant(record);
}

// Tests by taking the lock for a moment: success means that nobody held it, and it is released at
// once. A lock that fails for another reason also answers TRUE.
win::BOOL BIB_bVerrouille(BIBCONTEXTE*, int number, std::uint32_t offset) {
    if (FIC_bNumeroMembre(number))
        return win::FALSE;
    if (!FIC_bVerrouille(number, offset, 1))
        return win::TRUE;
    FIC_bDeverrouille(number, offset, 1);
    return win::FALSE;
}

win::BOOL BIB_bGetDateHeure(BIBCONTEXTE* c, int number, std::uint16_t* date, std::uint16_t* time) {
    if (FIC_bNumeroMembre(number)) {
        BIBMEMBREOUVERT* m = open_member(c, number);
        if (!m)
            return win::FALSE;
        // A member being written answers from its record, whose date and time stay 0 until it is
        // closed.
        if (m->ecriture) {
            const std::uint8_t* r = bib::record(slot_of(c, *m), m->index);
            *date = get_u16(r, bibr::Date);
            *time = get_u16(r, bibr::Heure);
        } else {
            *date = m->date;
            *time = m->heure;
        }
        return win::TRUE;
    }
    std::uint16_t p[6];
    // The year is brought into 1980 to 2107 because a DOS date stores it as seven bits counted
    // from 1980.
    if (!FIC_bGetDateHeure(number, p))
        return win::FALSE;
    *date = BIB_wDateDos(std::clamp<int>(p[0], 1980, 2107), p[1], p[2]);
    *time = BIB_wHeureDos(p[3], p[4], p[5]);
    return win::TRUE;
}

// Must follow the creating open, which would set membre_complet again. The values serve the next
// close of a written member, and that close turns the current time back on.
win::BOOL BIB_bSetDateHeure(BIBCONTEXTE* c, std::uint16_t date, std::uint16_t time, std::uint8_t attribute) {
    if (!c)
        return win::FALSE;
    c->date = date;
    c->heure = time;
    c->attribut = attribute;
    c->membre_complet = 0;
    return win::TRUE;
}

// For a member being written, this is the size reached so far, not a size in the directory.
std::int32_t BIB_bGetTaille(BIBCONTEXTE* c, int number) {
    if (FIC_bNumeroMembre(number)) {
        BIBMEMBREOUVERT* m = open_member(c, number);
        if (!m)
            return -1;
        return static_cast<std::int32_t>(m->ecriture ? m->taille_ecrite : m->ancienne_taille);
    }
    return FIC_lGetTaille(number);
}

// "C:\DIR\A.B.TXT" splits into "C:", "\DIR\", "A.B" and ".TXT". A member name has no drive or
// directory, and its "|" is dropped. Null outputs are skipped.
void FIC_vDecoupeChemin(const char* path, char* drive, char* directory, char* name, char* extension) {
    std::string p = path ? path : "";
    std::string d, dir, n, e;
    if (!p.empty() && p[0] == '|') {
        n = p.substr(1);
    } else {
        if (p.size() >= 2 && p[1] == ':') {
            d = p.substr(0, 2);
            p.erase(0, 2);
        }
        std::size_t sep = p.find_last_of("\\/");
        if (sep != std::string::npos) {
            dir = p.substr(0, sep + 1);
            p.erase(0, sep + 1);
        }
        n = p;
    }
    // The last dot begins the extension and goes with it, so a name such as ".CFG" has an empty
    // name part.
    std::size_t dot = n.rfind('.');
    if (dot != std::string::npos) {
        e = n.substr(dot);
        n.erase(dot);
    }
    if (drive)
        UTIL_nCopieN(drive, d.c_str(), 2);
    if (directory)
        UTIL_nCopieN(directory, dir.c_str(), 259);
    if (name)
        UTIL_nCopieN(name, n.c_str(), 259);
    if (extension)
        UTIL_nCopieN(extension, e.c_str(), 259);
}

// The output needs n + 1 bytes: up to n characters and a terminator, which is written even when
// the text is cut or null.
int UTIL_nCopieN(char* out, const char* text, int n) {
    if (!out || n < 0)
        return 0;
    int k = 0;
    if (text)
        for (; k < n && text[k]; ++k)
            out[k] = text[k];
    out[k] = 0;
    return n;
}

// Each call overwrites the same buffer, so a caller must copy the result before asking for another
// name. A null path gives "|" alone.
const char* BIB_pszNomMembreDeChemin(const char* path) {
    layer.member_name[0] = '|';
    UTIL_nCopieN(layer.member_name + 1, path ? last_component(path) : "", 260);
    return layer.member_name;
}

} // namespace qx
