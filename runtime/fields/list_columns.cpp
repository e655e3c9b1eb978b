/*
 * Turns tab-separated item texts into a column layout, draws items with it, and records which rows
 * of a list are selected. The layout and the row numbers live in global memory blocks; the field's
 * descriptor holds their arena slots and counts, so the descriptor is the state these functions
 * share. The first tabbed item measured fixes the widths, painting reads them back through the
 * field, and the release function frees both blocks and zeroes their slots. A zero slot or count
 * therefore means nothing has been laid out or noted yet.
 */
#include "fields/list_columns.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <cstring>

namespace qx {

namespace {

constexpr char kDroite = 4;
constexpr std::uint8_t kStockagePropre = 0x01;

// Byte offsets inside the descriptor. Lists and combos keep the same three values at different
// places, so the column code works through these offsets for both.
struct Places {
    std::size_t count, block, store;
};

// Where a list's or combo's descriptor keeps its columns; null for other
// kinds or a descriptor too short.
const Places* places_of(const CHAMPOBJET* f) {
    static constexpr Places list{descliste::NbColonnesTexte, descliste::ColonnesTexte, descliste::CopieStockage};
    static constexpr Places combo{desccombo::NbColonnesTexte, desccombo::ColonnesTexte, desccombo::CopieStockage};
    if (!f) return nullptr;
    const Places* p = f->type == genre_champ::Liste ? &list : f->type == genre_champ::Combo ? &combo : nullptr;
    // The requested size reaches past the four-byte slot at `block`, so a non-null result means
    // that slot can be read and written.
    return p && CHAMP_pDescripteur(f, p->block + 4) ? p : nullptr;
}

std::uint8_t* descriptor(const CHAMPOBJET* f) {
    return static_cast<std::uint8_t*>(f->descriptor);
}

// Zeroing the slot makes a second call free nothing and lets readers see that the block is gone.
void free_slot(std::uint8_t* d, std::size_t at) {
    if (const std::uint32_t slot = bytes::get_u32(d, at)) MEM_Libere(win::arena::ptr_of(slot));
    bytes::put_u32(d, at, 0);
}

} // namespace

COLONNETEXTE* LISTE_pColonnesTexte(win::HDC dc, int* count, const win::RECT* rect, const char* text) {
    *count = 0;
    if (!text || !rect) return nullptr;
    // Tabs separate segments, so "a\tb\tc" has two tabs and three columns. Stopping at 255 keeps
    // the count within the single byte the descriptor gives it.
    int n = 1;
    for (const char* p = text; *p && n < kNbColonnesTexteMax; ++p)
        if (*p == '\t') ++n;
    // The block comes zeroed, so a column whose alignment is never written is left-aligned.
    auto* columns = static_cast<COLONNETEXTE*>(
        MEM_pAlloue(static_cast<std::uint32_t>(n * sizeof(COLONNETEXTE)), gmem::MoveableZero));
    if (!columns) return nullptr;
    win::SIZE e{};
    win::GetTextExtentPoint32A(dc, "E", 1, &e);
    const int width = rect->right - rect->left;
    int used = 0;
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* end = std::strchr(p, '\t');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        // The marker is taken off the length because it is not drawn: character 4 followed by "12"
        // is measured as two characters.
        if (length > 0 && *p == kDroite) {
            columns[i].alignment = kAligneDroite;
            --length;
        }
        // With a rectangle 100 wide and an "E" of 8, "abc\tde\tf" gives 24, 16 and then the
        // remaining 60, whatever the last segment's length. A first segment of 15 characters would
        // need 120, so it gets 100 and later columns get 0. The widths thus never add up to more
        // than the rectangle.
        int w = length * e.cx;
        if (i == n - 1 || used + w > width) w = width > used ? width - used : 0;
        columns[i].width = static_cast<std::int16_t>(w);
        used += w;
        p = end ? end + 1 : p + std::strlen(p);
    }
    *count = n;
    return columns;
}

void LISTE_vDessineColonnes(win::HDC dc, const win::RECT* rect, int count, const COLONNETEXTE* columns,
                            const char* text) {
    if (!rect || !text) return;
    constexpr win::UINT kFormat = win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX;
    if (count <= 0 || !columns) {
        win::RECT r = *rect;
        win::DrawTextA(dc, text, -1, &r, kFormat);
        return;
    }
    int x = rect->left;
    const char* p = text;
    // An empty segment between two tabs draws nothing but still advances `x`, so later segments
    // stay under their own columns. The loop ends early when the text has fewer segments than the
    // layout.
    for (int i = 0; i < count && *p && x < rect->right; ++i) {
        const char* end = std::strchr(p, '\t');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        const char* segment = p;
        if (length > 0 && *segment == kDroite) {
            ++segment;
            --length;
        }
        win::RECT r{x, rect->top, x + columns[i].width, rect->bottom};
        // The item's rectangle can be narrower than the client rectangle the widths were measured
        // on.
        if (r.right > rect->right) r.right = rect->right;
        const win::UINT align = columns[i].alignment == kAligneDroite ? win::DT_RIGHT : 0u;
        // The segment ends at a tab, not at a terminator, so its length must be passed explicitly.
        if (length > 0 && r.right > r.left) win::DrawTextA(dc, segment, length, &r, kFormat | align);
        x += columns[i].width;
        if (!end) break;
        p = end + 1;
    }
}

void LISTE_vColonnesPremierElement(CHAMPOBJET* f, const char* text) {
    const Places* at = places_of(f);
    if (!at || !f->handle || !text) return;
    // With its own item store the control is given item ids, not texts.
    std::uint8_t* d = descriptor(f);
    // A non-zero count means the layout is fixed, and later items cannot change it. An item
    // without tabs leaves the count at 0, so the next tabbed one is measured instead.
    if ((d[at->store] & kStockagePropre) || d[at->count] || !std::strchr(text, '\t')) return;
    win::RECT client{};
    win::GetClientRect(f->handle, &client);
    win::HDC dc = win::GetDC(f->handle);
    // WM_GETFONT answers 0 when the control uses the system font; the font already in the device
    // context is then measured.
    const auto font = static_cast<win::HGDIOBJ>(win::SendMessageA(f->handle, win::WM_GETFONT, 0, 0));
    const win::HGDIOBJ old = font ? win::SelectObject(dc, font) : 0;
    int count = 0;
    COLONNETEXTE* columns = LISTE_pColonnesTexte(dc, &count, &client, text);
    // The font belongs to the control, so it is deselected before the context is released.
    if (old) win::SelectObject(dc, old);
    win::ReleaseDC(f->handle, dc);
    if (!columns) return;
    // Count and block are written together, after the allocation has succeeded. On failure both
    // stay zero and the next tabbed item tries again.
    d[at->count] = static_cast<std::uint8_t>(count);
    bytes::put_u32(d, at->block, win::arena::slot_of(columns));
}

// The block still belongs to the field: callers must not free it or keep the pointer beyond
// LISTE_vLibereColonnes.
const COLONNETEXTE* LISTE_pColonnesChamp(const CHAMPOBJET* f, int* count) {
    *count = 0;
    const Places* at = places_of(f);
    if (!at) return nullptr;
    const std::uint8_t* d = descriptor(f);
    const auto* columns = win::arena::ptr_as<const COLONNETEXTE>(bytes::get_u32(d, at->block));
    if (columns) *count = d[at->count];
    return columns;
}

win::BOOL LISTE_bNoteSelection(CHAMPOBJET* f) {
    if (!f || f->type != genre_champ::Liste || !f->handle || !CHAMP_pDescripteur(f, descliste::Taille))
        return win::FALSE;
    std::uint8_t* d = descriptor(f);
    const bool multiple = (bytes::get_u16(d, descliste::Style) & descliste::style::Multiple) != 0;
    int count = 1;
    if (multiple) {
        const auto n = win::SendMessageA(f->handle, win::LB_GETSELCOUNT, 0, 0);
        if (n < 0) return win::FALSE;
        count = static_cast<int>(n);
    } else if (win::SendMessageA(f->handle, win::LB_GETCURSEL, 0, 0) < 0) {
        return win::FALSE;
    }
    if (count == 0) {
        bytes::put_u16(d, descliste::NbSelection, 0);
        return win::TRUE;
    }
    auto* rows = win::arena::ptr_as<std::int32_t>(bytes::get_u32(d, descliste::Selection));
    const std::uint32_t size = static_cast<std::uint32_t>(count) * sizeof(std::int32_t);
    // A block that is large enough is reused: three rows need 12 bytes, so one left from a larger
    // selection serves again.
    if (!rows || win::arena::size_of(rows) < size) {
        // The rows noted before stay when the larger block cannot be had.
        auto* grown = static_cast<std::int32_t*>(MEM_pAlloue(size, gmem::MoveableZero));
        if (!grown) return win::FALSE;
        if (rows) MEM_Libere(rows);
        rows = grown;
        bytes::put_u32(d, descliste::Selection, win::arena::slot_of(rows));
    }
    if (multiple) {
        // The control writes at most `count` 32-bit row numbers and answers how many it wrote;
        // that answer is what gets recorded, and an error becomes 0.
        const auto got = win::SendMessageA(f->handle, win::LB_GETSELITEMS, static_cast<win::WPARAM>(count),
                                           reinterpret_cast<win::LPARAM>(rows));
        count = got < 0 ? 0 : static_cast<int>(got);
    } else {
        rows[0] = static_cast<std::int32_t>(win::SendMessageA(f->handle, win::LB_GETCURSEL, 0, 0));
    }
    bytes::put_u16(d, descliste::NbSelection, static_cast<std::uint16_t>(count));
    return win::TRUE;
}

// After an empty multiple selection the old block remains, so the pointer can be non-null with a
// count of 0. Callers should go by the count.
const std::int32_t* LISTE_pSelectionNotee(const CHAMPOBJET* f, int* count) {
    *count = 0;
    if (!f || f->type != genre_champ::Liste || !CHAMP_pDescripteur(f, descliste::Taille)) return nullptr;
    const std::uint8_t* d = descriptor(f);
    const auto* rows = win::arena::ptr_as<const std::int32_t>(bytes::get_u32(d, descliste::Selection));
    if (rows) *count = bytes::get_u16(d, descliste::NbSelection);
    return rows;
}

void LISTE_vLibereColonnes(CHAMPOBJET* f) {
    if (const Places* at = places_of(f)) {
        std::uint8_t* d = descriptor(f);
        free_slot(d, at->block);
        d[at->count] = 0;
    }
    if (f && f->type == genre_champ::Liste && CHAMP_pDescripteur(f, descliste::Taille)) {
        free_slot(descriptor(f), descliste::Selection);
        bytes::put_u16(descriptor(f), descliste::NbSelection, 0);
    }
}

} // namespace qx
