/*
 * Creates the fields of the current window from the records of its description. A pass walks a
 * range of records, tabs before the rest when the range has several; for each one still without a
 * field it reads the common and kind objects, gathers the parameters, calls the creation function
 * and writes the field's slot, handle and geometry back into the record. A table then starts a
 * nested one-record pass for each of its columns, with the column marks and the plane deferral
 * changed around it. The passes share the installed creation function and the occurrence counts,
 * which live as long as the outermost pass. The current window record must exist and carry its
 * creation flag, or nothing is created.
 */
#include "windows/field_creation.h"

#include "fields/field_factory.h"
#include "fields/field_object.h"
#include "fields/numeric_masks.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "fields/predefined_formats.h"
#include "foundation/text_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "links/pending.h"
#include "lists/pending.h"
#include "foundation/instance.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "win/lstr.h"
#include "windows/description_texts.h"
#include "windows/field_kind_readers.h"
#include "windows/field_readers.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_planes.h"
#include "windows/window_record.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

constexpr std::uint16_t kOnglet = 23, kTableau = 19, kCombo = 13, kSaisieNumerique = 9, kMonetaire = 20,
                        kSaisie = 8, kTemps = 11, kListe = 12, kObjetOle = 21, kVbx = 22;
// Kind-object members: a list whose items have images takes no drag and
// drop; the file of an OLE object or VBX control, the VBX control's name
// and initial text.
constexpr std::size_t kListeImages = 25, kFichier = 141, kNomControle = 12, kTexteInitial = 2;
// Separate bits, so a field that is both source and target has mode 17.
constexpr std::uint16_t kSource = 1, kCible = 16;
// The first is the type passed to the creation function to complete a table after its columns. The
// second is the height create_columns gives to columns other than combos, and create_one tests for
// it before refining a numeric column.
constexpr std::int16_t kTypeFinTable = 21, kHauteurColonne = 40;
constexpr std::uint16_t kTypeMonetaire = 7;
// Byte offsets into different blocks: the first in the window record, the second in a tab's kind
// object, the two bounds in a numeric or currency field's, and the last three in a table's.
constexpr std::size_t kCreeChamps = 1104, kPaneCourant = 289, kMinimum = 27, kMaximum = 51,
                      kListeColonnes = 0, kLibelleTable = 11, kOptionColonnes = 3;

// While this is null the code falls back to CHAMP_pCree.
CreateurChamp creator = nullptr;

const char* text_at(const std::uint8_t* o, std::size_t at) {
    return reinterpret_cast<const char*>(o + at);
}

std::uint8_t* record_at(int i) {
    return FEN_pEnregistrementChamp(i);
}

int record_count() {
    return FEN_nNbEnregistrementsChamps();
}

// Number 0 means no object and gives null, so callers test the result before reading through it.
std::uint8_t* object(std::uint16_t number) {
    return number ? FEN_pObjetDescription(FEN_dwStockChamps(), number) : nullptr;
}

// A creation that fails stores 0 here, so such a record still counts as not created and a later
// pass tries it again.
bool exists(const std::uint8_t* rec) {
    return bytes::get_u32(rec, descchamp::Champ) != 0;
}

bool same_name(const std::uint8_t* a, const std::uint8_t* b) {
    char x[32], y[32];
    UTIL_vCopieTexteBorne(x, sizeof x, text_at(a, descchamp::Nom), 31);
    UTIL_vCopieTexteBorne(y, sizeof y, text_at(b, descchamp::Nom), 31);
    return win::lstrcmpiA(x, y) == 0;
}

// The slots of the field's event processes (INI 0 ... CLD 14) each kind
// has, and the common geometry words (offsets) it copies into the same
// places of the parameters.
struct Emplacement {
    int slot;
    std::size_t offset;
};

// Returns how many entries were written. The longest case, the table, writes ten, so the caller's
// array must hold at least that many. An offset does not determine its slot: 86 belongs to slot 4
// in the first group but to slot 12 for kind 25.
int emplacements(std::uint16_t kind, Emplacement* out) {
    int n = 0;
    auto put = [&](int slot, std::size_t offset) { out[n++] = {slot, offset}; };
    switch (kind) {
    case 6: case 7: case 18: case 21: case 22: case 23: case 24: case 28:
        put(0, 84), put(4, 86);
        break;
    case kTableau:
        put(5, 88), put(6, 90), put(7, 92), put(8, 94), put(9, 96), put(10, 104), put(11, 106);
        put(0, 84), put(1, 98), put(2, 100);
        break;
    case 25:
        put(0, 84), put(1, 98), put(2, 100), put(3, 102), put(12, 86), put(13, 106), put(14, 104);
        break;
    case 26:
        put(0, 84), put(8, 94), put(9, 96);
        break;
    default:
        put(0, 84), put(1, 98), put(2, 100), put(3, 102);
    }
    return n;
}

// The occurrence of each record of the description among the records of its
// name (1 for the first), counted once for the outermost creation pass
// instead of once for every field.
struct Occurrences {
    // The record list that was counted, kept to recognise counts that belong to another window's
    // list.
    const std::uint8_t* list = nullptr;
    // Number of creation passes now running, one inside another.
    int depth = 0;
    std::vector<int> of; // by record number
};
Occurrences occurrences;

// The name of a record as its occurrences compare it (case ignored).
std::string name_key(const std::uint8_t* rec) {
    char name[32];
    UTIL_vCopieTexteBorne(name, sizeof name, text_at(rec, descchamp::Nom), 31);
    for (char* p = name; *p; ++p) *p = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(*p)));
    return name;
}

// Record numbers start at 1, hence the extra entry. Records named A, B, a get 1, 1, 2, since the
// key ignores case. A number without a record keeps the initial 1.
void count_occurrences() {
    const int n = record_count();
    occurrences.list = FEN_pListeChamps();
    occurrences.of.assign(static_cast<std::size_t>(n) + 1, 1);
    std::unordered_map<std::string, int> seen;
    for (int j = 1; j <= n; ++j)
        if (const std::uint8_t* rec = record_at(j)) occurrences.of[static_cast<std::size_t>(j)] = ++seen[name_key(rec)];
}

// Uses the counts only when they were made for the current record list and cover j; otherwise it
// counts the earlier records of the same name directly. The record passed must be record j.
int occurrence_of(int j, const std::uint8_t* rec) {
    if (occurrences.list == FEN_pListeChamps() && j >= 0 && static_cast<std::size_t>(j) < occurrences.of.size())
        return occurrences.of[static_cast<std::size_t>(j)];
    int occurrence = 1;
    for (int k = j - 1; k >= 1; --k) {
        const std::uint8_t* other = record_at(k);
        if (other && same_name(other, rec)) ++occurrence;
    }
    return occurrence;
}

// "NAME,occurrence" of the nearest earlier record whose field exists; the
// occurrence counts every earlier record of that name, created or not.
void previous_field(int i, char* out, std::size_t size) {
    out[0] = 0;
    for (int j = i - 1; j >= 1; --j) {
        const std::uint8_t* rec = record_at(j);
        if (!rec || !exists(rec)) continue;
        const int occurrence = occurrence_of(j, rec);
        char name[31];
        UTIL_vCopieTexteBorne(name, sizeof name, text_at(rec, descchamp::Nom), 30);
        char full[48];
        std::snprintf(full, sizeof full, "%s,%d", name, occurrence);
        UTIL_vCopieTexteBorne(out, size, full, sizeof full);
        return;
    }
}

// Expects cleared parameters, because many members are set only under a condition. It also changes
// the record itself: its name is cut to 30 characters and put in capitals in place.
void gather(PARAMCHAMP& p, int i, std::uint8_t* rec, const std::uint8_t* c, std::uint8_t* kind_object,
            std::uint16_t kind, std::uint16_t value_type) {
    auto* name = reinterpret_cast<char*>(rec + descchamp::Nom);
    name[30] = 0;
    for (char* q = name; *q; ++q) *q = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(*q)));
    UTIL_vCopieTexteBorne(p.name, sizeof p.name, name, 31);
    p.user_word = bytes::get_u16(c, desccommun::Mot4);
    // A text that starts with '<' is not passed on, and the member stays as it was cleared.
    if (c[desccommun::TexteUtilisateur] != '<')
        UTIL_vCopieTexteBorne(p.common_text, sizeof p.common_text, text_at(c, desccommun::TexteUtilisateur), 31);
    // The plane gives a first tab name, which a written reference then replaces. The reference
    // "TAB,2" is split into tab name "TAB" and pane name "2"; without a comma the pane name stays
    // empty.
    const std::int16_t plane = bytes::get_i16(c, desccommun::Plan);
    if (plane) FEN_vNomPlan(p.tab_name, plane);
    char reference[101];
    UTIL_vCopieTexteBorne(reference, sizeof reference, text_at(c, desccommun::Volet), 100);
    if (reference[0]) {
        char* comma = std::strchr(reference, ',');
        if (comma) *comma = 0;
        UTIL_vCopieTexteBorne(p.tab_name, sizeof p.tab_name, reference, sizeof reference);
        if (comma) UTIL_vCopieTexteBorne(p.pane_name, sizeof p.pane_name, comma + 1, sizeof reference);
    }
    UTIL_vCopieTexteBorne(p.order_link_1, sizeof p.order_link_1, text_at(c, desccommun::LienOrdre1), 31);
    UTIL_vCopieTexteBorne(p.order_link_2, sizeof p.order_link_2, text_at(c, desccommun::LienOrdre2), 31);
    p.word_52 = bytes::get_u16(c, desccommun::Mot52);
    const std::uint16_t binding = bytes::get_u16(c, desccommun::Liaison);
    // A binding text that starts with '#' leaves the mode as cleared, though its number is still
    // passed on below.
    if (binding) {
        if (FEN_pszTexteLangueCourante(FEN_dwStockTextes(), binding)[0] != '#') p.binding_mode = 2;
    } else if (rec[descchamp::MarqueColonne]) {
        p.binding_mode = 1;
    }
    p.words_48_0_50[0] = bytes::get_u16(c, desccommun::Mots48);
    p.words_48_0_50[1] = bytes::get_u16(c, desccommun::Libelle);
    p.words_48_0_50[2] = bytes::get_u16(c, desccommun::Mot50);
    p.binding_text = binding;
    for (int k = 0; k < 3; ++k) p.binding_words[k] = bytes::get_u16(c, desccommun::MotsLiaison + 2 * k);
    p.user_long = bytes::get_u32(c, desccommun::Long13);
    p.kind = kind;
    // The value type decides how the two bound texts are read, so it must be the final one, after
    // any currency or mask adjustment in create_one.
    if ((kind == kSaisieNumerique || kind == kMonetaire) && kind_object)
        FEN_vLitBornes(text_at(kind_object, kMinimum), text_at(kind_object, kMaximum), value_type, &p.minimum,
                       &p.maximum);
    Emplacement e[kNbMotsGeometrie];
    const int n = emplacements(kind, e);
    // Slots the kind does not have keep their cleared words. For kind 25, slot 12 takes its
    // geometry word from offset 86 and its process word from 24 bytes after the start of the
    // process words.
    for (int k = 0; k < n; ++k) {
        p.geometry[e[k].slot] = bytes::get_u16(c, e[k].offset);
        p.processes[e[k].slot] = bytes::get_u16(c, desccommun::Processus + 2 * e[k].slot);
    }
    previous_field(i, p.previous_field, sizeof p.previous_field);
}

void create_columns(std::uint8_t* table_kind);

// The drag-and-drop modes a common object asks for: 1 a source, 16 a target.
std::uint16_t CHAMP_nModeGlisser(const std::uint8_t* c) {
    return static_cast<std::uint16_t>((c[desccommun::SourceGlisser] ? kSource : 0) |
                                      (c[desccommun::CibleGlisser] ? kCible : 0));
}

// Drag and drop: edits and lists without images take the modes of their
// common object; a drop registration is set to them.
void FEN_vInitGlisser(CHAMPOBJET* f, std::uint16_t kind, const std::uint8_t* c, const std::uint8_t* kind_object) {
    f->dnd_mode = 0;
    const bool edit = (kind >= kSaisie && kind <= kTemps) || kind == kMonetaire;
    if (edit || (kind == kListe && kind_object && !kind_object[kListeImages])) f->dnd_mode = CHAMP_nModeGlisser(c);
    if (!f->drop_target) return;
    OLE_bSetCibleType(f->drop_target, 0);
    OLE_bSetSourceType(f->drop_target, 0);
    if (f->dnd_mode & kSource) OLE_bSetSourceType(f->drop_target, 1);
    if (f->dnd_mode & kCible) OLE_bSetCibleType(f->drop_target, 1);
}

// What a field made from its record takes besides its descriptor: drag and
// drop, its context menu, an OLE object's file, a VBX control.
void complete(CHAMPOBJET* f, std::uint8_t* rec, std::uint16_t kind, const std::uint8_t* c,
              const std::uint8_t* kind_object) {
    FEN_vInitGlisser(f, kind, c, kind_object);
    char caption[261];
    UTIL_vCopieTexteBorne(caption, sizeof caption, text_at(c, desccommun::MenuContextuel), sizeof caption - 1);
    // The menu needs a caption and the handle of the field's window; lacking either, the field has
    // no context menu.
    f->context_menu = caption[0] && f->window ? MENU_hGetSousMenu(caption, f->window->handle) : 0;
    if ((kind != kObjetOle && kind != kVbx) || !kind_object) return;
    char file[261];
    UTIL_vCopieTexteBorne(file, sizeof file, text_at(kind_object, kFichier), sizeof file - 1);
    // When the file is not found the field stays, but nothing is loaded into it.
    if (!FEN_bImageTrouvee(file)) return;
    const win::HWND h = CHAMP_hGetHwnd(f);
    if (kind == kObjetOle) {
        const std::uint8_t* window = FEN_pGetEnregistrementCourant();
        OLEX_bChargeObjet(h, window ? bytes::get_u32(window, descfen::ContexteOle) : 0, file, -1);
        return;
    }
    char name[129];
    UTIL_vCopieTexteBorne(name, sizeof name, text_at(kind_object, kNomControle), sizeof name - 1);
    const std::uint16_t initial = bytes::get_u16(kind_object, kTexteInitial);
    VBX_nCree(h, file, name, rec, 0, 0, f->width, f->height,
              initial ? FEN_pszTexteLangueCourante(FEN_dwStockTextes(), initial) : "", EXE_hGetInstance());
}

// A numeric column of 16-bit integers takes the value type its mask implies.
void refine_column(std::uint8_t* block) {
    if (bytes::get_u16(block, bloc_saisie::TypeValeur) != 3) return;
    char mask[64];
    if (block[bloc_saisie::OctetCode] == 0xFF) {
        const auto* own = static_cast<const char*>(win::arena::ptr_of(bytes::get_u32(block, bloc_saisie::Masque)));
        UTIL_vCopieTexteBorne(mask, sizeof mask, own ? own : "", sizeof mask - 1);
    } else {
        MASQUE_pszMasqueStandard(mask, sizeof mask, bytes::get_u16(block, bloc_saisie::CodeMasque), kSaisieNumerique);
    }
    if (const std::uint16_t type = MASQUE_nAnalyseMasqueNum(mask, 0))
        bytes::put_u16(block, bloc_saisie::TypeValeur, type);
}

// Leaves the record without a field when it has no common object or when the reader gives no type.
// The steps are ordered: the reader fills the block, the value type is adjusted there, and only
// then are the parameters gathered and the field created.
void create_one(int i, std::uint8_t* rec, win::BOOL no_refinement) {
    std::uint8_t* c = object(bytes::get_u16(rec, descchamp::Commun));
    if (!c) return;
    std::uint8_t* kind_object = object(bytes::get_u16(rec, descchamp::ObjetGenre));
    const std::uint16_t kind = bytes::get_u16(rec, descchamp::Genre);

    // One block serves every creation, so it is cleared before each use. A creation nested in the
    // call below fills it again, so do not read it after that call.
    static PARAMCHAMP p;
    p = PARAMCHAMP{};
    const std::uint16_t cursor = bytes::get_u16(c, desccommun::Curseur);
    // A cursor text starting with '#' names a standard cursor; any other text is taken as a cursor
    // file.
    if (cursor) {
        const char* text = FEN_pszTexteLangueCourante(FEN_dwStockTextes(), cursor);
        if (text[0] == '#')
            p.standard_cursor = FEN_nCurseurStandard(text);
        else
            UTIL_vCopieTexteBorne(p.cursor_file, sizeof p.cursor_file, text, sizeof p.cursor_file);
    }
    const std::uint16_t caption = bytes::get_u16(c, desccommun::LibelleCourt);
    if (caption) UTIL_vCopieTexteBorne(p.caption, sizeof p.caption, FEN_pszTexteLangueCourante(FEN_dwStockTextes(), caption), 80);

    // A column keeps the size read before its reader; other fields take the
    // record's size again, which the readers may have changed.
    const std::int16_t column_width = bytes::get_i16(rec, descchamp::Largeur), column_height = bytes::get_i16(rec, descchamp::Hauteur);
    const LECTURECHAMP read = FEN_LitChamp(rec, c, kind_object);
    if (!read.type) return;
    const bool column = rec[descchamp::CreeColonne] != 0;
    if (kind == kMonetaire)
        bytes::put_u16(read.block, bloc_saisie::TypeValeur, kTypeMonetaire);
    else if (kind == kSaisieNumerique && !no_refinement && column && column_height == kHauteurColonne)
        refine_column(read.block);
    const std::int16_t x = bytes::get_i16(rec, descchamp::X), y = bytes::get_i16(rec, descchamp::Y);
    const std::int16_t width = column ? column_width : bytes::get_i16(rec, descchamp::Largeur);
    const std::int16_t height = column ? column_height : bytes::get_i16(rec, descchamp::Hauteur);
    // Only a block of the entry size has a value type at this offset; for the others the type is
    // 0.
    const std::uint16_t value_type =
        read.size == bloc_saisie::Taille ? bytes::get_u16(read.block, bloc_saisie::TypeValeur) : 0;
    gather(p, i, rec, c, kind_object, kind, value_type);

    const CreateurChamp create = creator ? creator : CHAMP_pCree;
    CHAMPOBJET* field = create(nullptr, x, y, width, height, read.type, read.block, nullptr, &p);
    // The dispatcher may have run other creations: find the record again.
    rec = record_at(i);
    if (!rec) return;
    // A null field stores slot 0, which keeps the record open for another attempt.
    bytes::put_u32(rec, descchamp::Champ, field ? win::arena::slot_of(field) : 0);
    if (field) FEN_vNoteChampCree();
    if (field) {
        bytes::put_u32(rec, descchamp::Hwnd, static_cast<std::uint32_t>(CHAMP_hGetHwnd(field)));
        complete(field, rec, kind, c, kind_object);
    }
    // Writes back the geometry used for the creation, even if it failed. For a column this puts
    // back the size it had before the reader ran.
    bytes::put_u16(rec, descchamp::X, static_cast<std::uint16_t>(x));
    bytes::put_u16(rec, descchamp::Y, static_cast<std::uint16_t>(y));
    bytes::put_u16(rec, descchamp::Largeur, static_cast<std::uint16_t>(width));
    bytes::put_u16(rec, descchamp::Hauteur, static_cast<std::uint16_t>(height));
    // The columns come after the table's own slot and geometry are stored, since their creation
    // runs further passes over the same records.
    if (kind == kTableau && kind_object) create_columns(kind_object);
}

// The columns of a table, in the order of its column list, each created once
// from the first column record of that name still without a field; then the
// table is completed.
void create_columns(std::uint8_t* table_kind) {
    FEN_vSetOptionColonnes(table_kind[kOptionColonnes] != 0);
    const char* list = FEN_pszTexteLangueCourante(FEN_dwStockTextes(), bytes::get_u16(table_kind, kListeColonnes));
    char names[10001];
    // The list is copied because strtok writes into the text it splits. strtok also keeps its
    // position between calls, so code run from this loop must not call strtok itself.
    UTIL_vCopieTexteBorne(names, sizeof names, list, sizeof names);
    for (char* name = std::strtok(names, ";,\t\r\n"); name; name = std::strtok(nullptr, ";,\t\r\n")) {
        for (int j = 1; j <= record_count(); ++j) {
            std::uint8_t* rec = record_at(j);
            // Skipping records that have a field lets a name listed twice, such as "QTY;QTY", take
            // the first and then the second column record of that name.
            if (!rec || !rec[descchamp::MarqueColonne] || exists(rec)) continue;
            char own[32];
            UTIL_vCopieTexteBorne(own, sizeof own, text_at(rec, descchamp::Nom), 31);
            if (win::lstrcmpiA(own, name) != 0) continue;
            // The pass below skips records that carry the column mark, so the mark is removed for
            // the creation and put back afterwards. The other flag stays set and tells create_one
            // to keep the column's size.
            rec[descchamp::MarqueColonne] = 0;
            rec[descchamp::CreeColonne] = 1;
            if (std::uint8_t* c = object(bytes::get_u16(rec, descchamp::Commun)))
                bytes::put_u16(c, desccommun::Colonne, 1);
            bytes::put_u16(rec, descchamp::Hauteur, bytes::get_u16(rec, descchamp::Genre) == kCombo ? 80 : 40);
            // With plane deferral on, the pass would skip a column that is not on the current
            // plane. It is turned off for this one record, then given its former value.
            const std::uint16_t deferred = FEN_nPlansDifferes();
            FEN_vSetPlansDifferes(0);
            FEN_bCreeChamps(j, j, win::FALSE);
            FEN_vSetPlansDifferes(deferred);
            // The record is looked up again, as the creation may have run others.
            if ((rec = record_at(j))) rec[descchamp::MarqueColonne] = 1;
            break;
        }
    }
    // The option is used up here: creating this table again from the same description would start
    // with it off.
    table_kind[kOptionColonnes] = 0;
    FEN_vSetOptionColonnes(false);
    const CreateurChamp create = creator ? creator : CHAMP_pCree;
    // This call carries no geometry, block or parameters; its type alone asks for the completion
    // and its answer is the table, whose caption is set only if it is not null.
    CHAMPOBJET* table = create(nullptr, 0, 0, 0, 0, kTypeFinTable, nullptr, nullptr, nullptr);
    if (const std::uint16_t caption = bytes::get_u16(table_kind, kLibelleTable); table && caption)
        CHAMP_bSetLibelleTable(table, FEN_pszTexteLangueCourante(FEN_dwStockTextes(), caption));
}

} // namespace

// Null brings back CHAMP_pCree.
void FEN_vSetCreateurChamp(CreateurChamp create) {
    creator = create;
}

// A pane reference takes precedence over the plane: "TAB,2" matches only while the tab's current
// pane reads 2. Without a reference, plane 0 belongs to every plane, and any other plane needs a
// current window showing it.
win::BOOL FEN_bChampPlanCourant(const std::uint8_t* common) {
    char reference[101];
    UTIL_vCopieTexteBorne(reference, sizeof reference, text_at(common, desccommun::Volet), 100);
    if (reference[0]) return win::lstrcmpiA(reference, FEN_pszVoletCourant(reference)) == 0;
    const std::int16_t plane = bytes::get_i16(common, desccommun::Plan);
    const std::uint8_t* window = FEN_pGetEnregistrementCourant();
    return plane == 0 || (window && plane == window[descfen::PlanCourant]);
}

// Gives "TAB,pane" for the first tab record of that name, or the name alone when there is none.
// The result is a static buffer that the next call overwrites. Its size covers 100 characters of
// name, the comma, 11 of pane and the final zero: 113 bytes.
const char* FEN_pszVoletCourant(const char* reference) {
    static char out[101 + 12];
    UTIL_vCopieTexteBorne(out, 101, reference, 100);
    if (char* comma = std::strchr(out, ',')) *comma = 0;
    for (int i = 1; i <= record_count(); ++i) {
        const std::uint8_t* rec = record_at(i);
        if (!rec || bytes::get_u16(rec, descchamp::Genre) != kOnglet) continue;
        char name[32];
        UTIL_vCopieTexteBorne(name, sizeof name, text_at(rec, descchamp::Nom), 31);
        if (win::lstrcmpiA(name, out) != 0) continue;
        if (const std::uint8_t* k = object(bytes::get_u16(rec, descchamp::ObjetGenre))) {
            std::strcat(out, ",");
            UTIL_vCopieTexteBorne(out + std::strlen(out), 12, text_at(k, kPaneCourant), 11);
        }
        break;
    }
    return out;
}

// False means only that there is no current window or that its creation flag is off. True does not
// say that every field was created.
win::BOOL FEN_bCreeChamps(int first, int last, win::BOOL no_refinement) {
    const std::uint8_t* window = FEN_pGetEnregistrementCourant();
    if (!window || !window[kCreeChamps]) return win::FALSE;
    // The occurrences hold for this pass and the passes it runs (a table's
    // columns): the records do not change meanwhile.
    struct Pass {
        Pass() {
            if (occurrences.depth++ == 0) count_occurrences();
        }
        // Only the outermost pass drops the counts. A column's nested pass ends at depth 1 and
        // leaves them for the rest of the table and window.
        ~Pass() {
            if (--occurrences.depth == 0) occurrences = Occurrences{};
        }
    } pass_scope;
    // A range is walked twice: in records 1 to 3 with a tab at 3, the tab is created first, then 1
    // and 2. A single record needs one walk, which accepts a tab too.
    const int passes = first == last ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        const bool tabs_only = passes == 2 && pass == 0;
        for (int i = first; i <= last; ++i) {
            std::uint8_t* rec = record_at(i);
            if (!rec || exists(rec)) continue;
            const bool tab = bytes::get_u16(rec, descchamp::Genre) == kOnglet;
            // The second walk leaves marked columns alone, as their table creates them in the
            // order of its column list.
            if (tabs_only ? !tab : (passes == 2 && tab) || rec[descchamp::MarqueColonne]) continue;
            const std::uint8_t* c = object(bytes::get_u16(rec, descchamp::Commun));
            // Records passed over here have no field yet, so a later call can create them when
            // their plane or pane is current.
            if (FEN_nPlansDifferes() && c && !FEN_bChampPlanCourant(c)) continue;
            create_one(i, rec, no_refinement);
        }
    }
    return win::TRUE;
}

// The answer is the number of records in the description, whether or not their fields were
// created.
int FEN_nCreeChampsDescription() {
    const int n = record_count();
    if (n > 0) FEN_bCreeChamps(1, n, win::FALSE);
    return n;
}

} // namespace qx
