// Palettes on a true-colour device: kept and queried, realised as nothing.
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "win/last_error.h"

namespace win {

using namespace gdi;

// Keeps palettes as lists of colours in the shared object table, where they can be selected, read,
// changed and resized. Realising one maps no entries, so a selected palette is simply remembered
// in the DC state. The functions that change entries leave stock palettes alone, and the colour
// queries look for the nearest match among a palette's entries or go through the DC's pixel
// format.
HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto p = std::make_unique<Palette>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return objects().add(std::move(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
    Dc* dc = dc_of(hdc);
    // palette_of turns away handles of other object types, which must not end up in the palette
    // slot.
    if (!dc || !palette_of(pal)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    HGDIOBJ old = dc->st.palette;
    select_into(*dc, dc->st.palette, pal);
    return old;
}

UINT RealizePalette(HDC hdc) {
    if (!dc_of(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return UINT(GDI_ERROR);
    }
    return 0;
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
    Palette* p = palette_of(h);
    if (!p)
        return 0;
    UINT n = UINT(p->entries.size());
    // Without a buffer the total is returned, whatever start and count are.
    if (!out)
        return n;
    if (start >= n)
        return 0;
    // As start is below n, the subtraction cannot wrap, while start + count could. With 20
    // entries, start 18 and count 5 become a count of 2.
    if (count > n - start)
        count = n - start;
    for (UINT i = 0; i < count; ++i)
        out[i] = p->entries[start + i];
    return count;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
    Palette* p = palette_of(h);
    // The stock palette is shared, so its entries stay fixed.
    if (!p || !in || p->stock)
        return 0;
    UINT n = UINT(p->entries.size());
    if (start >= n)
        return 0;
    if (count > n - start)
        count = n - start;
    for (UINT i = 0; i < count; ++i)
        p->entries[start + i] = in[i];
    return count;
}

BOOL AnimatePalette(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
    return SetPaletteEntries(h, start, count, in) ? TRUE : FALSE;
}

BOOL ResizePalette(HPALETTE h, UINT count) {
    Palette* p = palette_of(h);
    if (!p || p->stock || count == 0 || count > 1024)
        return FALSE;
    // Growing adds black entries at the end; shrinking drops the last ones.
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
    // A true-colour device has no system palette.
    (void)hdc;
    (void)start;
    (void)count;
    (void)out;
    return 0;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
    Palette* p = palette_of(h);
    if (!p || p->entries.empty())
        return 0xFFFFFFFFu;
    std::vector<std::uint32_t> t;
    // Entries are packed with red on top, so red 0x80 alone becomes 0x800000.
    for (const PALETTEENTRY& e : p->entries)
        t.push_back(std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue);
    return nearest_index(t, pixel_of(c & 0xFFFFFF));
}

COLORREF GetNearestColor(HDC hdc, COLORREF c) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return CLR_INVALID;
    // Converting to a pixel and back gives the colour the DC would really use.
    return colorref_of(dc_pixel(*dc, c));
}

} // namespace win
