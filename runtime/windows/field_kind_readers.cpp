/*
 * Turns a field's description record, with its common and kind objects, into the descriptor block
 * from which the field is created. FEN_LitChamp picks a creator type and a work area, clears the
 * area, hands everything to the reader of that kind and writes the resulting rectangle back into
 * the record. Readers generally let a library entry looked up by name fill the block and then
 * adjust it, so the order of their writes matters. Blocks are shared by family, as are the style
 * slots and the last tab's items text, so a result must be used before the next field of its
 * family is read.
 */
#include "windows/field_kind_readers.h"

#include "drawing/field_descriptions.h"
#include "drawing/images.h"
#include "foundation/memory.h"
#include "foundation/text_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/field_creation.h"
#include "fields/pending.h"
#include "lists/tab_descriptor.h"
#include "lists/table_descriptor.h"
#include "windows/field_readers.h"
#include "windows/runtime_modules.h"
#include "windows/window_loading.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

using namespace qxw_entry;

// Set in a state byte when the common object's Actif byte is 0.
constexpr std::uint8_t kBitGrise = 0x20;
// Size of the zeroed kind object used when a field has none. It must exceed 402, the highest
// offset the readers look at.
constexpr std::size_t kTailleObjetGenre = 410;

// The work areas of the readers (runtime_modules.h), by family.
enum Zone : int { ZSaisie = 0, ZOptions = 1, ZBouton = 2, ZLibelle = 3, ZListe = 4, ZImage = 5, ZSpin = 6,
                  ZCombo = 7, ZAscenseur = 8, ZTable = 11, ZOnglet = 14, ZActiveX = 15, ZPotar = 16,
                  ZOmbre = 17 };

// Shared by the edit and combo readers, which turn it into option bit 0x80; it stays as set until
// changed or until the readers are released.
bool column_option = false;
// The last tab's items text, which the tab block points at.
char* tab_items = nullptr;

// Null when the library lacks the entry, so callers test the answer before calling. Nothing checks
// that F matches the entry's real signature.
template <class F> F aspect(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

std::uint16_t w(const std::uint8_t* o, std::size_t at) {
    return bytes::get_u16(o, at);
}
void put(std::uint8_t* o, std::size_t at, std::uint16_t v) {
    bytes::put_u16(o, at, v);
}

// What every reader is given.
struct Lecture {
    // Written as well as read: the image reader adjusts size pairs in it, and the rectangle is
    // stored back at the end.
    std::uint8_t* record;
    const std::uint8_t* common;
    // Points at a zeroed object when the field has no kind object, so readers index it without a
    // test; has_kind tells the two cases apart.
    std::uint8_t* kind;
    bool has_kind;
    // x, y, width and height, in the record's order. A reader or an aspect entry may change them.
    std::int16_t rect[4];
    std::string caption;
    std::uint8_t* block;

    // Readers that pass false leave the greyed bit as the common object has it, even for an
    // inactive field.
    std::uint8_t state(bool greyed) const {
        std::uint8_t s = common[desccommun::Etat];
        if (greyed && !common[desccommun::Actif]) s |= kBitGrise;
        return s;
    }
    std::uint16_t shortcut(const char* text1, const char* text2 = nullptr) const {
        return FEN_nRaccourci(w(common, desccommun::Raccourci), text1, text2);
    }
    // The table number is for creating the style and the slot says where it is kept. The pointer
    // is shared: the next style loaded into that slot replaces its content.
    void* style(std::int32_t table, int slot) const {
        return FEN_pStyleChamp(FEN_dwStockTextes(), w(common, desccommun::Style), table, slot);
    }
    const char* text() const { return caption.c_str(); }
};

void lit_libelle(Lecture& r) {
    // Without a kind object the flags start at 8; a kind object whose word is 0 gives 0, which is
    // why has_kind is tested.
    std::uint16_t flags = r.has_kind ? w(r.kind, 0) : 8;
    if (r.kind[2]) flags |= 0x100;
    if (auto f = aspect<AspectLibelle>("QXQXW_CASP_InitAspectLibelle"))
        f(nullptr, r.text(), r.rect, flags, r.kind[2], r.block, r.style(0, 0));
    r.block[57] = r.state(false);
    // Adds to what the aspect entry left in word 58: 1 outside a table column, and 2 more below
    // when byte 4 is set, so 0 can become 3.
    if (!w(r.common, desccommun::Colonne)) put(r.block, 58, static_cast<std::uint16_t>(w(r.block, 58) + 1));
    if (r.kind[4]) {
        put(r.block, 58, static_cast<std::uint16_t>(w(r.block, 58) + 2));
        r.block[60] = 7;
        r.block[61] = 16;
    }
}

// Radio buttons (mode 2) and check boxes (mode 3).
void lit_options(Lecture& r, std::uint16_t mode) {
    put(r.kind, 10, mode);
    // A column count of 0 is stored as 1 before the aspect entry receives it.
    if (!w(r.kind, 8)) put(r.kind, 8, 1);
    const std::uint32_t store = FEN_dwStockTextes();
    std::string items = FEN_pszTexteLangueCourante(store, w(r.kind, 0));
    // Items missing in the current language fall back on the first text there is.
    if (items.empty()) items = FEN_pszPremierTexte(store, w(r.kind, 0));
    // The entry answers a text number, kept in word 2; the items are then read again through it,
    // so this must come before the next line.
    if (auto dyn = aspect<DynStr>("QXQXW_hDllDynStr")) put(r.kind, 2, dyn(store, w(r.kind, 2), items.c_str()));
    items = FEN_pszTexteLangueCourante(store, w(r.kind, 2));
    // Both are passed by address and written back to the kind object after the call, so values the
    // entry changes are kept.
    std::uint16_t value = w(r.kind, 12), columns = w(r.kind, 8);
    const bool radio = mode == 2;
    void* style = radio ? r.style(2, 9) : r.style(3, 10);
    if (auto f = aspect<AspectOptions>(radio ? "QXQXW_CASP_InitAspectSelect" : "QXQXW_CASP_InitAspectInter"))
        f(nullptr, r.text(), r.rect, &value, w(r.kind, 6), items.c_str(), &columns, r.block, style);
    put(r.kind, 12, value);
    put(r.kind, 8, columns);
    r.block[150] = radio ? 0 : 1;
    r.block[155] = r.state(true);
    put(r.block, 174, r.shortcut(r.text(), items.c_str()));
}

constexpr win::COLORREF kMagenta = 0xFF00FF;
constexpr std::size_t kNomImage = 141;

// A picture button: its picture of n states (n = 1: one picture drawn as
// it is; otherwise n cells side by side, the button taking a cell's size).
void lit_bouton_image(Lecture& r, std::int16_t n) {
    char name[261];
    UTIL_vCopieTexteBorne(name, sizeof name, reinterpret_cast<const char*>(r.kind + 20), 260);
    const bool found = FEN_bImageTrouvee(name);
    IMAGEDESC image{};
    IMAGE_vInit(&image, found ? name : nullptr, -1, -1);
    // The sign of n chooses how the block is filled and its size gives the number of cells: 4 and
    // -4 both make one row of four.
    const auto states = static_cast<std::uint16_t>(n < 0 ? -n : n);
    const bool cells = n != 1;
    if (cells) {
        put(image.b, imagedesc::Un5, states);
        put(image.b, imagedesc::Lignes, 1);
        put(image.b, imagedesc::Colonnes, states);
        put(image.b, imagedesc::Un11, states);
        put(image.b, imagedesc::Mode, 0);
    } else {
        put(image.b, imagedesc::Mode, 2);
    }
    if (r.kind[281]) IMAGE_vSetCouleurTransparente(&image, kMagenta);
    const bool loaded = IMAGE_bCharge(&image, -1, win::FALSE, -1) != win::FALSE;
    put(r.block, 89, 1);
    // The cell size is read after the load. FEN_LitChamp later copies the rectangle into the
    // record, so the button takes the size of one cell.
    if (found && cells) {
        r.rect[2] = bytes::get_i16(image.b, imagedesc::LargeurCellule);
        r.rect[3] = bytes::get_i16(image.b, imagedesc::HauteurCellule);
    }
    // Only a found picture with n above 1 skips the aspect entry and starts from
    // CHAMP_vInitDescBouton, with word 89 set afterwards. With n = -4 the word is 4 before the
    // entry runs; with n = 1 or no picture it is 1.
    if (found && cells && n > 1) {
        CHAMP_vInitDescBouton(r.block);
        r.block[95] = r.block[96] = 0;
        put(r.block, 89, 4);
    } else {
        if (found && cells) put(r.block, 89, 4);
        if (auto f = aspect<AspectBtnGra>("QXQXW_CASP_InitAspectBtnGra"))
            f(nullptr, r.text(), r.rect, n, r.block, r.style(6, 7));
    }
    // The descriptor is copied byte for byte, so the block takes over what the load obtained and
    // it must not be released here. A failed load is released at once.
    if (loaded)
        std::memcpy(r.block + 97, image.b, sizeof image.b);
    else
        IMAGE_vLibere(&image);
    r.block[62] = 0;
    if (cells) r.block[29] = 0;
}

void lit_bouton(Lecture& r) {
    // A state count of 0 becomes 1, a single picture drawn as it is.
    if (!w(r.kind, 14)) put(r.kind, 14, 1);
    // Value 7 in word 2 selects the text button; the others go through the picture reader, which
    // uses another style slot.
    if (w(r.kind, 2) == 7) {
        if (auto f = aspect<AspectBtnTxt>("QXQXW_CASP_InitAspectBtnTxt"))
            f(nullptr, r.text(), r.rect, r.block, r.style(7, 6));
        put(r.block, 89, 0);
    } else {
        lit_bouton_image(r, bytes::get_i16(r.kind, 14));
    }
    put(r.block, 83, r.kind[6]);
    r.block[87] = r.state(true);
    put(r.block, 93, r.shortcut(r.text()));
}

void lit_liste(Lecture& r) {
    if (auto f = aspect<AspectListe>("QXQXW_CASP_InitAspectListe"))
        f(nullptr, r.text(), r.rect, w(r.kind, 6), w(r.kind, 8), r.block, r.style(12, 2));
    r.block[83] = r.state(true);
    std::uint16_t options = 0;
    if (r.kind[13]) options |= 0x08;
    if (r.kind[30]) options |= 0x40;
    // Byte 10 gives one of two bits: 0x02 when word 8 is above 1, otherwise 0x01.
    if (r.kind[10]) options |= w(r.kind, 8) > 1 ? 0x02 : 0x01;
    // Both values are normalised to 1 after the test. Byte 22 then stays set, so reading the same
    // kind object again still yields bit 0x04.
    if (w(r.kind, 16) != 1 || r.kind[22]) {
        options |= 0x04;
        put(r.kind, 16, 1);
        r.kind[22] = 1;
    }
    put(r.block, 84, options);
    if (r.kind[25]) {
        put(r.block, 100, 1);
        put(r.block, 88, w(r.kind, 23));
    }
    put(r.block, 98, r.shortcut(r.text()));
    put(r.block, 96, w(r.kind, 20));
}

void lit_arbre(Lecture& r) {
    // A tree uses the list's aspect entry, work area and style slot, but asks for style table 25
    // and keeps just one option bit.
    if (auto f = aspect<AspectListe>("QXQXW_CASP_InitAspectListe"))
        f(nullptr, r.text(), r.rect, w(r.kind, 6), w(r.kind, 8), r.block, r.style(25, 2));
    r.block[83] = r.state(true);
    put(r.block, 84, r.kind[30] ? 0x40 : 0);
    put(r.block, 98, r.shortcut(r.text()));
    put(r.block, 96, w(r.kind, 20));
}

void lit_combo(Lecture& r) {
    put(r.block, 98, r.kind[25] ? 1 : 0);
    put(r.block, 92, r.kind[25] ? w(r.kind, 23) : 0);
    // These words are in the block before the aspect entry gets it; word 84 is rebuilt in full
    // further down.
    put(r.block, 84, r.kind[3] ? 0 : 1);
    std::uint16_t option = w(r.kind, 6);
    if (auto f = aspect<AspectCombo>("QXQXW_CASP_InitAspectCombo"))
        f(nullptr, r.text(), r.rect, &option, r.block, r.style(13, 4));
    put(r.kind, 6, option);
    r.block[83] = r.state(true);
    struct Bit {
        std::size_t at;
        std::uint16_t bit;
    };
    // Each pair is a byte offset in the kind object and the option bit it turns on. With byte 3
    // set, bytes 10 and 31 give 0x0030.
    static constexpr Bit kBits[] = {{10, 0x0010}, {19, 0x0002}, {13, 0x0004}, {18, 0x0008}, {30, 0x4000},
                                    {28, 0x0400}, {0, 0x1000},  {31, 0x0020}};
    std::uint16_t options = r.kind[3] ? 0 : 0x0001;
    for (const Bit& b : kBits)
        if (r.kind[b.at]) options |= b.bit;
    if (w(r.kind, 26) == 2) options |= 0x0200;
    if (w(r.kind, 26) == 3) options |= 0x0100;
    if (column_option) options |= 0x0080;
    put(r.block, 84, options);
    if (r.kind[29]) put(r.block, 86, 19);
    put(r.block, 96, r.shortcut(r.text()));
    put(r.block, 94, w(r.kind, 20));
}

void lit_ascenseur(Lecture& r) {
    if (auto f = aspect<AspectBarDef>("QXQXW_CASP_InitAspectBarDef")) f(nullptr, r.rect, r.block, r.style(16, 5));
    // Byte 2 plus 2 when byte 13 is set: 1 with byte 13 gives 3.
    put(r.block, 11, static_cast<std::uint16_t>(r.kind[2] + (r.kind[13] ? 2 : 0)));
    r.block[10] = r.state(true);
    put(r.block, 13, w(r.kind, 7));
    put(r.block, 15, w(r.kind, 9));
    put(r.block, 17, w(r.kind, 7));
    put(r.block, 19, 1);
    put(r.block, 21, w(r.kind, 11));
    put(r.block, 23, r.shortcut(nullptr));
}

void lit_table(Lecture& r) {
    if (auto f = aspect<AspectTable>("QXQXW_CASP_InitAspectTable"))
        f(nullptr, r.text(), &r.rect[3], &r.rect[2], r.block, r.style(19, 3));
    // Copied back from the block, so it has to follow the aspect call.
    r.kind[3] = r.block[desctable::SansOptionColonnes] ? 0 : 1;
    r.block[desctable::Etat] = r.state(false);
    // Starts from the options the entry left. With none, a 2 in word 4 and byte 6 set, the result
    // is 0x190.
    std::uint16_t flags = w(r.block, desctable::Options) | 0x100;
    switch (w(r.kind, 4)) {
    case 3: flags |= 0x4000; break;
    case 2: flags |= 0x10; break;
    case 1: flags |= 0x40; break;
    default: break;
    }
    if (r.kind[6]) flags |= 0x80;
    if (r.kind[215]) flags |= 0x800;
    if (r.kind[13]) flags |= 0x8000;
    if (r.kind[15]) flags |= 0x200;
    put(r.block, desctable::Options, flags);
    put(r.block, desctable::FormatTitres, w(r.kind, 7));
}

void lit_onglet(Lecture& r) {
    // The descriptor gets its defaults first; the entries that follow and the words added
    // afterwards build on them.
    ONGLET_InitDescripteur(r.block);
    if (auto f = aspect<MiseAJourOnglet>("QXQXW_GEON_vMiseAJourOnglet"))
        f(FEN_dwStockChamps(), w(r.record, descchamp::ObjetGenre), FEN_dwStockTextes(),
          FEN_pGetEnregistrementCourant(), 0);
    if (auto f = aspect<AspectOnglet>("QXQXW_CASP_InitAspectOnglet")) f(nullptr, r.rect, r.block);
    std::uint16_t word = w(r.block, desconglet::Style) | w(r.kind, 302);
    if (w(r.kind, 300)) {
        word |= 0x20;
        put(r.block, desconglet::ItemsParRangee, w(r.kind, 300));
    }
    if (r.kind[282]) word |= 8;
    put(r.block, desconglet::Style, word);
    // The previous tab's text is released here, so its block must no longer be in use when another
    // tab is read.
    MEM_Libere(tab_items);
    tab_items = nullptr;
    if (auto f = aspect<RecupDescOng>("QXQXW_GEON_pszRecupDescOng")) {
        const char* items = f(FEN_dwStockTextes(), w(r.kind, 0), FEN_pGetEnregistrementCourant());
        const std::size_t n = items ? std::strlen(items) : 0;
        // One extra zeroed byte supplies the terminator. Null items become an empty text; a failed
        // allocation leaves slot 0 in the block.
        if ((tab_items = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(n + 1), gmem::FixedZero))))
            std::memcpy(tab_items, items ? items : "", n);
    }
    bytes::put_u32(r.block, desconglet::Items, tab_items ? win::arena::slot_of(tab_items) : 0);
    r.block[desconglet::Etat] = r.state(true);
}

void lit_activex(Lecture& r) {
    char* name = reinterpret_cast<char*>(r.block);
    UTIL_vCopieTexteBorne(name, 261, reinterpret_cast<const char*>(r.kind + 141), 260);
    // Only the part before the first TAB is kept as the name.
    if (char* tab = std::strchr(name, '\t')) *tab = 0;
    r.block[261] = 0;
    r.block[462] = r.state(false);
}

// The three range words of spins and sliders, sign-extended.
void put_range(Lecture& r) {
    // Words 7, 9 and 11 go to offsets 4, 8 and 12 as 32-bit values; the sign is carried over, so
    // 0xFFFB (-5) becomes 0xFFFFFFFB.
    for (int i = 0; i < 3; ++i)
        bytes::put_u32(r.block, 4 + 4 * static_cast<std::size_t>(i),
                       static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes::get_i16(r.kind, 7 + 2 * static_cast<std::size_t>(i)))));
}

void lit_spin(Lecture& r) {
    put(r.block, 0, r.kind[2]);
    put(r.block, 2, r.shortcut(nullptr));
    put_range(r);
    bytes::put_u32(r.block, 16, bytes::get_u32(r.kind, 14));
    bytes::put_u32(r.block, 20, bytes::get_u32(r.kind, 18));
    // The name comes from the common object and is cut at 30 characters, which with the terminator
    // fills offsets 24 to 54, just before the byte set next.
    UTIL_vCopieTexteBorne(reinterpret_cast<char*>(r.block + 24), 31,
                          reinterpret_cast<const char*>(r.common + desccommun::LienOrdre2), 30);
    r.block[55] = r.kind[22];
    r.block[56] = r.state(true);
    r.block[57] = 0xFF;
}

// A picture name copied when the library finds the picture.
void put_picture(std::uint8_t* at, const char* name) {
    // A picture that is not found leaves the area as it was.
    if (FEN_bImageTrouvee(name)) UTIL_vCopieTexteBorne(reinterpret_cast<char*>(at), 260, name, 259);
}

void lit_potar(Lecture& r) {
    put(r.block, 0, r.kind[2]);
    put(r.block, 2, r.shortcut(nullptr));
    put_range(r);
    r.block[16] = r.state(false);
    r.block[17] = 0xFF;
    put(r.block, 18, r.kind[22]);
    // The pictures text: the first picture, a TAB, the second.
    const std::string pictures = FEN_pszTexteLangueCourante(FEN_dwStockTextes(), w(r.kind, 5));
    // Without a TAB the whole text is the first picture. "a.bmp", a TAB and "b.bmp" put a.bmp at
    // 280 and b.bmp at 20.
    const std::size_t tab = pictures.find('\t');
    put_picture(r.block + 280, pictures.substr(0, tab).c_str());
    if (tab != std::string::npos) put_picture(r.block + 20, pictures.substr(tab + 1).c_str());
    for (int i = 0; i < 4; ++i) put(r.block, 540 + 2 * static_cast<std::size_t>(i), w(r.kind, 14 + 2 * static_cast<std::size_t>(i)));
    r.block[548] = 16;
}

void lit_ombre(Lecture& r) {
    const char* picture = reinterpret_cast<const char*>(r.kind + 1);
    if (auto f = aspect<AspectFlou>("QXQXW_CASP_InitAspectFlou"))
        f(nullptr, picture[0] ? nullptr : r.text(), r.block, r.style(28, 11));
    r.block[284] = r.state(false);
    put(r.block, 0, r.kind[262] ? 1 : 0);
    put(r.block, 269, w(r.kind, 263));
    put(r.block, 271, w(r.kind, 265));
    if (picture[0]) put_picture(r.block + 6, picture);
}

// An image descriptor set from a picture kind object and loaded; the load's
// answer is ANDed into `success`.
void image_from_description(IMAGEDESC* image, const std::uint8_t* kind, bool* success) {
    // The cell count is rows times columns, 2 by 3 giving 6. The load is attempted even when
    // success is already false, because it stands first in the final test.
    put(image->b, imagedesc::Mode, w(kind, 0));
    put(image->b, imagedesc::Lignes, w(kind, 10));
    put(image->b, imagedesc::Colonnes, w(kind, 8));
    put(image->b, imagedesc::Un5, static_cast<std::uint16_t>(w(kind, 10) * w(kind, 8)));
    put(image->b, imagedesc::Un11, 1);
    put(image->b, imagedesc::Animation, w(kind, 6));
    put(image->b, imagedesc::Delai, w(kind, 4));
    if (kind[402]) IMAGE_vSetCouleurTransparente(image, kMagenta);
    *success = IMAGE_bCharge(image, -1, win::FALSE, -1) != win::FALSE && *success;
}

// Images, picture buttons of type 13, OLE objects and VBX controls. An image
// shown at its natural size makes the record's size pairs follow it.
void lit_image(Lecture& r) {
    // A row count of 0 becomes 1; otherwise the cell count computed later would be 0.
    if (!w(r.kind, 10)) put(r.kind, 10, 1);
    char name[261];
    UTIL_vCopieTexteBorne(name, sizeof name, reinterpret_cast<const char*>(r.kind + kNomImage), 260);
    const bool found = FEN_bImageTrouvee(name);
    int kind = -1;
    if (found) {
        char probe[261];
        // The type is looked up on a copy, so name stays intact for the steps below.
        std::memcpy(probe, name, sizeof probe);
        kind = IMAGE_nTypeImage(probe, -1, -1);
    }
    IMAGEDESC image{};
    bool success = true;
    if (found && kind >= 0 && name[0]) {
        IMAGE_vInit(&image, name, -1, -1);
        image_from_description(&image, r.kind, &success);
        // With a cell 64 wide and 50 in word 86, dw is 14: the rectangle and the three width words
        // each grow by 14. Word 86 then equals the cell width, so another reading of the record
        // adds nothing.
        if (w(image.b, imagedesc::Mode) == 0) {
            const int dw = bytes::get_i16(image.b, imagedesc::LargeurCellule) - bytes::get_i16(r.record, 86);
            const int dh = bytes::get_i16(image.b, imagedesc::HauteurCellule) - bytes::get_i16(r.record, 88);
            r.rect[2] = static_cast<std::int16_t>(r.rect[2] + dw);
            r.rect[3] = static_cast<std::int16_t>(r.rect[3] + dh);
            for (std::size_t at : {78, 86, 94})
                put(r.record, at, static_cast<std::uint16_t>(bytes::get_i16(r.record, at) + dw));
            for (std::size_t at : {80, 88, 96})
                put(r.record, at, static_cast<std::uint16_t>(bytes::get_i16(r.record, at) + dh));
        }
    } else {
        // No usable picture, yet the description is still applied and a load attempted on a
        // descriptor set up without a name.
        IMAGE_vInit(&image, nullptr, -1, -1);
        image_from_description(&image, r.kind, &success);
        // A picture of a kind the picture layer does not know keeps its name.
        if (found) UTIL_vCopieTexteBorne(reinterpret_cast<char*>(image.b + imagedesc::Nom), imagedesc::TailleNom, name, 260);
    }
    if (auto f = aspect<AspectImage>("QXQXW_CASP_InitAspectImage")) f(nullptr, r.rect, r.block, r.style(15, 8));
    // Copied after the aspect call so the entry cannot overwrite it. As with buttons, the block
    // takes over the loaded image, and a failed one is released.
    if (success)
        std::memcpy(r.block + 101, image.b, sizeof image.b);
    else
        IMAGE_vLibere(&image);
    r.block[99] = r.state(false);
}

// The creator type, 0 for a kind that has no reader, and the work area its block lives in.
struct Famille {
    std::int16_t type;
    int zone;
};

// Several kinds can share a work area: kinds 12 and 25 both use the list's, and reading one
// overwrites the block of the other.
Famille famille(std::uint16_t kind) {
    switch (kind) {
    case 0: return {2, ZLibelle};
    case 2: return {4, ZOptions};
    case 3: return {5, ZOptions};
    case 6:
    case 7: return {8, ZBouton};
    case 8:
    case 9:
    case 10:
    case 11:
    case 20: return {3, ZSaisie};
    case 12: return {10, ZListe};
    case 13: return {11, ZCombo};
    case 15: return {15, ZImage};
    case 16: return {9, ZAscenseur};
    case 18:
    case 21:
    case 22: return {13, ZImage};
    case 19: return {20, ZTable};
    case 23: return {23, ZOnglet};
    case 24: return {24, ZActiveX};
    case 25: return {28, ZListe};
    case 26: return {29, ZSpin};
    case 27: return {30, ZPotar};
    case 28: return {31, ZOmbre};
    default: return {0, 0}; // 1, 4, 5, 14, 17 and unknown kinds
    }
}

} // namespace

void FEN_vLibereLecteurs() {
    // A tab block read earlier still holds the slot of this text, so it must not be used after
    // this call.
    MEM_Libere(tab_items);
    tab_items = nullptr;
    column_option = false;
}

void FEN_vSetOptionColonnes(bool on) {
    column_option = on;
}
bool FEN_bOptionColonnes() {
    return column_option;
}

bool FEN_bImageTrouvee(const char* name) {
    auto search = aspect<RechercheImg>("QXQXW_FEN_vRechercheImg");
    // A missing entry, a null name and an empty name all count as not found.
    if (!search || !name || !*name) return false;
    BOOL found = 0;
    search(0, name, &found, FEN_pGetEnregistrementCourant(), FEN_HandlesDescription().library);
    return found != 0;
}

void* FEN_pStyleChamp(std::uint32_t store, std::uint16_t number, std::int32_t table, int slot) {
    void** slots = EXE_pTableStyles();
    // Style number 0 means the field has no style; a slot outside the table is refused as well.
    if (!number || slot < 0 || slot >= kNbStyles) return nullptr;
    auto create = aspect<CreeStyle>("QXQXW_STY_pCreeStyle");
    auto init = aspect<TableauInit>("QXQXW_STY_pTableauInit");
    auto load = aspect<ChargeStyle>("QXQXW_STY_bChargeStyle");
    if (!create || !init || !load) return nullptr;
    // Created on first use and then reused, so the table number counts only for the call that
    // creates the slot.
    if (!slots[slot]) slots[slot] = create("", 0, init(nullptr, table));
    const void* style = FEN_pObjetDescription(store, number);
    // A style that cannot be loaded is none: the slot still holds the
    // previous field's style.
    if (!slots[slot] || !style || !load(slots[slot], style)) return nullptr;
    return slots[slot];
}

LECTURECHAMP FEN_LitChamp(std::uint8_t* record, const std::uint8_t* common, std::uint8_t* kind_object) {
    const std::uint16_t kind = w(record, descchamp::Genre);
    const Famille f = famille(kind);
    // Stops before any work area is touched; callers recognise the result by type 0 and a null
    // block.
    if (!f.type || !common) return {0, nullptr, 0};
    std::uint8_t* block = EXE_pZoneTravail(f.zone);
    if (!block) return {0, nullptr, 0};
    const std::size_t size = EXE_nTailleZoneTravail(f.zone);
    // Nothing of the previous field of the family stays in the block.
    std::memset(block, 0, size);

    static std::uint8_t no_kind[kTailleObjetGenre];
    // Cleared at each call because readers write into the kind object, for example a column count
    // of 1, and the next field must not inherit that.
    std::memset(no_kind, 0, sizeof no_kind);
    Lecture r{record, common, kind_object ? kind_object : no_kind, kind_object != nullptr, {}, {}, block};
    for (int i = 0; i < 4; ++i) r.rect[i] = bytes::get_i16(record, descchamp::X + 2 * static_cast<std::size_t>(i));
    r.caption = FEN_pszTexteLangueCourante(FEN_dwStockTextes(), w(common, desccommun::Libelle));

    switch (kind) {
    case 0: lit_libelle(r); break;
    case 2:
    case 3: lit_options(r, kind); break;
    case 6:
    case 7: lit_bouton(r); break;
    case 12: lit_liste(r); break;
    case 13: lit_combo(r); break;
    case 16: lit_ascenseur(r); break;
    case 19: lit_table(r); break;
    case 23: lit_onglet(r); break;
    case 24: lit_activex(r); break;
    case 25: lit_arbre(r); break;
    case 26: lit_spin(r); break;
    case 27: lit_potar(r); break;
    case 28: lit_ombre(r); break;
    case 15:
    case 18:
    case 21:
    case 22: lit_image(r); break;
    // Reached by kinds 8 to 11 and 20 alone, since famille has already turned away the unknown
    // ones.
    default: FEN_vLitSaisie(block, common, r.kind, r.rect, r.text()); break;
    }
    // Done after the reader, so that the record carries sizes changed by a picture or an aspect
    // entry.
    for (int i = 0; i < 4; ++i)
        bytes::put_u16(record, descchamp::X + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(r.rect[i]));
    return {f.type, block, size};
}

} // namespace qx
