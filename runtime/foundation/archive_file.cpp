// Application libraries: the library context, opening and closing, the
// member directory and its growth, the long-name list.
#include "foundation/archive_file.h"

#include "layer/bytes.h"
#include "foundation/archive_members.h"
#include "foundation/numbered_files.h"
#include "win/files.h"
#include "win/time.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qx {

using bytes::get_u16;
using bytes::get_u32;
using bytes::put_u16;
using bytes::put_u32;

namespace {

// Exactly 14 characters, the number BIB_vGabaritEntete copies; the terminating zero is left out.
constexpr char kTemplateStart[] = "MTDRAVELO 0.00";
constexpr char kDescription[] = "Meta-fichier Quilex";

// A slot counts as taken as soon as its path is not empty, so storing the path claims it and
// clear_slot gives it back.
bool free_slot(const BIBSLOT& s) { return s.chemin[0] == 0; }

void clear_slot(BIBSLOT& s) { s = BIBSLOT{}; }

// Only a to z change; accented letters stay as they are, so the result does not depend on the
// system's locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The open-time sort of an application library: removed records are marked,
// names upper-cased and the records in use ordered by name. Only the records
// in use move, so that never-used records stay after them.
void sort_directory(BIBSLOT& s) {
    int used = bib::in_use(s);
    std::vector<std::array<std::uint8_t, BIB_TAILLE_ENREG>> recs(static_cast<std::size_t>(used));
    for (int i = 0; i < used; ++i) {
        std::uint8_t* r = bib::record(s, i);
        // The mark replaces the first character of the name, so removed records sort by the mark
        // and not under their old names.
        if (get_u16(r, bibr::Etat) == 0)
            r[0] = bibr::Supprime;
        else
            for (int k = 0; k < 12 && r[k]; ++k)
                r[k] = static_cast<std::uint8_t>(upper(static_cast<char>(r[k])));
        std::memcpy(recs[static_cast<std::size_t>(i)].data(), r, BIB_TAILLE_ENREG);
    }
    // The key is the 12 name bytes and the byte after them. The sort is stable, so records with
    // equal keys keep their directory order, and find_record goes on meeting the same one first.
    std::stable_sort(recs.begin(), recs.end(), [](const auto& a, const auto& b) {
        return std::memcmp(a.data(), b.data(), 13) < 0;
    });
    for (int i = 0; i < used; ++i)
        std::memcpy(bib::record(s, i), recs[static_cast<std::size_t>(i)].data(), BIB_TAILLE_ENREG);
    // Set in memory only; nothing is written to the file here.
    s.entete[bibh::Trie] = 1;
}

// The library file name as a member name ("|" + name + extension).
std::string member_form(const char* name) {
    // Keeps what follows the last separator: C:\DATA\APP.BIB gives |APP.BIB. Callers that want the
    // bare member name skip the first character.
    const char* p = name;
    for (const char* q = name; *q; ++q)
        if (*q == '\\' || *q == '/' || *q == ':')
            p = q + 1;
    return std::string("|") + p;
}

void set_path(BIBSLOT& s, const char* name) {
    std::string path = name;
    // A bare name is completed with the current directory: APP.BIB in C:\DATA becomes
    // C:\DATA\APP.BIB. A name with a backslash or a colon is kept as given, even when it is
    // relative.
    if (path.find('\\') == std::string::npos && path.find(':') == std::string::npos) {
        char cwd[260] = {};
        win::GetCurrentDirectoryA(sizeof cwd, cwd);
        std::string dir = cwd;
        if (!dir.empty() && dir.back() != '\\')
            dir += '\\';
        path = dir + path;
    }
    // A path too long for the slot is cut, with one byte kept for the terminating zero.
    std::size_t n = std::min<std::size_t>(path.size(), sizeof s.chemin - 1);
    std::memcpy(s.chemin, path.data(), n);
    s.chemin[n] = 0;
}

bool register_slot(BIBCONTEXTE* c, int slot) {
    if (c->inscriptions.size() >= BIB_NB_INSCRIPTIONS)
        return false;
    c->inscriptions.push_back(static_cast<std::int16_t>(slot));
    // The cursor moves to the new entry, which is the last one, so BIB_nBibliSuivante answers -1
    // until BIB_nPremiereBibli restarts the walk.
    c->iteration = static_cast<std::uint16_t>(c->inscriptions.size() - 1);
    return true;
}

void unregister_slot(BIBCONTEXTE* c, int slot) {
    auto& v = c->inscriptions;
    v.erase(std::remove(v.begin(), v.end(), static_cast<std::int16_t>(slot)), v.end());
    // Erasing shifts the later entries, so the cursor no longer names a known one; 65535 makes
    // BIB_nBibliSuivante answer -1 until the walk is restarted.
    c->iteration = 65535;
}

// Closes the file and frees the slot without writing anything back.
void abandon_slot(BIBCONTEXTE* c, int slot) {
    BIBSLOT& s = c->slots[slot];
    if (s.fichier != 65535)
        FIC_bFerme(s.fichier);
    clear_slot(s);
    if (c->courante == slot)
        c->courante = -1;
}

// The long-name translation: a member name listed in the library's list
// under a long name becomes its 8.3 name; lines whose 8.3 name does not fit
// 12 characters are ignored.
std::string translate(const BIBSLOT& s, const char* name) {
    std::string key = name;
    while (!key.empty() && key.front() == ' ')
        key.erase(key.begin());
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    for (char& ch : key)
        ch = upper(ch);
    if (s.noms_longs.empty())
        return key;
    // An entry is a newline, the long name, a tab and the short name. The newline and the tab
    // force a whole-name match: REPORT does not match inside OLD REPORT or REPORT 2. An entry with
    // no newline before it is not found.
    std::string needle = "\n" + key + "\t";
    std::size_t at = s.noms_longs.find(needle);
    if (at == std::string::npos)
        return key;
    std::size_t from = at + needle.size();
    std::size_t end = s.noms_longs.find('\n', from);
    if (end == std::string::npos)
        end = s.noms_longs.size();
    if (end - from == 0 || end - from > 12)
        return key;
    return s.noms_longs.substr(from, end - from);
}

// Loads the long-name member of the library in `slot`, upper-cased.
void load_long_names(BIBCONTEXTE* c, int slot) {
    BIBSLOT& s = c->slots[slot];
    std::int16_t keep = c->courante;
    // BIB_nChercheMembre works on the current library, so this one is made current for the search
    // and the caller's choice is put back before any return.
    c->courante = static_cast<std::int16_t>(slot);
    int idx = BIB_nChercheMembre(c, BIB_NOMS_LONGS + 1, 0);
    c->courante = keep;
    if (idx < 0)
        return;
    const std::uint8_t* r = bib::record(s, idx);
    std::uint32_t size = get_u32(r, bibr::Taille);
    if (size > 65520)
        return;
    std::string text(size, '\0');
    // Member offsets count from the start of their library, so the base is added to reach the
    // place in the disk file.
    if (size && !bib::read_at(s.fichier, s.base + get_u32(r, bibr::Offset), text.data(), size))
        return;
    if (get_u16(s.entete.data(), bibh::Brouillage) != BIB_SANS_BROUILLAGE)
        BIB_vBrouille(text.data(), size,
                      BIB_nValeurBrouillage(get_u16(s.entete.data(), bibh::Brouillage), s.entete[bibh::Mode]));
    // The text ends at its first zero byte. It must be unscrambled before this cut, since
    // scrambled bytes may hold zeros anywhere.
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    for (char& ch : text)
        ch = upper(ch);
    s.noms_longs = text;
}

} // namespace

namespace bib {

// A 12-character name may have no zero after it within the limit, so the length is bounded as well
// as searched for.
std::string record_name(const std::uint8_t* r) {
    std::size_t n = 0;
    while (n < 12 && r[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(r), n);
}

bool equal_no_case(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (upper(a[k]) != upper(b[k]))
            return false;
    return true;
}

// Gives the registered slots with the preferred library first and the others in registration
// order. If the preferred number is not registered, the order is simply that of registration.
std::vector<std::int16_t> search_order(const BIBCONTEXTE* c) {
    std::vector<std::int16_t> order;
    // The 64-bit subtraction lets a preferred number below BIB_PREMIER_NUMERO go negative, so it
    // matches no slot.
    const std::int64_t first = std::int64_t(c->bibli_d_abord) - BIB_PREMIER_NUMERO;
    for (std::int16_t r : c->inscriptions)
        if (r == first)
            order.push_back(r);
    for (std::int16_t r : c->inscriptions)
        if (r != first)
            order.push_back(r);
    return order;
}

// Turns a public library number into its slot, or null for a number out of range or a slot not in
// use. Public numbers start at BIB_PREMIER_NUMERO; slot indexes start at 0.
BIBSLOT* slot_of_number(BIBCONTEXTE* c, int number) {
    if (!c || number < BIB_PREMIER_NUMERO || number >= BIB_PREMIER_NUMERO + BIB_NB_BIBLIS)
        return nullptr;
    BIBSLOT& s = c->slots[number - BIB_PREMIER_NUMERO];
    return free_slot(s) ? nullptr : &s;
}

// The index is not checked: it must be below the capacity, or the address falls outside the
// directory buffer.
std::uint8_t* record(BIBSLOT& s, int index) { return s.repertoire.data() + BIB_TAILLE_ENREG * index; }
int capacity(const BIBSLOT& s) { return get_u16(s.entete.data(), bibh::Capacite); }
// Counts the directory places taken, removed records included: removal in BIB_nChercheMembre marks
// a record without lowering this count. Walks over the records must therefore test the state of
// each.
int in_use(const BIBSLOT& s) { return get_u16(s.entete.data(), bibh::Utilises); }

// Refuses an empty name or one over 12 characters and leaves `out` untouched then. Otherwise all
// 13 bytes are set, the rest being zeros, so no old characters remain after a short name.
bool upper_member_name(const char* name, char out[13]) {
    std::size_t n = std::strlen(name);
    if (n == 0 || n > 12)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        out[k] = upper(name[k]);
    std::memset(out + n, 0, 13 - n);
    return true;
}

bool new_member_name(const char* name, char out[13]) {
    if (!upper_member_name(name, out))
        return false;
    bool only_blanks_and_dots = true;
    for (const char* p = name; *p; ++p) {
        // Without the unsigned cast an accented letter could be negative where char is signed, and
        // would be refused as a control character.
        auto ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 || std::strchr("\\/:*?\"<>|", ch))
            return false;
        if (ch != ' ' && ch != '.')
            only_blanks_and_dots = false;
    }
    // A name such as ".." or ". ." passes the character test but is refused here. `out` has
    // already been filled by then, so it means something only when the answer is true.
    return !only_blanks_and_dots;
}

} // namespace bib

// Fills all 104 bytes: the start text in 0 to 13, single bytes in 14 to 16, a blank-padded
// description in 17 to 96, one byte at 97 and zeros after it. The caller then puts in the numeric
// fields.
void BIB_vGabaritEntete(std::uint8_t out[104]) {
    std::memset(out, 0, 104);
    std::memcpy(out, kTemplateStart, 14);
    out[14] = 0xE0;
    out[15] = '\r';
    out[16] = '\n';
    std::memset(out + 17, ' ', 97 - 17);
    std::memcpy(out + 17, kDescription, sizeof kDescription - 1);
    out[97] = 0x1A;
}

// Packs the year since 1980 above 4 bits of month and 5 of day. For 15 March 2024: 44 * 512 + 3 *
// 32 + 15 = 22639. The arguments are not checked.
std::uint16_t BIB_wDateDos(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day);
}
// Seconds are halved to fit 5 bits, so an odd second is lost: 14:30:45 gives 28672 + 960 + 22 =
// 29654, which reads back as 14:30:44.
std::uint16_t BIB_wHeureDos(int hour, int minute, int second) {
    return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
}
void BIB_vMaintenant(std::uint16_t* date, std::uint16_t* time) {
    win::SYSTEMTIME st{};
    win::GetLocalTime(&st);
    // The year has 7 bits, so 1980 + 127 = 2107 is the last one that fits; a clock outside the
    // range is brought to its nearest end.
    int year = std::clamp<int>(st.wYear, 1980, 2107);
    *date = BIB_wDateDos(year, st.wMonth, st.wDay);
    *time = BIB_wHeureDos(st.wHour, st.wMinute, st.wSecond);
}

// The caller owns the context and ends it with BIB_vLibereContexte, which also closes the
// libraries still open.
BIBCONTEXTE* BIB_pCreeContexte(std::uint32_t first_library_context, win::HMODULE module) {
    auto* c = new BIBCONTEXTE;
    c->premier_contexte = first_library_context;
    c->module = module;
    return c;
}

void BIB_vLibereContexte(BIBCONTEXTE* c) {
    if (!c)
        return;
    // Closing one library may close others opened inside it, so each slot is tested when its turn
    // comes.
    for (int k = 0; k < BIB_NB_BIBLIS; ++k)
        if (!free_slot(c->slots[k]))
            BIB_bFermeBibli(c, k + BIB_PREMIER_NUMERO);
    delete c;
}

// Takes the first free slot and fills it in stages: path, file, header and directory, then
// registration. A failure after the path is stored frees the slot again, and `number` stays -1
// unless the open succeeds. A `container` of 0 or more is the slot of the library that holds this
// one; `base` is where the library starts in the disk file.
win::BOOL BIB_bOuvreMeta(BIBCONTEXTE* c, const char* name, int* number, win::BOOL check_exists,
                         win::BOOL assume_existing, std::uint16_t kind, int container, std::uint32_t member_size,
                         std::uint32_t base) {
    if (number)
        *number = -1;
    if (!c || !name || !*name)
        return win::FALSE;
    int slot = -1;
    for (int k = 0; k < BIB_NB_BIBLIS && slot < 0; ++k)
        if (free_slot(c->slots[k]))
            slot = k;
    if (slot < 0) {
        bib::report(c, 260, name);
        return win::FALSE;
    }
    std::string as_member = member_form(name);

    // A library held as a member of a registered library opens inside it.
    if (container < 0 && c->recherche_tout && assume_existing && c->bibli_d_abord) {
        const std::vector<std::int16_t> order = bib::search_order(c);
        BibRecherche disk_only(c, 0);
        for (std::int16_t reg : order) {
            BIBSLOT& holder = c->slots[reg];
            std::int16_t keep = c->courante;
            c->courante = reg;
            int idx = BIB_nChercheMembre(c, as_member.c_str() + 1, 0);
            c->courante = keep;
            if (idx < 0)
                continue;
            const std::uint8_t* r = bib::record(holder, idx);
            // The holder's slot is passed as container, so the inner call does not search the
            // libraries again. Bases add up: a member at 5000 in a library based at 0 opens at
            // 5000, and a library at 300 inside that one at 5300. If this open fails, the next
            // registered library is tried, then the disk.
            if (BIB_bOuvreMeta(c, name, number, check_exists, win::TRUE, kind, reg, get_u32(r, bibr::Taille),
                               holder.base + get_u32(r, bibr::Offset)))
                return win::TRUE;
        }
    }

    BIBSLOT& s = c->slots[slot];
    bool inside = container >= 0;
    if (inside && (container >= BIB_NB_BIBLIS || free_slot(c->slots[container])))
        return win::FALSE;
    // A member is known to exist. Otherwise the disk is asked only when `check_exists` is set;
    // without it the caller's `assume_existing` decides between opening and creating.
    bool exists = inside ? true : (check_exists ? BIB_bExiste(c, name) != 0 : assume_existing != 0);
    if (inside)
        std::memcpy(s.chemin, c->slots[container].chemin, sizeof s.chemin);
    else
        set_path(s, name);

    // The file: a library inside a container reads its container's file
    // through a number of its own, read-only.
    std::uint32_t saved = c->recherche_tout;
    // Cleared while the stored path is opened, so that the disk file itself is meant, and put back
    // before the result is tested so that the failure return restores it too.
    c->recherche_tout = 0;
    std::uint16_t file = 65535;
    bool read_only = inside || base != 0;
    win::BOOL opened = win::FALSE;
    if (!exists)
        opened = FIC_nOuvre(s.chemin, 15, &file);
    else if (!read_only)
        opened = FIC_nOuvreExistant(s.chemin, 15, &file);
    // The only attempt for a read-only library, and the second one for an existing file that
    // refused the first mode; the slot is then marked read-only. A library being created has no
    // second attempt.
    if (!opened && exists) {
        opened = FIC_nOuvreExistant(s.chemin, 13, &file);
        read_only = true;
    }
    c->recherche_tout = saved;
    if (!opened) {
        clear_slot(s);
        bib::report(c, 190, name);
        return win::FALSE;
    }
    s.fichier = file;
    s.seule = !inside;
    s.creee = !exists;
    s.lecture_seule = read_only;
    s.base = base;

    std::uint32_t limit;
    if (!exists) {
        limit = BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * c->pas;
    } else if (inside) {
        limit = member_size;
    } else {
        std::int32_t size = FIC_lGetTaille(file);
        // A 10000-byte file with a base of 4000 leaves 6000 bytes. A failed size query or a base
        // past the end gives 0, which the header test below turns into a refusal.
        limit = size < 0 || static_cast<std::uint32_t>(size) < base ? 0 : static_cast<std::uint32_t>(size) - base;
    }
    s.taille_totale = limit;
    if (exists && limit < BIB_TAILLE_ENTETE) {
        abandon_slot(c, slot);
        bib::report(c, 164, name);
        return win::FALSE;
    }

    s.entete.assign(BIB_TAILLE_ENTETE, 0);
    std::uint8_t* h = s.entete.data();
    if (!exists) {
        BIB_vGabaritEntete(h);
        put_u16(h, bibh::Repertoire, 128);
        std::uint16_t d, t;
        BIB_vMaintenant(&d, &t);
        put_u16(h, bibh::Heure, t);
        put_u16(h, bibh::Date, d);
        put_u16(h, bibh::Genre, kind == BIB_GENRE_QUELCONQUE ? BIB_GENRE_APPLICATION : kind);
        put_u16(h, bibh::Brouillage, BIB_SANS_BROUILLAGE);
        put_u16(h, bibh::Deux, 2);
        put_u16(h, bibh::Capacite, c->pas);
        put_u16(h, bibh::Cent, 100);
        put_u16(h, bibh::Bloc, 2048);
        s.repertoire.assign(BIB_TAILLE_ENREG * c->pas, 0);
        // The file number, header and directory must be in the slot before this call, which writes
        // them out. The library made here is not registered, so searches through the registered
        // libraries do not see it.
        if (!BIB_bEcritRepertoire(c, slot)) {
            bib::report_number(c, 88, file);
            abandon_slot(c, slot);
            return win::FALSE;
        }
    } else {
        bib::Lecture got = bib::read_directory(s, inside, member_size);
        // Taken again because reading the directory may have moved the header's buffer.
        h = s.entete.data();
        if (got == bib::Lecture::unreadable || got == bib::Lecture::damaged) {
            abandon_slot(c, slot);
            if (got == bib::Lecture::unreadable)
                bib::report_number(c, 110, file);
            else
                bib::report(c, 164, name);
            return win::FALSE;
        }
        // A file that is no library, or one of another kind than asked for, is refused without a
        // report. The kind is not compared when `check_exists` is set.
        if (got == bib::Lecture::not_library ||
            (kind != BIB_GENRE_QUELCONQUE && !check_exists && get_u16(h, bibh::Genre) != kind)) {
            abandon_slot(c, slot);
            return win::FALSE;
        }
        std::uint16_t k = get_u16(h, bibh::Genre);
        int used = bib::in_use(s);
        // Lookups do not rely on this order, since find_record scans the records in use, so a
        // directory of more than 500 records still works unsorted.
        if (k == BIB_GENRE_APPLICATION && h[bibh::Trie] != 1 && used >= 1 && used <= 500)
            sort_directory(s);
        // Registration makes the library visible to member searches and to the BIB_nPremiereBibli
        // walk. With the registration table full, the open fails as a whole.
        if (k == BIB_GENRE_APPLICATION && !register_slot(c, slot)) {
            abandon_slot(c, slot);
            return win::FALSE;
        }
    }
    if (number)
        *number = slot + BIB_PREMIER_NUMERO;
    return win::TRUE;
}

// With both flags false the library is treated as new: a fresh header and an empty directory are
// written.
win::BOOL BIB_bCreeMeta(BIBCONTEXTE* c, const char* name, int* number, std::uint16_t kind) {
    return BIB_bOuvreMeta(c, name, number, win::FALSE, win::FALSE, kind, -1, 0, 0);
}
// Nothing is created here: a missing file fails at the open. Assuming existence also allows the
// search inside registered libraries.
win::BOOL BIB_bOuvreMetaExistant(BIBCONTEXTE* c, const char* name, int* number, std::uint16_t kind) {
    return BIB_bOuvreMeta(c, name, number, win::FALSE, win::TRUE, kind, -1, 0, 0);
}
win::BOOL BIB_bOuvreMetaQuelconque(BIBCONTEXTE* c, const char* name, int* number) {
    return BIB_bOuvreMeta(c, name, number, win::FALSE, win::TRUE, BIB_GENRE_QUELCONQUE, -1, 0, 0);
}

win::BOOL BIB_nOuvreBibli(BIBCONTEXTE* c, const char* name) {
    if (!c || !BIB_bExiste(c, name))
        return win::FALSE;
    // Found where the file layer finds it: with the libraries-first switch
    // set, a member of a registered library before a disk file.
    int n = -1;
    win::BOOL ok = BIB_bOuvreMeta(c, name, &n, win::FALSE, win::TRUE, BIB_GENRE_QUELCONQUE, -1, 0, 0);
    if (ok)
        BIB_bFermeBibli(c, n);
    return ok;
}

namespace {

// Answers 0 when the library stays open, 1 when the file is not found, 2 when the trial open
// fails, 3 without a context or when the real open fails, 4 for another kind and 5 when `verify`
// was asked and passed. `number` is set only with 0; with each other answer nothing stays open.
int load_library(BIBCONTEXTE* c, const char* name, int* number, std::uint32_t base, win::BOOL verify,
                 std::uint16_t wanted) {
    if (number)
        *number = -1;
    if (!c)
        return 3;
    BibRapportSuspendu quiet;
    int n = -1;
    const int answer = [&] {
        BibRecherche disk_first(c, 0);
        if (!BIB_bExiste(c, name))
            return 1;
        // The trial opens at the start of the file, so it is skipped when the library begins
        // further in.
        if (base == 0 && !BIB_nOuvreBibli(c, name))
            return 2;
        if (!BIB_bOuvreMeta(c, name, &n, win::FALSE, win::TRUE, BIB_GENRE_QUELCONQUE, -1, 0, base))
            return 3;
        if (get_u16(bib::slot_of_number(c, n)->entete.data(), bibh::Genre) != wanted) {
            BIB_bFermeBibli(c, n);
            return 4;
        }
        if (verify) {
            BIB_bFermeBibli(c, n);
            return 5;
        }
        return 0;
    }();
    if (answer == 0) {
        if (number)
            *number = n;
        // The names come last because they are read through the open library; a missing or
        // unreadable list does not change the answer.
        load_long_names(c, n - BIB_PREMIER_NUMERO);
    }
    return answer;
}

} // namespace

int BIB_nOuvreBibliNommee(BIBCONTEXTE* c, const char* name, int* number, win::BOOL verify) {
    return load_library(c, name, number, 0, verify, BIB_GENRE_MESSAGES);
}

int BIB_nChargeBibli(BIBCONTEXTE* c, const char* name, int* number, std::uint32_t base, win::BOOL verify) {
    return load_library(c, name, number, base, verify, BIB_GENRE_APPLICATION);
}

void BIB_FermeBibliotheque(BIBCONTEXTE* c, int number) { BIB_bFermeBibli(c, number); }

win::BOOL BIB_bFermeBibli(BIBCONTEXTE* c, int number) {
    BIBSLOT* s = bib::slot_of_number(c, number);
    if (!s) {
        bib::report_number(c, 106, number);
        return win::FALSE;
    }
    int slot = number - BIB_PREMIER_NUMERO;
    // Members still open are closed with their library.
    std::vector<int> open;
    // The numbers are gathered first, as closing a member may remove it from the map being walked.
    for (const auto& [fn, m] : c->membres)
        if (m.slot == slot)
            open.push_back(fn);
    for (int fn : open)
        BIB_bFerme(c, fn);
    // Libraries opened inside this one are closed first.
    for (int k = 0; k < BIB_NB_BIBLIS; ++k)
        if (k != slot && !free_slot(c->slots[k]) && !c->slots[k].seule &&
            std::strcmp(c->slots[k].chemin, s->chemin) == 0 && c->slots[k].base > s->base &&
            c->slots[k].base < s->base + s->taille_totale)
            BIB_bFermeBibli(c, k + BIB_PREMIER_NUMERO);
    win::BOOL ok = win::TRUE;
    // Every change reached the file when it was made; a change left open
    // ends with the library.
    if (s->changement > 0) {
        // Brings nested changes down to one level, so that a single end_change finishes them all.
        s->changement = 1;
        bib::end_change(c, slot);
    }
    if (s->fichier != 65535 && !FIC_bFerme(s->fichier)) {
        bib::report_number(c, 99, s->fichier);
        ok = win::FALSE;
    }
    // The slot is emptied even when closing the file failed, so the number is no longer valid
    // whatever the answer.
    s->fichier = 65535;
    unregister_slot(c, slot);
    clear_slot(*s);
    if (c->courante == slot)
        c->courante = -1;
    return ok;
}

win::BOOL BIB_bSelectBibli(BIBCONTEXTE* c, int number) {
    if (!bib::slot_of_number(c, number)) {
        bib::report_number(c, 106, number);
        return win::FALSE;
    }
    // The current library is the one BIB_nChercheMembre and BIB_nCreeMembre work on. Functions
    // that change it for a search put the old one back.
    c->courante = static_cast<std::int16_t>(number - BIB_PREMIER_NUMERO);
    return win::TRUE;
}

namespace {

// The index of the complete member of that name (already translated), or -1.
// Every record in use is examined, whatever the sorted flag says: records
// appended or removed since the sort are not in order.
int find_record(BIBSLOT& s, const std::string& key) {
    // Takes the smaller count, so that a header claiming more records than the directory holds
    // cannot lead past the buffer.
    int used = std::min(bib::capacity(s), bib::in_use(s));
    for (int i = 0; i < used; ++i) {
        const std::uint8_t* r = bib::record(s, i);
        if (get_u16(r, bibr::Etat) == 1 && bib::equal_no_case(bib::record_name(r), key.c_str()))
            return i;
    }
    return -1;
}

} // namespace

// Searches the current library and answers the record's index, or -1. Mode 2 removes the member
// instead and answers -1 whether or not it was found.
int BIB_nChercheMembre(BIBCONTEXTE* c, const char* name, int mode) {
    if (!c || c->courante < 0 || !name)
        return -1;
    int slot = c->courante;
    BIBSLOT& s = c->slots[slot];
    if (free_slot(s))
        return -1;
    std::string key = translate(s, name);
    if (mode != 2)
        return find_record(s, key);
    // Removal: of the directory as it is on disk, the one record written.
    if (!bib::begin_change(c, slot))
        return -1;
    int i = find_record(s, key);
    if (i >= 0) {
        std::uint8_t* r = bib::record(s, i);
        put_u16(r, bibr::Etat, 0);
        r[0] = bibr::Supprime;
        if (!bib::write_record(c, slot, i)) {
            bib::report_number(c, 88, s.fichier);
            // The record was already marked in memory; reading the directory back brings it in
            // line with the file after the failed write.
            bib::read_directory(s, false, 0);
        }
    }
    bib::end_change(c, slot);
    return -1;
}

// Answers the index where the next member's record goes, growing the directory when it is full. It
// neither fills the record nor raises the count in use, which is left to the caller. Places of
// removed members are not reused.
int BIB_nCreeMembre(BIBCONTEXTE* c) {
    if (!c || c->courante < 0)
        return -1;
    int slot = c->courante;
    BIBSLOT& s = c->slots[slot];
    if (free_slot(s) || s.lecture_seule || !bib::begin_change(c, slot))
        return -1;
    int used = bib::in_use(s), cap = bib::capacity(s);
    int answer = used < BIB_MAX_MEMBRES ? used : -1;
    // The step is cut at the limit: with room for 20 more records and a step of 50, the directory
    // grows by 20.
    if (answer >= 0 && used >= cap && !bib::grow_directory(c, slot, std::min<int>(c->pas, BIB_MAX_MEMBRES - cap))) {
        bib::report(c, 149, s.chemin);
        answer = -1;
    }
    bib::end_change(c, slot);
    return answer;
}

win::BOOL BIB_bEcritRepertoire(BIBCONTEXTE* c, int slot) {
    if (!c || slot < 0 || slot >= BIB_NB_BIBLIS || free_slot(c->slots[slot]))
        return win::FALSE;
    BIBSLOT& s = c->slots[slot];
    if (s.lecture_seule || !bib::begin_change(c, slot, false))
        return win::FALSE;
    bool ok = bib::write_directory(c, slot);
    bib::end_change(c, slot);
    if (!ok) {
        bib::report_number(c, 88, s.fichier);
        return win::FALSE;
    }
    return win::TRUE;
}

win::BOOL BIB_bChercheMembreFichier(BIBCONTEXTE* c, const char* name, char* path, int path_size,
                                    std::uint32_t* offset, std::uint32_t* size) {
    if (!c || !name)
        return win::FALSE;
    std::string member = member_form(name).substr(1);
    // The exact name is tried in all registered libraries before the extension is added: REPORT in
    // the last library wins over REPORT.QXW in the first. A name with a dot gets no second pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (member.find('.') != std::string::npos)
                break;
            member += ".QXW";
        }
        for (std::int16_t reg : c->inscriptions) {
            std::int16_t keep = c->courante;
            c->courante = reg;
            int idx = BIB_nChercheMembre(c, member.c_str(), 0);
            c->courante = keep;
            if (idx < 0)
                continue;
            BIBSLOT& s = c->slots[reg];
            const std::uint8_t* r = bib::record(s, idx);
            if (path && path_size > 0) {
                std::size_t n = std::min<std::size_t>(std::strlen(s.chemin), static_cast<std::size_t>(path_size) - 1);
                std::memcpy(path, s.chemin, n);
                path[n] = 0;
            }
            if (offset)
                *offset = s.base + get_u32(r, bibr::Offset);
            if (size)
                *size = get_u32(r, bibr::Taille);
            return win::TRUE;
        }
    }
    return win::FALSE;
}

win::BOOL BIB_bChercheAnalyse(BIBCONTEXTE* c, const char* name, char* path, int path_size, std::uint32_t* offset,
                              std::uint32_t* size) {
    if (BIB_bChercheMembreFichier(c, name, path, path_size, offset, size))
        return win::TRUE;
    std::string with = name ? name : "";
    std::size_t dot = with.rfind('.');
    std::size_t sep = with.find_last_of("\\/:");
    // Only a dot after the last separator starts an extension: FORMS\LIST.QXW becomes
    // FORMS\LIST.QXD, while V1.2\LIST keeps its directory and becomes V1.2\LIST.QXD.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        with.erase(dot);
    with += ".QXD";
    return BIB_bChercheMembreFichier(c, with.c_str(), path, path_size, offset, size);
}

// Answers the previous value so that the caller can put it back. With 0, BIB_bOuvreMeta does not
// look inside the registered libraries.
std::uint32_t BIB_nSetBibliRecherche(BIBCONTEXTE* c, std::uint32_t library) {
    if (!c)
        return 0;
    const std::uint32_t previous = c->bibli_d_abord;
    c->bibli_d_abord = library;
    return previous;
}

int BIB_nPremiereBibli(BIBCONTEXTE* c) {
    if (!c || c->inscriptions.empty())
        return -1;
    c->iteration = 0;
    return c->inscriptions[0] + BIB_PREMIER_NUMERO;
}

// The cursor belongs to the context, so there is one walk at a time, and closing a library during
// it ends it.
int BIB_nBibliSuivante(BIBCONTEXTE* c) {
    if (!c || c->iteration == 65535 || c->iteration + 1u >= c->inscriptions.size())
        return -1;
    ++c->iteration;
    return c->inscriptions[c->iteration] + BIB_PREMIER_NUMERO;
}

// Answers -1 for an unknown number and 0 for a library with no members. Entries are added after
// those already in `out`; a null `out` only counts.
int BIB_nListeMembres(BIBCONTEXTE* c, int number, std::vector<BIBMEMBRE>* out) {
    BIBSLOT* s = bib::slot_of_number(c, number);
    if (!s)
        return -1;
    int count = 0;
    int used = std::min(bib::capacity(*s), bib::in_use(*s));
    for (int i = 0; i < used; ++i) {
        const std::uint8_t* r = bib::record(*s, i);
        if (get_u16(r, bibr::Etat) != 1 || r[0] == 0 || r[0] == bibr::Supprime)
            continue;
        ++count;
        if (out)
            out->push_back({bib::record_name(r), get_u32(r, bibr::Taille), get_u32(r, bibr::Offset),
                            get_u32(r, bibr::Place), get_u16(r, bibr::Date), get_u16(r, bibr::Heure),
                            r[bibr::Attribut]});
    }
    return count;
}

win::BOOL BIB_bSetDescription(BIBCONTEXTE* c, int number, const char* text) {
    BIBSLOT* s = bib::slot_of_number(c, number);
    if (!s || s->lecture_seule || !text)
        return win::FALSE;
    std::size_t n = std::strlen(text);
    // Text that is too long is refused, not cut.
    if (n > bibh::TailleDescription)
        return win::FALSE;
    int slot = number - BIB_PREMIER_NUMERO;
    if (!bib::begin_change(c, slot))
        return win::FALSE;
    // Clears the old text first, so that the end of a longer description does not remain after a
    // shorter one; byte 97 and those after it are not touched.
    std::memset(s->entete.data() + bibh::Description, 0, 97 - bibh::Description);
    std::memcpy(s->entete.data() + bibh::Description, text, n);
    bool ok = bib::write_header(c, slot);
    bib::end_change(c, slot);
    return ok ? win::TRUE : win::FALSE;
}

win::BOOL BIB_bSetBrouillage(BIBCONTEXTE* c, int number, std::uint16_t word, std::uint8_t mode) {
    BIBSLOT* s = bib::slot_of_number(c, number);
    int slot = number - BIB_PREMIER_NUMERO;
    if (!s || s->lecture_seule || !bib::begin_change(c, slot))
        return win::FALSE;
    // Members already stored were written under the old word and would be misread under a new one,
    // so the change is allowed only before the first member. A removed member still counts as a
    // place in use.
    bool ok = bib::in_use(*s) == 0;
    if (ok) {
        put_u16(s->entete.data(), bibh::Brouillage, word);
        s->entete[bibh::Mode] = mode;
        ok = bib::write_header(c, slot);
    }
    bib::end_change(c, slot);
    return ok ? win::TRUE : win::FALSE;
}

} // namespace qx
