// A tab strip's items: the item list of its description, their captions,
// images and widths, the creation of the strip and the release of its items.
#include "lists/tab_strip.h"

#include "drawing/field_descriptions.h"
#include "drawing/gdi_cache.h"
#include "drawing/gdi_utils.h"
#include "drawing/images.h"
#include "fields/caption_setters.h"
#include "fields/field.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_release.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/tab_descriptor.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/paint.h"
#include "win/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qx {

namespace {

constexpr char kEsc = 0x1B;
// The most an image can add to its item's width, before the 4 pixels of gap.
constexpr int kLargeurImageMax = 64;
constexpr win::COLORREF kMagenta = 0xFF00FF;
// 60 bytes from LogFont (71) end exactly at BlocItems (131), so a longer copy would overwrite the
// reference to the item block.
constexpr std::size_t kTailleLogFont = 60;

// Copies at most `size - 1` bytes of a part and ends it.
void copy_part(char* out, std::size_t size, const char* text, std::size_t length) {
    // `size` must be at least 1: with 0 the subtraction would wrap and lift the limit.
    const std::size_t n = std::min(length, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The descriptor holds the item block as a 32-bit arena slot, not a pointer, so it is converted at
// each use. Null for a field of another type or without a descriptor.
ONGLETITEM* items_of(const CHAMPOBJET* tab) {
    if (!tab || tab->type != genre_champ::Onglet) return nullptr;
    const auto* d = CHAMP_pDescripteur(tab, desconglet::Taille);
    return d ? win::arena::ptr_as<ONGLETITEM>(bytes::get_u32(d, desconglet::BlocItems)) : nullptr;
}

// The caption's width as it shows: a mnemonic '&' takes no room, "&&" is
// one '&'.
std::uint16_t caption_width(win::HDC dc, const char* caption) {
    char shown[sizeof ONGLETITEM::caption];
    std::size_t n = 0;
    for (const char* p = caption; *p && n + 1 < sizeof shown; ++p) {
        // Steps past the '&' and keeps what follows: "&File" is measured as "File" and "A&&B" as
        // "A&B". A lone '&' at the end must leave the loop here, or the loop's own ++p would step
        // beyond the terminator.
        if (*p == '&' && *++p == 0) break;
        shown[n++] = *p;
    }
    shown[n] = 0;
    std::uint16_t width = 0, height = 0;
    if (n) GDI_TailleTexte(dc, shown, -1, &width, &height);
    return width;
}

void load_image(ONGLETITEM* item, const char* name) {
    IMAGE_vInit(&item->image, name, -1, -1);
    IMAGE_vSetCouleurTransparente(&item->image, kMagenta);
    IMAGE_bCreeImage(&item->image, -1, 0, -1);
}

// The font comes from the LOGFONT kept inside the descriptor, so callers select it and put the old
// one back without deleting it.
win::HFONT caption_font(const std::uint8_t* d) {
    return GDI_hGetPolice(d + desconglet::LogFont);
}

// The image name of an "ESC B N name [" text, or null for another text.
bool image_text(const char* text, char* name, std::size_t size) {
    if (text[0] != kEsc || text[1] != 'B' || text[2] != 'N') return false;
    const char* start = text + 3;
    // Either bracket ends the name, and without one it runs to the end of the text: ESC "BNlogo[2"
    // gives "logo".
    const char* end = std::strpbrk(start, "[]");
    if (!end) end = start + std::strlen(start);
    copy_part(name, size, start, static_cast<std::size_t>(end - start));
    return true;
}

void free_images(ONGLETITEM* items, int count) {
    for (int i = 0; i < count; ++i) IMAGE_vLibere(&items[i].image);
}

} // namespace

// The stored count is clamped, so a negative one reads as 0 and loops over the items stay within
// the strip's limit.
int ONGLET_nNbItems(const CHAMPOBJET* tab) {
    if (!tab || tab->type != genre_champ::Onglet) return 0;
    const auto* d = CHAMP_pDescripteur(tab, desconglet::Taille);
    return d ? std::clamp<int>(bytes::get_i16(d, desconglet::NbItems), 0, kMaxItemsOnglet) : 0;
}

// The extra slot behind the last item, which closes the chain of links, cannot be reached through
// here.
ONGLETITEM* ONGLET_pItem(const CHAMPOBJET* tab, int n) {
    ONGLETITEM* items = items_of(tab);
    return items && n >= 0 && n < ONGLET_nNbItems(tab) ? items + n : nullptr;
}

// Splits one item's text into six parts separated by line feeds: name, state letter, alignment
// letter, image name, caption, tooltip. `text` need not end at `length`, since the next item may
// follow. Missing parts count as empty, so "A\nG" gives a greyed item named A with no caption.
void ONGLET_vLitItem(ONGLETITEM* item, const char* text, std::size_t length) {
    const char* end = text + length;
    const char* parts[6] = {};
    std::size_t lengths[6] = {};
    const char* p = text;
    // `p <= end` lets a text that ends in a line feed yield one last, empty part.
    for (int i = 0; i < 6 && p <= end; ++i) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        // The sixth part takes all that remains, so a tooltip may itself contain line feeds.
        const char* stop = i == 5 || !lf ? end : lf;
        parts[i] = p;
        lengths[i] = static_cast<std::size_t>(stop - p);
        if (!lf) break;
        p = lf + 1;
    }
    copy_part(item->name, sizeof item->name, parts[0] ? parts[0] : "", lengths[0]);
    // Only the first letter counts, in either case. The length test also guards against a part
    // that was never found, whose pointer is null.
    const char state = lengths[1] ? static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0]))) : 0;
    item->flags = state == 'G' ? item_onglet::Grise
                  : state == 'I' ? item_onglet::Inactif
                  : state == 'V' ? item_onglet::Invisible
                                 : 0;
    const char align = lengths[2] ? static_cast<char>(std::toupper(static_cast<unsigned char>(parts[2][0]))) : 0;
    if (align == 'D') item->flags |= item_onglet::Droite;
    if (align == 'C') item->flags |= item_onglet::LettreC;
    char image[imagedesc::TailleNom];
    copy_part(image, sizeof image, lengths[3] ? parts[3] : "", lengths[3]);
    // Trailing spaces are cut, so a name made only of spaces becomes empty and no image is loaded
    // for it.
    for (std::size_t n = std::strlen(image); n > 0 && image[n - 1] == ' '; --n) image[n - 1] = 0;
    std::memcpy(item->image.b + imagedesc::Nom, image, std::strlen(image) + 1);
    copy_part(item->caption, sizeof item->caption, lengths[4] ? parts[4] : "", lengths[4]);
    copy_part(item->tooltip, sizeof item->tooltip, lengths[5] ? parts[5] : "", lengths[5]);
}

// A caption of 40 with a margin of 3 gives 46; a loaded image 100 wide adds 64 + 4, making 114. An
// image that is not loaded adds nothing.
int ONGLET_nLargeurItem(const std::uint8_t* d, const ONGLETITEM* item) {
    int width = item->caption_width + 2 * bytes::get_i16(d, desconglet::MargeLibelle);
    if (bytes::get_u32(item->image.b, imagedesc::Chargee))
        width += std::min<int>(bytes::get_i32(item->image.b, imagedesc::Largeur), kLargeurImageMax) + 4;
    // With either style bit LargeurMax is a lower bound, which brings narrower items up to the
    // widest one.
    if (bytes::get_u16(d, desconglet::Style) & (0x08 | 0x20))
        width = std::max<int>(width, bytes::get_i16(d, desconglet::LargeurMax));
    return width;
}

// Builds the field in a fixed order: field and descriptor, item block, items and their measures,
// layout, then the two windows. Returns null on failure, and once the field exists every failure
// goes through `fail`.
CHAMPOBJET* ONGLET_pCreeChamp(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* description, const GABARITCHAMP* g) {
    if (!w || !at || !description) return nullptr;
    const char* list = win::arena::ptr_as<const char>(bytes::get_u32(description, desconglet::Items));
    if (!list || !*list) return nullptr;
    // The items are counted before anything is made: from the 125th on the
    // strip is refused.
    const std::size_t list_length = std::strlen(list);
    // Tabs separate the items, so "a\tb" makes two and a trailing tab adds an empty one.
    const int count = 1 + static_cast<int>(std::count(list, list + list_length, '\t'));
    if (count > kMaxItemsOnglet) return nullptr;

    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Onglet, w, *at, description, desconglet::Taille, 0, -1,
                                  desconglet::Taille, g);
    if (!f) return nullptr;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    // The item list belongs to the description reader: the strip keeps its
    // own items only.
    bytes::put_u32(d, desconglet::Items, 0);
    // The strip gets its own copy of the frame, which ONGLET_LibereItems gives back.
    bytes::put_u32(d, desconglet::Cadre,
                   win::arena::slot_of(GDI_pDupliqueCadre(CHAMP_pBloc(description, desconglet::Cadre), nullptr)));
    // The font is kept by value in LogFont, so the duplicate serves only for the copy and is freed
    // at once.
    bytes::put_u32(d, desconglet::Police, 0);
    if (void* font = GDI_pDupliqueLogFont(CHAMP_pBloc(description, desconglet::Police))) {
        std::memcpy(d + desconglet::LogFont, font, kTailleLogFont);
        MEM_Libere(font);
    }
    static constexpr std::uint8_t kPoignees[8] = {1, 16, 4, 0, 0x40, 0, 0, 0};
    // The low three style bits pick the second handle mask: style 2 gives 4, style 4 gives 0x40.
    d[desconglet::Poignees2] = kPoignees[bytes::get_u16(d, desconglet::Style) & 7];
    f->state = d[desconglet::Etat] & 0x47;
    f->handle_masks[0] = d[desconglet::Poignees1];
    f->handle_masks[1] = d[desconglet::Poignees2];

    // Window handles are passed in because the field's own handle members are set only once both
    // windows exist. IsWindow skips a handle that is no longer valid by the time the field has
    // been released.
    auto fail = [&](win::HWND a, win::HWND b) -> CHAMPOBJET* {
        CHAMP_bLibere(f);
        for (win::HWND h : {a, b})
            if (h && win::IsWindow(h)) win::DestroyWindow(h);
        return nullptr;
    };
    // One slot more than the items, zeroed; it serves as the head of the chain of links built
    // below.
    auto* items = static_cast<ONGLETITEM*>(
        MEM_pAlloue(static_cast<std::uint32_t>(sizeof(ONGLETITEM) * static_cast<std::size_t>(count + 1)),
                    gmem::MoveableZero));
    if (!items) return fail(0, 0);
    bytes::put_u32(d, desconglet::BlocItems, win::arena::slot_of(items));
    bytes::put_i16(d, desconglet::NbItems, static_cast<std::int16_t>(count));

    // The strip has no window yet, so the captions are measured on the screen's device context.
    const win::HDC dc = win::GetDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, caption_font(d));
    win::SIZE size{};
    win::GetTextExtentPoint32A(dc, "Ep\xE9", 3, &size);
    bytes::put_u16(d, desconglet::HauteurTexte, static_cast<std::uint16_t>(size.cy));
    const char* p = list;
    std::int16_t widest = 0;
    for (int i = 0; i < count; ++i) {
        const char* tab = std::strchr(p, '\t');
        const std::size_t length = tab ? static_cast<std::size_t>(tab - p) : std::strlen(p);
        ONGLETITEM* item = items + i;
        ONGLET_vLitItem(item, p, length);
        item->caption_width = caption_width(dc, item->caption);
        CHAMP_nMnemonique(f, static_cast<std::uint16_t>(i), item->caption);
        char image[imagedesc::TailleNom];
        // The name lies inside the image block that load_image initialises, so it is copied out
        // first.
        std::memcpy(image, item->image.b + imagedesc::Nom, sizeof image);
        if (image[0])
            load_image(item, image);
        else
            IMAGE_vInit(&item->image, nullptr, -1, -1);
        widest = static_cast<std::int16_t>(std::max<int>(widest, ONGLET_nLargeurItem(d, item)));
        // Stored after each item because ONGLET_nLargeurItem reads it back for the next one when a
        // style bit asks for equal widths.
        bytes::put_i16(d, desconglet::LargeurMax, widest);
        p = tab ? tab + 1 : p + length;
    }
    win::SelectObject(dc, old);
    win::ReleaseDC(0, dc);

    // Links the slots into a ring through the extra one. With three items, next runs 1, 2, 3, 0
    // and previous 3, 0, 1, 2, so slot 3 leads to both the first and the last item.
    for (int i = 0; i <= count; ++i) {
        items[i].next = static_cast<std::int16_t>(i == count ? 0 : i + 1);
        items[i].previous = static_cast<std::int16_t>(i == 0 ? count : i - 1);
    }
    ONGLET_vDisposeItems(f);
    items[0].flags |= item_onglet::Devant;
    bytes::put_i16(d, desconglet::ItemDevant, 0);
    bytes::put_i16(d, desconglet::ItemDemande, 0);
    // -1 stands for no item, as 0 is the first one.
    bytes::put_i16(d, desconglet::ItemSurvole, -1);
    ONGLET_vCalculeRectangles(f);

    const CREECHAMP page{classe_champ::Static, FEN_nIdSuivant(w), f->x, f->y, f->width, f->height,
                         CHAMP_dwStyle(f), 0, 0, nullptr};
    const win::HWND main = CHAMP_hCreeFenetre(f, page);
    if (!main) return fail(0, 0);
    // A 2 by 2 button placed far outside the visible area; it becomes the field's handle, while
    // the page window becomes its main window.
    const CREECHAMP focus{classe_champ::BoutonBis, FEN_nIdSuivant(w), -1000, -1000, 2, 2,
                          CHAMP_dwStyle(f), 0, 0, nullptr};
    const win::HWND control = CHAMP_hCreeFenetre(f, focus);
    if (!control) return fail(main, 0);
    f->main_window = main;
    f->handle = control;
    bytes::put_u32(d, desconglet::Controle, static_cast<std::uint32_t>(control));
    return f;
}

// Clears the block reference and the count after freeing, so a second call finds no items to
// release.
void ONGLET_LibereItems(CHAMPOBJET* tab) {
    auto* d = tab && tab->type == genre_champ::Onglet
                  ? const_cast<std::uint8_t*>(CHAMP_pDescripteur(tab, desconglet::Taille))
                  : nullptr;
    if (!d) return;
    if (ONGLETITEM* items = items_of(tab)) {
        // The images go before the block that holds them, and while NbItems still gives their
        // number.
        free_images(items, ONGLET_nNbItems(tab));
        MEM_Libere(items);
    }
    bytes::put_u32(d, desconglet::BlocItems, 0);
    bytes::put_i16(d, desconglet::NbItems, 0);
    CHAMP_vRendBloc(d, desconglet::Cadre);
}

// Replaces either the image or the caption of item `n`, depending on the text, and leaves the
// other as it was. An index out of range or a null text changes nothing.
void ONGLET_MesureItems(CHAMPOBJET* tab, int n, const char* text) {
    ONGLETITEM* item = ONGLET_pItem(tab, n);
    if (!item || !text) return;
    char image[imagedesc::TailleNom];
    if (image_text(text, image, sizeof image)) {
        // The old image is released before its block is initialised again; an image text with an
        // empty name just removes the image.
        IMAGE_vLibere(&item->image);
        if (image[0])
            load_image(item, image);
        else
            IMAGE_vInit(&item->image, nullptr, -1, -1);
    } else {
        copy_part(item->caption, sizeof item->caption, text, std::strlen(text));
        const win::HWND window = tab->main_window;
        const win::HDC dc = win::GetDC(window);
        const win::HGDIOBJ old = win::SelectObject(dc, caption_font(static_cast<std::uint8_t*>(tab->descriptor)));
        // The stored width must follow the caption, since ONGLET_nLargeurItem uses it without
        // measuring again.
        item->caption_width = caption_width(dc, item->caption);
        win::SelectObject(dc, old);
        win::ReleaseDC(window, dc);
        CHAMP_nMnemonique(tab, static_cast<std::uint16_t>(n), item->caption);
    }
    ONGLET_RedessineBande(tab);
}

} // namespace qx
