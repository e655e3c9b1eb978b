// The three sorted caches of the instance that create each distinct pen,
// brush and font once, keyed by the bytes of its description; the font fit
// to a point size; the scroll-bar metrics taken with the caches.
#pragma once

#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// Kinds of cache.
namespace cache {
constexpr std::int16_t Crayons = 1, Brosses = 2, Polices = 3;
}

// A cache: entries of `key_size` key bytes followed by the 32-bit handle,
// sorted by their key bytes, in one global-memory block of `capacity` entries
// that grows by 10 and stays below 65536 bytes.
struct CACHEGDI {
    std::int16_t kind;
    std::int16_t count;
    std::int16_t capacity;
    std::int16_t entry_size; // key_size + 4
    std::int16_t key_size;
    std::uint8_t* entries;
};

// Sets the three caches up empty and takes the scroll-bar metrics; start of
// the instance.
void GDI_vInitCaches();
// Deletes every cached object (not the stock SYSTEM_FONT nor 0xFFFFFFFF) and
// frees the blocks; safe when the caches were never set up.
void GDI_vLibereCaches();
// The cache of a kind (1 to 3).
CACHEGDI* GDI_pCache(std::int16_t kind);
// The object of the key, created and inserted in order when missing; 0 when
// it cannot be created or the cache cannot grow. Cached objects belong to the
// cache: callers never delete them.
win::HGDIOBJ GDI_hCacheObjet(CACHEGDI* cache, const void* key);
// The largest capacity a cache of this entry size may reach.
std::int16_t GDI_nCapaciteMax(std::int16_t entry_size);

win::HPEN GDI_hGetCrayon(int style, int width, win::COLORREF colour);
win::HBRUSH GDI_hGetBrosseUnie(win::COLORREF colour);
win::HBRUSH GDI_hGetBrosse(int style, win::COLORREF colour, int hatch);
// The font of a stored font description (60 packed bytes), or the stock
// SYSTEM_FONT without one; 0 when the cache fails.
win::HFONT GDI_hGetPolice(const void* description);
// The cache key of a stored font description: zeroed first, so that the
// bytes after the face's terminator are always zero.
void GDI_vRemplitLogFont(win::LOGFONTA* logfont, const void* description);

// After the system's fonts changed: every cached font that the screen DC
// refuses is created again from its key, which stays as it was (the cache
// stays sorted); then the window is repainted when visible.
win::BOOL GDI_bRecreePolices(win::HWND window);
// A font whose height field holds a size in points, fitted on `dc` at
// `dots_per_inch`: the largest of a few heights above the size whose
// characters measure no more points than asked, in the face asked for, else
// in the default face. The height, width and face of `logfont` are left as
// the last step wrote them.
win::HFONT GDI_hCreePolice(win::HDC dc, win::LOGFONTA* logfont, int dots_per_inch);

// Width of a vertical and height of a horizontal scroll bar less 2 (15 until
// the caches are set up).
int GDI_nLargeurAscenseur();
int GDI_nHauteurAscenseur();

} // namespace qx
