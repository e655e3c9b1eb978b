// The pen, brush and font caches of the instance, the font fit and the
// scroll-bar metrics.
#include "drawing/gdi_cache.h"

#include "drawing/field_descriptions.h"
#include "layer/bytes.h"
#include "foundation/memory.h"
#include "win/gdi_dc.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

// Keeps pens, brushes and fonts in three sorted arrays keyed by the raw bytes of their creation
// data, so that equal requests share one handle. The get functions build a key and pass it to
// GDI_hCacheObjet, which finds the entry or creates and inserts it. Cached handles belong to the
// cache until GDI_vLibereCaches deletes them, so callers must not. GDI_hCreePolice works outside
// the cache: it tries heights until a font fits a point size and gives the caller a font of its
// own.
constexpr int kPas = 10; // entries added at each growth

// An entry is its key followed by a 4-byte handle, so a pen entry takes 16 + 4 = 20 bytes.
constexpr CACHEGDI empty_cache(std::int16_t kind, std::int16_t key_size) {
    return CACHEGDI{kind, 0, 0, static_cast<std::int16_t>(key_size + 4), key_size, nullptr};
}

// The caches work (empty) before the instance sets them up, so that nothing
// asks a cache without kind or sizes.
struct CacheState {
    // Listed in the order of their kinds, because GDI_pCache indexes this array with kind - 1.
    CACHEGDI caches[3] = {empty_cache(cache::Crayons, 16), empty_cache(cache::Brosses, 12),
                          empty_cache(cache::Polices, 60)};
    int scroll_width = 15;
    int scroll_height = 15;
};
CacheState C;

std::uint8_t* entry(const CACHEGDI* c, int i) {
    return c->entries + static_cast<std::ptrdiff_t>(i) * c->entry_size;
}
win::HGDIOBJ handle_of(const CACHEGDI* c, int i) {
    return bytes::get_u32(entry(c, i), static_cast<std::size_t>(c->key_size));
}

// The offsets must match the keys built by GDI_hGetCrayon, GDI_hGetBrosse and GDI_hGetPolice. The
// caller owns the new object until it is stored.
win::HGDIOBJ create_from_key(std::int16_t kind, const void* key) {
    switch (kind) {
    case cache::Crayons: {
        win::LOGPEN lp{};
        lp.lopnStyle = bytes::get_u32(key, 0);
        lp.lopnWidth.x = bytes::get_i32(key, 4);
        lp.lopnWidth.y = bytes::get_i32(key, 8);
        lp.lopnColor = bytes::get_u32(key, 12);
        return win::CreatePenIndirect(&lp);
    }
    case cache::Brosses: {
        win::LOGBRUSH lb{};
        lb.lbStyle = bytes::get_u32(key, 0);
        lb.lbColor = bytes::get_u32(key, 4);
        lb.lbHatch = bytes::get_u32(key, 8);
        return win::CreateBrushIndirect(&lb);
    }
    case cache::Polices: {
        win::LOGFONTA lf;
        std::memcpy(&lf, key, sizeof lf);
        return win::CreateFontIndirectA(&lf);
    }
    default: return 0;
    }
}

} // namespace

static_assert(sizeof(win::LOGFONTA) == 60, "a font key is the 60-byte LOGFONT");

void GDI_vInitCaches() {
    // Overwrites the tables without freeing anything, so entries made earlier must first go
    // through GDI_vLibereCaches.
    C.caches[0] = empty_cache(cache::Crayons, 16);
    C.caches[1] = empty_cache(cache::Brosses, 12);
    C.caches[2] = empty_cache(cache::Polices, 60);
    C.scroll_width = win::GetSystemMetrics(win::SM_CXVSCROLL) - 2;
    C.scroll_height = win::GetSystemMetrics(win::SM_CYHSCROLL) - 2;
}

void GDI_vLibereCaches() {
    const win::HGDIOBJ system_font = win::GetStockObject(win::SYSTEM_FONT);
    for (CACHEGDI& c : C.caches) {
        if (c.kind < cache::Crayons || c.kind > cache::Polices) continue;
        for (int i = 0; i < c.count; ++i) {
            const win::HGDIOBJ h = handle_of(&c, i);
            // The system font is a stock object and not the cache's to delete; the all-ones value
            // is skipped as no real handle.
            if (h == 0xFFFFFFFFu || (c.kind == cache::Polices && h == system_font)) continue;
            win::DeleteObject(h);
        }
        MEM_Libere(c.entries);
        // With a null block and zero counts the cache can be used again: the next request
        // allocates from the start.
        c.entries = nullptr;
        c.count = c.capacity = 0;
    }
    // The instance's message-bar font ends with the objects made from it.
    GDI_vLiberePoliceBarreMessage();
}

CACHEGDI* GDI_pCache(std::int16_t kind) {
    if (kind < cache::Crayons || kind > cache::Polices) return nullptr;
    return &C.caches[kind - 1];
}

std::int16_t GDI_nCapaciteMax(std::int16_t entry_size) {
    if (entry_size <= 0) return 0;
    // Keeps the block below 64 KB and rounds down to whole growth steps. Fonts take 64 bytes:
    // 65535 / 64 = 1023, rounded down to 1020 entries.
    return static_cast<std::int16_t>(65535 / entry_size / kPas * kPas);
}

win::HGDIOBJ GDI_hCacheObjet(CACHEGDI* c, const void* key) {
    if (!c || c->key_size <= 0) return 0;
    const std::size_t ks = static_cast<std::size_t>(c->key_size);
    int at = 0;
    if (c->count > 0) {
        // Lower bound: the first entry whose key is not below the key.
        int lo = 0, hi = c->count - 1;
        while (lo != hi) {
            const int mid = (lo + hi) / 2;
            if (std::memcmp(key, entry(c, mid), ks) <= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        const int cmp = std::memcmp(key, entry(c, lo), ks);
        if (cmp == 0) return handle_of(c, lo);
        at = cmp > 0 ? lo + 1 : lo;
    }
    // A full cache creates nothing: an object outside it would be created
    // again at every request and never deleted.
    if (c->count >= GDI_nCapaciteMax(c->entry_size)) return 0;
    // Created before the table grows, so a refused creation leaves the cache as it was, and a
    // failed allocation has to delete the object again.
    const win::HGDIOBJ h = create_from_key(c->kind, key);
    if (!h) return 0;
    if (c->capacity <= c->count) {
        const int capacity = c->capacity + kPas;
        const std::uint32_t size = static_cast<std::uint32_t>(capacity * c->entry_size);
        void* block = c->entries ? MEM_pRealloue(c->entries, size, gmem::FixedZero)
                                 : MEM_pAlloue(size, gmem::MoveableZero);
        if (!block) {
            win::DeleteObject(h);
            return 0;
        }
        // The cache is changed only once the new block exists, so a failed growth keeps the old
        // entries usable.
        c->entries = static_cast<std::uint8_t*>(block);
        c->capacity = static_cast<std::int16_t>(capacity);
    }
    // Opens the gap before the new entry is written, which keeps the array sorted. At the end of
    // the array it moves 0 bytes.
    std::memmove(entry(c, at + 1), entry(c, at),
                 static_cast<std::size_t>(c->count - at) * static_cast<std::size_t>(c->entry_size));
    std::memcpy(entry(c, at), key, ks);
    bytes::put_u32(entry(c, at), ks, h);
    ++c->count;
    return h;
}

win::HPEN GDI_hGetCrayon(int style, int width, win::COLORREF colour) {
    // Bytes 8 to 11, the unused second width, stay zero. Keys are compared byte by byte, so a
    // stray value there would make equal pens look different.
    std::uint8_t key[16] = {};
    bytes::put_u32(key, 0, static_cast<std::uint32_t>(style));
    bytes::put_u32(key, 4, static_cast<std::uint32_t>(width));
    bytes::put_u32(key, 12, colour);
    return GDI_hCacheObjet(GDI_pCache(cache::Crayons), key);
}

win::HBRUSH GDI_hGetBrosse(int style, win::COLORREF colour, int hatch) {
    std::uint8_t key[12] = {};
    bytes::put_u32(key, 0, static_cast<std::uint32_t>(style));
    bytes::put_u32(key, 4, colour);
    bytes::put_u32(key, 8, static_cast<std::uint32_t>(hatch));
    return GDI_hCacheObjet(GDI_pCache(cache::Brosses), key);
}

win::HBRUSH GDI_hGetBrosseUnie(win::COLORREF colour) {
    return GDI_hGetBrosse(static_cast<int>(win::BS_SOLID), colour, 0);
}

void GDI_vRemplitLogFont(win::LOGFONTA* lf, const void* d) {
    // Clearing everything first also zeroes the bytes after the face name, so descriptions that
    // differ only in leftovers after the terminator share one cached font.
    std::memset(lf, 0, sizeof *lf);
    lf->lfHeight = bytes::get_i32(d, 0);
    lf->lfWidth = bytes::get_i32(d, 4);
    lf->lfEscapement = bytes::get_i32(d, 8);
    lf->lfOrientation = bytes::get_i32(d, 12);
    lf->lfWeight = bytes::get_i32(d, 16);
    lf->lfItalic = bytes::get_u8(d, 20);
    lf->lfUnderline = bytes::get_u8(d, 21);
    lf->lfStrikeOut = bytes::get_u8(d, 22);
    lf->lfCharSet = bytes::get_u8(d, 23);
    lf->lfOutPrecision = bytes::get_u8(d, 24);
    lf->lfClipPrecision = bytes::get_u8(d, 25);
    lf->lfQuality = bytes::get_u8(d, 26);
    lf->lfPitchAndFamily = bytes::get_u8(d, 27);
    const char* face = static_cast<const char*>(d) + 28;
    // Stops at the terminator or after 31 characters, so the last byte of the name stays zero.
    for (int i = 0; i < win::LF_FACESIZE - 1 && face[i]; ++i)
        lf->lfFaceName[i] = face[i];
}

win::HFONT GDI_hGetPolice(const void* description) {
    // This stock font does not pass through the cache.
    if (!description) return win::GetStockObject(win::SYSTEM_FONT);
    win::LOGFONTA lf;
    GDI_vRemplitLogFont(&lf, description);
    return GDI_hCacheObjet(GDI_pCache(cache::Polices), &lf);
}

win::BOOL GDI_bRecreePolices(win::HWND window) {
    CACHEGDI* c = GDI_pCache(cache::Polices);
    const win::HDC dc = win::GetDC(0);
    if (dc && c) {
        for (int i = 0; i < c->count; ++i) {
            // Selecting the font is the test of its handle: SelectObject answers 0 for one that is
            // no longer valid.
            const win::HGDIOBJ old = win::SelectObject(dc, handle_of(c, i));
            if (old) {
                win::SelectObject(dc, old);
                continue;
            }
            win::LOGFONTA lf;
            // The key is the full LOGFONT, so the font can be made again from it. Only the handle
            // changes; the key and its place in the sorted array stay.
            std::memcpy(&lf, entry(c, i), sizeof lf);
            bytes::put_u32(entry(c, i), static_cast<std::size_t>(c->key_size),
                           win::CreateFontIndirectA(&lf));
        }
        win::ReleaseDC(0, dc);
    }
    if (window && win::IsWindowVisible(window)) {
        // Repaints the window at once, so that its text is drawn with the renewed fonts.
        win::InvalidateRect(window, nullptr, win::TRUE);
        win::UpdateWindow(window);
    }
    return win::TRUE;
}

namespace {

// The first height step tried for a size in points below 30.
constexpr int kPremierPas[30] = {0, 0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 6,
                                 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 8, 9, 9};

struct Mesure {
    win::HFONT font;
    int points;
    int internal_leading;
    char face[33];
};

// Creates the font, selects it and measures its character height in points.
Mesure mesure(win::HDC dc, const win::LOGFONTA& lf, int r) {
    Mesure m{};
    m.font = win::CreateFontIndirectA(&lf);
    const win::HGDIOBJ old = win::SelectObject(dc, m.font);
    win::TEXTMETRICA tm{};
    win::GetTextMetricsA(dc, &tm);
    win::GetTextFaceA(dc, sizeof m.face, m.face);
    // Deselected before returning, since the callers either delete the font or hand it on.
    if (old) win::SelectObject(dc, old);
    m.internal_leading = tm.tmInternalLeading;
    // The 48 rounds to the nearest point at 96 dots per inch. A height of 19 with a leading of 3
    // gives (16 * 72 + 48) / 96 = 12.
    m.points = ((tm.tmHeight - tm.tmInternalLeading) * 72 + 48) / r;
    return m;
}

} // namespace

win::HFONT GDI_hCreePolice(win::HDC dc, win::LOGFONTA* lf, int r) {
    if (r <= 0) r = 96;
    const int size = lf->lfHeight;
    // The size is in points and becomes pixels: 12 at 96 gives 16. With a first step of 4, the
    // heights tried start at 20 and go down.
    const int base = size * r / 72;
    const int target = std::abs(size);
    const int k0 = target < 30 ? kPremierPas[target] : 10;
    char asked[win::LF_FACESIZE];
    // Kept because GDI may supply another face; the name measured is compared with the one asked
    // for.
    std::memcpy(asked, lf->lfFaceName, sizeof asked);
    asked[win::LF_FACESIZE - 1] = 0;

    bool first_failure = true;
    for (int k = k0; k >= 0; --k) {
        lf->lfHeight = base + k;
        lf->lfWidth = 0;
        const Mesure m = mesure(dc, *lf, r);
        // The first font that fits is returned still alive and belongs to the caller. Each
        // rejected one is deleted at once.
        if (m.points <= target) return m.font;
        win::DeleteObject(m.font);
        // A substituted face ends this search, and the loop below starts over with the default
        // face.
        if (std::strcmp(m.face, asked) != 0) break;
        if (first_failure) {
            first_failure = false;
            // One jump, after the first miss only: steps well above the internal leading are
            // skipped. From k = 10 with a leading of 3, k becomes 5 and the loop goes on at 4.
            if (m.internal_leading < k) k = m.internal_leading + 2;
        }
    }

    // In the default face: the last height tried (base - 1 when none fitted).
    first_failure = true;
    int k = k0;
    for (; k >= 0; --k) {
        lf->lfHeight = base + k;
        lf->lfWidth = 0;
        // An empty name leaves the choice of face to the font mapper; the name it picks is then
        // written back to the caller's record.
        lf->lfFaceName[0] = 0;
        const Mesure m = mesure(dc, *lf, r);
        win::DeleteObject(m.font);
        std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
        std::memcpy(lf->lfFaceName, m.face, std::strlen(m.face) < 31 ? std::strlen(m.face) : 31);
        if (m.points <= target) break;
        if (first_failure) {
            first_failure = false;
            if (m.internal_leading < k) k = m.internal_leading + 2;
        }
    }
    // The trial fonts are all deleted, so the font is created once more at the chosen height,
    // again with an empty name. The caller must delete it.
    win::LOGFONTA result = *lf;
    result.lfHeight = base + k;
    std::memset(result.lfFaceName, 0, sizeof result.lfFaceName);
    return win::CreateFontIndirectA(&result);
}

int GDI_nLargeurAscenseur() {
    // 15 until GDI_vInitCaches has run, then the system's scroll-bar width less 2.
    return C.scroll_width;
}
int GDI_nHauteurAscenseur() {
    return C.scroll_height;
}

} // namespace qx
