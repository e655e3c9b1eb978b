// Global-memory blocks, memory reserves, block pools and the size-class heap.
#include "foundation/memory.h"

#include "win/memory.h"
#include "win/profile.h"

#include <cstdlib>

namespace qx {

// ---- Global-memory blocks --------------------------------------------------

void* MEM_pAlloue(std::uint32_t size, win::UINT flags) {
    const win::HGLOBAL h = win::GlobalAlloc(flags, size);
    if (!h) return nullptr;
    void* p = win::GlobalLock(h);
    if (!p) win::GlobalFree(h);
    return p;
}

void MEM_Libere(void* p) {
    MEM_bLibere(p);
}

win::BOOL MEM_bLibere(void* p) {
    if (!p) return win::TRUE;
    const win::HGLOBAL h = win::GlobalHandle(p);
    if (!h) return win::FALSE;
    while (win::GlobalFlags(h) & win::GMEM_LOCKCOUNT)
        if (!win::GlobalUnlock(h)) break;
    return win::GlobalFree(h) ? win::FALSE : win::TRUE;
}

void* MEM_pRealloue(void* p, std::uint32_t size, win::UINT flags) {
    const win::HGLOBAL h = p ? win::GlobalHandle(p) : 0;
    if (!h) return nullptr;
    // The block stays locked while it is resized, so that it is still a
    // block of its old pointer when the resize fails.
    const win::HGLOBAL moved = win::GlobalReAlloc(h, size, flags | win::GMEM_MOVEABLE);
    if (!moved) return nullptr;
    void* q = win::GlobalLock(moved);
    if (q) win::GlobalUnlock(moved); // keep the one lock it had
    return q;
}

// ---- Memory-zone settings ------------------------------------------------------

namespace {

REGLAGESZONES zones = {64016, 128, 64};

// A key of at most 10 characters read as a decimal number; 0 or no number
// gives the default.
std::uint16_t zone_setting(const char* key, const char* default_text, std::uint16_t default_value) {
    char text[11] = {};
    win::GetPrivateProfileStringA("Quilex55", key, default_text, text, sizeof text, "Quilex.ini");
    const unsigned long v = std::strtoul(text, nullptr, 10);
    if (v == 0) return default_value;
    return v > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(v);
}

} // namespace

win::BOOL MEM_bLitReglagesZones() {
    zones.block_size = 64016;
    zones.max_blocks = zone_setting("ZONEMAXBLOC", "128", 128);
    zones.max_realloc = zone_setting("ZONEMAXREALLOC", "64", 64);
    return win::TRUE;
}

const REGLAGESZONES& MEM_ReglagesZones() {
    return zones;
}

} // namespace qx
