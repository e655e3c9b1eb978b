#include "language/values/dynstring.h"

#include "language/values/value.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/process.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace qx {

namespace {

// Bytes before the text: kind, u16 block size, temporary, u16 length.
constexpr std::size_t kHeader = 6;
// Before those, the links of the heap's list of its blocks (its live
// strings and its spare blocks): the slots of the previous and next heap
// blocks (0 at either end). The list lets freeing and resizing a string
// unlink it in place, and shut-down free what is left.
constexpr std::size_t kLinks = 8;
constexpr std::uint8_t kKindGlobal = 1;
// The kind byte of a spare block (below): a string freed twice shows it.
constexpr std::uint8_t kKindSpare = 0x80;

// Spare blocks: a heap string's block of at most kSpareMax bytes, freed, is
// kept for the next string of its size class (by 16 bytes) instead of going
// back to the arena, which takes its lock twice for every string made and
// freed (a built-in function's text result at every call). Small blocks are
// asked of the arena at the size of their class, so that a kept block holds
// every string of the class. A kept block stays in the heap's list of
// blocks, so that keeping it and taking it again neither unlinks nor links
// it; its kind byte marks it and the heap's live count leaves it out. The
// arena counts kept blocks as free
// (an Aside), so that its live counts still show a leak. A checked arena
// keeps none: every string block is the arena's own there, so that a use
// after free or a double free faults at once.
constexpr std::size_t kSpareMax = 256;
constexpr std::size_t kSpareClasses = kSpareMax / 16;
constexpr std::uint32_t kSparesPerClass = 32;
#ifdef QX_ARENA_CHECKED
constexpr bool kKeepSpares = false;
#else
constexpr bool kKeepSpares = true;
#endif

struct StringHeap {
    bool created = false;
    std::uint32_t first = 0; // slot of the first heap block
    std::size_t live = 0;    // the blocks of the list that are strings
    // Per class, the slot of the first spare block (each holds the next in
    // the 4 bytes after its kind byte, kSpareNext) and how many there are
    // (read by the arena's stats(), which may run on another thread: only
    // the heap's thread writes them, by plain loads and stores).
    std::array<std::uint32_t, kSpareClasses> spare{};
    std::array<std::atomic<std::uint32_t>, kSpareClasses> spares{};
};
StringHeap heap;
// The spare blocks, for the arena's counts: the blocks of each class by
// its size.
void count_spares(std::size_t& blocks, std::size_t& bytes) {
    blocks = bytes = 0;
    for (std::size_t c = 0; c < kSpareClasses; ++c) {
        const std::size_t n = heap.spares[c].load(std::memory_order_relaxed);
        blocks += n;
        bytes += n * (c + 1) * 16;
    }
}
win::arena::Aside spare_count{.counted = count_spares};

std::uint8_t* base_of(const char* s) { return reinterpret_cast<std::uint8_t*>(const_cast<char*>(s)) - kHeader; }
char* text_of(std::uint8_t* base) { return reinterpret_cast<char*>(base + kHeader); }
// The arena block of a string's header, and the header of an arena block.
std::uint8_t* block_of(std::uint8_t* base) { return base - kLinks; }
std::uint8_t* header_in(void* block) { return static_cast<std::uint8_t*>(block) + kLinks; }
std::size_t block_size(std::uint32_t capacity) { return kLinks + 3 + capacity + 4; }
// The size asked of the arena for a string block: a small block rounded up
// to its spare class.
std::size_t arena_size(std::uint32_t capacity) {
    const std::size_t n = block_size(capacity);
    return kKeepSpares && n <= kSpareMax ? (n + 15) / 16 * 16 : n;
}

// The heap's own links between its blocks: slots of arena blocks that only
// the heap writes, converted without the checks of outside slots.
std::uint8_t* block_at(std::uint32_t slot) { return reinterpret_cast<std::uint8_t*>(std::uintptr_t(slot)); }
std::uint32_t slot_at(const std::uint8_t* block) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block)); }

std::uint32_t prev_of(const std::uint8_t* block) { return bytes::get_u32(block, 0); }
std::uint32_t next_of(const std::uint8_t* block) { return bytes::get_u32(block, 4); }

// Points the neighbours of a linked block (its links already set) at it.
void relink(std::uint8_t* block) {
    const std::uint32_t self = slot_at(block);
    if (const std::uint32_t p = prev_of(block))
        bytes::put_u32(block_at(p), 4, self);
    else
        heap.first = self;
    if (const std::uint32_t n = next_of(block))
        bytes::put_u32(block_at(n), 0, self);
}

void link(std::uint8_t* block) {
    bytes::put_u32(block, 0, 0);
    bytes::put_u32(block, 4, heap.first);
    relink(block);
    ++heap.live;
}

void unlink(std::uint8_t* block) {
    const std::uint32_t p = prev_of(block), n = next_of(block);
    if (p)
        bytes::put_u32(block_at(p), 4, n);
    else
        heap.first = n;
    if (n)
        bytes::put_u32(block_at(n), 0, p);
    --heap.live;
}

// Where a spare block holds the slot of the next spare of its class: the
// header's size, temporary and length bytes, which a string made in the
// block writes again.
constexpr std::size_t kSpareNext = kLinks + 1;

// A spare block of an arena size, taken off its class's list (it stays in
// the heap's list of blocks); nullptr when none. Inline in new_block: a text
// result is made at every call of a built-in function, and the calls cost as
// much as the work.
[[gnu::always_inline]] inline std::uint8_t* take_spare(std::size_t size) {
    if (!kKeepSpares || size > kSpareMax)
        return nullptr;
    const std::size_t c = size / 16 - 1;
    const std::uint32_t head = heap.spare[c];
    if (!head)
        return nullptr;
    std::uint8_t* block = block_at(head);
    heap.spare[c] = bytes::get_u32(block, kSpareNext);
    heap.spares[c].store(heap.spares[c].load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return block;
}

// Keeps the block of a freed heap string (still in the heap's list) as a
// spare; false when it is not kept, and the caller unlinks it and gives it
// back to the arena.
bool keep_spare(std::uint8_t* block, std::size_t size) {
    if (!kKeepSpares || !heap.created || size > kSpareMax)
        return false;
    const std::size_t c = size / 16 - 1;
    const std::uint32_t kept = heap.spares[c].load(std::memory_order_relaxed);
    if (kept >= kSparesPerClass)
        return false;
    header_in(block)[0] = kKindSpare;
    bytes::put_u32(block, kSpareNext, heap.spare[c]);
    heap.spare[c] = slot_at(block);
    heap.spares[c].store(kept + 1, std::memory_order_relaxed);
    --heap.live;
    return true;
}

void set_length_field(char* s, std::uint32_t n) {
    bytes::put_u16(base_of(s), 4, static_cast<std::uint16_t>(n));
    s[n] = 0;
}

void raise(VMCONTEXTE* ctx, std::uint32_t id, std::uint32_t during = 0) {
    if (ctx)
        ERR_vDeclenche(ctx, id, 0, during);
}

// A block of the given capacity; kind and temporary byte set, length 0.
// `filled`: the caller writes the text of its whole capacity and its
// length (set_length_field) before anything reads it, so the block is not
// cleared first.
// new_block's block from the arena, out of line: the spare block's path
// then needs no saved registers.
[[gnu::noinline]] std::uint8_t* arena_block(std::uint32_t capacity, std::uint8_t kind, bool temporary, bool filled) {
    const std::size_t size = arena_size(capacity);
    void* block = filled ? win::arena::alloc_for_overwrite(size) : win::arena::alloc(size);
    if (!block)
        return nullptr;
    std::uint8_t* b = header_in(block);
    b[0] = kind;
    bytes::put_u16(b, 1, static_cast<std::uint16_t>(capacity + 4));
    b[3] = temporary ? 1 : 0;
    if (kind == 0)
        link(block_of(b));
    return b;
}

[[gnu::always_inline]] inline std::uint8_t* new_block(std::uint32_t capacity, std::uint8_t kind, bool temporary,
                                                      bool filled = false) {
    // A spare block is in the heap's list already: its links stay.
    if (std::uint8_t* spare = kind == 0 ? take_spare(arena_size(capacity)) : nullptr) {
        if (!filled)
            std::memset(spare + kLinks, 0, arena_size(capacity) - kLinks);
        std::uint8_t* b = header_in(spare);
        b[0] = kind;
        bytes::put_u16(b, 1, static_cast<std::uint16_t>(capacity + 4));
        b[3] = temporary ? 1 : 0;
        ++heap.live;
        return b;
    }
    return arena_block(capacity, kind, temporary, filled);
}

// Resizes the block of s to a capacity, keeping the text; nullptr on failure
// (the old block stays valid then).
char* resize_block(char* s, std::uint32_t capacity) {
    std::uint8_t* old = base_of(s);
    const bool in_heap = (old[0] & kKindGlobal) == 0;
    void* block = win::arena::realloc(block_of(old), arena_size(capacity));
    if (!block)
        return nullptr;
    std::uint8_t* b = header_in(block);
    // The links moved with the block: its neighbours are pointed at it.
    if (in_heap && b != old)
        relink(block_of(b));
    bytes::put_u16(b, 1, static_cast<std::uint16_t>(capacity + 4));
    return text_of(b);
}

// Sets the length of the string held in a slot, growing it when needed; the
// bytes between the old and the new length are zero. False after a failure.
bool set_length(VMCONTEXTE* ctx, void* variable, std::uint32_t n) {
    if (n > kMaxStringLength) {
        raise(ctx, msg::ChaineTropLongue);
        return false;
    }
    char* s = VAL_pChaineDeSlot(variable);
    if (!s) {
        if (n == 0)
            return true;
        char* t = VAL_pChaineAlloue(ctx, nullptr, n, false);
        VAL_vChaineVersSlot(variable, t);
        return t != nullptr;
    }
    const std::uint32_t old = VAL_nChaineLongueur(s);
    if (n <= VAL_nChaineCapacite(s)) {
        if (n > old)
            std::memset(s + old, 0, n - old);
        set_length_field(s, n);
        return true;
    }
    char* t = VAL_pChaineAgrandit(ctx, s, n);
    VAL_vChaineVersSlot(variable, t);
    if (t)
        std::memset(t + old, 0, n - old);
    return t != nullptr;
}

// The capacity a string grows to for a length n beyond its capacity: doubled
// (as buffers grow, so that a run of appends copies each byte a few times
// only), at least n, at most the limit; 0 when n is past the limit.
std::uint32_t grown_capacity(std::uint32_t capacity, std::uint32_t n) {
    if (n > kMaxStringLength)
        return 0;
    return std::min(std::max(2u * capacity, n), kMaxStringLength);
}

} // namespace

bool VAL_bCreeTasChaines() {
    if (kKeepSpares)
        win::arena::register_aside(&spare_count);
    heap.created = true;
    return true;
}

void VAL_vDetruitTasChaines() {
    // The spare blocks off their classes' lists first (their links are in
    // them), then every block of the heap's list, the spares included.
    for (std::size_t c = 0; c < kSpareClasses; ++c)
        while (take_spare((c + 1) * 16)) {
        }
    while (heap.first) {
        std::uint8_t* block = block_at(heap.first);
        heap.first = next_of(block);
        win::arena::free(block);
    }
    heap.live = 0;
    heap.created = false;
}

std::size_t VAL_nNbChainesVivantes() { return heap.live; }

std::uint16_t VAL_nChaineCapacite(const char* s) {
    return s ? static_cast<std::uint16_t>(bytes::get_u16(base_of(s), 1) - 4) : 0;
}
void VAL_vChaineSetTemporaire(char* s, bool temporary) {
    if (s)
        base_of(s)[3] = temporary ? 1 : 0;
}
bool VAL_bChaineGlobale(const char* s) { return s && (base_of(s)[0] & kKindGlobal); }


void VAL_vChaineLibere(char* s) {
    if (!s)
        return;
    std::uint8_t* b = base_of(s);
    if (b[0] == kKindSpare) {
        win::FatalAppExitA(0, "String heap: a string was freed twice");
        return;
    }
    if ((b[0] & kKindGlobal) == 0) {
        if (keep_spare(block_of(b), arena_size(VAL_nChaineCapacite(s))))
            return;
        unlink(block_of(b));
    }
    win::arena::free(block_of(b));
}

void VAL_vLibereCelluleTemporaire(CELLULEVM& cell) {
    if (cell.type_word() == type::DynString) {
        char* s = cell.string();
        if (VAL_bChaineTemporaire(s)) {
            VAL_vChaineLibere(s);
            // The cell no longer names it: freeing the cell again (an error
            // raised before the cell was overwritten) frees nothing.
            bytes::put_u32(cell.value(), 0, 0);
        }
    }
}

char* VAL_pChaineAlloue(VMCONTEXTE* ctx, const char* source, std::uint32_t length, bool temporary) {
    if (length == 0)
        return nullptr;
    if (length > kMaxStringLength) {
        raise(ctx, msg::ChaineTropLongue);
        return nullptr;
    }
    // A text copied in fills the block; none gives zeros.
    std::uint8_t* b = new_block(length, 0, temporary, source != nullptr);
    if (!b) {
        raise(ctx, msg::PasAssezDeMemoire);
        return nullptr;
    }
    char* s = text_of(b);
    if (source)
        std::memcpy(s, source, length);
    set_length_field(s, length);
    return s;
}

char* VAL_pChaineAEcrire(std::uint32_t length, bool temporary) {
    if (length == 0 || length > kMaxStringLength)
        return nullptr;
    std::uint8_t* b = new_block(length, 0, temporary, true);
    if (!b)
        return nullptr;
    char* s = text_of(b);
    set_length_field(s, length);
    return s;
}

char* VAL_pChaineDuplique(VMCONTEXTE* ctx, const char* s, bool temporary) {
    return s ? VAL_pChaineAlloue(ctx, s, VAL_nChaineLongueur(s), temporary) : nullptr;
}

void VAL_vChaineSetLongueur(VMCONTEXTE* ctx, void* variable, std::uint32_t length) {
    set_length(ctx, variable, length);
}

char* VAL_pChaineAgrandit(VMCONTEXTE* ctx, char* s, std::uint32_t n) {
    const std::uint32_t capacity = grown_capacity(VAL_nChaineCapacite(s), n);
    if (!capacity) {
        raise(ctx, msg::ChaineTropLongue);
        return nullptr;
    }
    if (!s) {
        char* t = VAL_pChaineAlloue(ctx, nullptr, n, false);
        return t;
    }
    char* t = resize_block(s, capacity);
    if (!t) {
        VAL_vChaineLibere(s);
        raise(ctx, msg::PasAssezDeMemoire);
        return nullptr;
    }
    set_length_field(t, n);
    return t;
}

void VAL_vChaineAffecteTexte(VMCONTEXTE* ctx, void* variable, const char* text, std::uint32_t length) {
    if (text && length == 0)
        length = static_cast<std::uint32_t>(std::strlen(text));
    char* s = VAL_pChaineDeSlot(variable);
    if (!text || length == 0) {
        if (VAL_bChaineGlobale(s)) {
            set_length_field(s, 0);
        } else {
            VAL_vChaineLibere(s);
            VAL_vChaineVersSlot(variable, nullptr);
        }
        return;
    }
    if (length > kMaxStringLength) {
        raise(ctx, msg::ChaineTropLongue);
        return;
    }
    if (VAL_bChaineGlobale(s)) {
        VAL_vSetChaineDyn(variable, text, length);
        return;
    }
    if (!set_length(ctx, variable, length))
        return;
    std::memmove(VAL_pChaineDeSlot(variable), text, length);
}

void VAL_vChaineAffecte(VMCONTEXTE* ctx, void* variable, char* source) {
    char* s = VAL_pChaineDeSlot(variable);
    if (s == source)
        return;
    if (VAL_bChaineGlobale(s)) {
        VAL_vSetChaineDyn(variable, source, VAL_nChaineLongueur(source));
        if (VAL_bChaineTemporaire(source))
            VAL_vChaineLibere(source);
        return;
    }
    if (!source) {
        VAL_vChaineLibere(s);
        VAL_vChaineVersSlot(variable, nullptr);
        return;
    }
    if (VAL_bChaineTemporaire(source)) {
        VAL_vChaineSetTemporaire(source, false);
        VAL_vChaineLibere(s);
        VAL_vChaineVersSlot(variable, source);
        return;
    }
    if (s) {
        const std::uint32_t n = VAL_nChaineLongueur(source);
        if (set_length(ctx, variable, n))
            std::memcpy(VAL_pChaineDeSlot(variable), source, n);
        return;
    }
    VAL_vChaineVersSlot(variable, VAL_pChaineDuplique(ctx, source, false));
}

void VAL_vChaineAjoute(VMCONTEXTE* ctx, void* variable, char* source) {
    if (!source)
        return;
    char* s = VAL_pChaineDeSlot(variable);
    const std::uint32_t a = VAL_nChaineLongueur(s);
    const std::uint32_t b = VAL_nChaineLongueur(source);
    const bool self = (s == source);
    // In place where it can be; otherwise the general growth, which raises
    // what it raises (its new bytes are cleared, then written).
    if (!VAL_bChaineAjouteEnPlace(variable, source, b)) {
        if (!set_length(ctx, variable, a + b))
            return;
        char* t = VAL_pChaineDeSlot(variable);
        std::memcpy(t + a, self ? t : source, b);
    }
    if (!self && VAL_bChaineTemporaire(source))
        VAL_vChaineLibere(source);
}

bool VAL_bChaineAjouteEnPlace(void* variable, const char* text, std::uint32_t length) {
    char* s = VAL_pChaineDeSlot(variable);
    if (!s) {
        if (length == 0)
            return true;
        if (length > kMaxStringLength)
            return false;
        char* t = VAL_pChaineAlloue(nullptr, text, length, false);
        VAL_vChaineVersSlot(variable, t);
        return t != nullptr;
    }
    if (VAL_bChaineGlobale(s) || VAL_bChaineTemporaire(s))
        return false;
    const std::uint32_t old = VAL_nChaineLongueur(s);
    const std::uint32_t total = old + length;
    if (total > VAL_nChaineCapacite(s)) {
        const std::uint32_t capacity = grown_capacity(VAL_nChaineCapacite(s), total);
        char* t = capacity ? resize_block(s, capacity) : nullptr;
        if (!t)
            return false;
        if (text == s) // the string appended to itself moved with its block
            text = t;
        s = t;
        VAL_vChaineVersSlot(variable, s);
    }
    if (length) // an empty text may come as no pointer at all
        std::memcpy(s + old, text, length);
    set_length_field(s, total);
    return true;
}

char* VAL_pChaineJoint(VMCONTEXTE* ctx, char* a, char* b) {
    if (!a)
        return b;
    if (!b)
        return a;
    const std::uint32_t la = VAL_nChaineLongueur(a), lb = VAL_nChaineLongueur(b);
    const std::uint32_t total = la + lb;
    if (total > kMaxStringLength) {
        raise(ctx, msg::ChaineTropLongue, msg::UneAddition);
        return nullptr;
    }
    const bool ta = VAL_bChaineTemporaire(a);
    const bool tb = VAL_bChaineTemporaire(b) && b != a;
    // A new temporary block of the two texts, written whole (none for an
    // empty text); nullptr when there is no room.
    auto joined = [&]() -> char* {
        std::uint8_t* block = total ? new_block(total, 0, true, true) : nullptr;
        if (!block)
            return nullptr;
        char* r = text_of(block);
        std::memcpy(r, a, la);
        std::memcpy(r + la, b, lb);
        set_length_field(r, total);
        return r;
    };
    if (!ta && !tb) {
        char* r = joined();
        if (!r && total)
            raise(ctx, msg::PasAssezDeMemoire);
        return r;
    }
    if (!ta && total > VAL_nChaineCapacite(b)) {
        // b temporary but too small: a new block of both is one copy of
        // each, where growing b would clear the new block and move b.
        char* r = joined();
        VAL_vChaineLibere(b);
        if (!r)
            raise(ctx, msg::PasAssezDeMemoire);
        return r;
    }
    if (!ta) { // b temporary: make room in b and put a in front
        char* r = b;
        if (!r)
            return nullptr;
        set_length_field(r, total);
        std::memmove(r + la, r, lb);
        std::memcpy(r, a, la);
        return r;
    }
    if (total <= VAL_nChaineCapacite(a)) {
        std::memmove(a + la, b, lb);
        set_length_field(a, total);
        if (tb)
            VAL_vChaineLibere(b);
        return a;
    }
    if (tb && total <= VAL_nChaineCapacite(b)) {
        std::memmove(b + la, b, lb);
        std::memcpy(b, a, la);
        set_length_field(b, total);
        VAL_vChaineLibere(a);
        return b;
    }
    const bool same = (a == b);
    char* r = VAL_pChaineAgrandit(ctx, a, total);
    if (!r) {
        if (tb)
            VAL_vChaineLibere(b);
        return nullptr;
    }
    std::memmove(r + la, same ? r : b, lb);
    if (tb)
        VAL_vChaineLibere(b);
    return r;
}

int VAL_nChaineCompareExacte(const char* a, const char* b) {
    if (a == b)
        return 0;
    const int la = VAL_nChaineLongueur(a), lb = VAL_nChaineLongueur(b);
    const int n = std::min(la, lb);
    for (int i = 0; i < n; ++i) {
        int d = int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
        if (d)
            return d;
    }
    return la - lb;
}

unsigned char VAL_cCollation(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if ((c >= 0xC0 && c <= 0xC6) || (c >= 0xE0 && c <= 0xE6))
        return 'A';
    if (c == 0xC7 || c == 0xE7)
        return 'C';
    if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB))
        return 'E';
    if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF))
        return 'I';
    if (c == 0xD0 || c == 0xF0)
        return 'D';
    if (c == 0xD1 || c == 0xF1)
        return 'N';
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8 || (c >= 0xF2 && c <= 0xF6) || c == 0xF8)
        return 'O';
    if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC))
        return 'U';
    if (c == 0xDD || c == 0xFD || c == 0xFF)
        return 'Y';
    return c;
}

int VAL_nChaineCompareSouple(const char* a, const char* b) {
    if (a == b)
        return 0;
    int la = VAL_nChaineLongueur(a), lb = VAL_nChaineLongueur(b);
    int ia = 0, ib = 0;
    while (ia < la && a[ia] == ' ')
        ++ia;
    while (ib < lb && b[ib] == ' ')
        ++ib;
    int ra = la - ia, rb = lb - ib;
    if (ra && rb) {
        while (ra && a[ia + ra - 1] == ' ')
            --ra;
        while (rb && b[ib + rb - 1] == ' ')
            --rb;
        const int n = std::min(ra, rb);
        for (int i = 0; i < n; ++i) {
            int d = int(VAL_cCollation(static_cast<unsigned char>(a[ia + i]))) -
                    int(VAL_cCollation(static_cast<unsigned char>(b[ib + i])));
            if (d)
                return d;
        }
    }
    return ra - rb;
}

char* VAL_pChaineTranche(VMCONTEXTE* ctx, const char* s, int from, int to) {
    const int len = VAL_nChaineLongueur(s);
    if (from < 2)
        from = 1;
    if (from > len)
        from = len + 1;
    if (to < 1)
        to = 0;
    if (to > len)
        to = len;
    if (to < from)
        return nullptr;
    return VAL_pChaineAlloue(ctx, s + from - 1, static_cast<std::uint32_t>(to - from + 1), true);
}

char* VAL_pAlloueChaineDyn(const char* source, std::uint32_t length, bool temporary) {
    if (length > kMaxStringLength)
        return nullptr;
    std::uint8_t* b = new_block(length, kKindGlobal, temporary);
    if (!b)
        return nullptr;
    char* s = text_of(b);
    if (source && length)
        std::memcpy(s, source, length);
    set_length_field(s, length);
    return s;
}

void VAL_vLibereChaineDyn(char* s) {
    if (VAL_bChaineGlobale(s))
        win::arena::free(block_of(base_of(s)));
}

void VAL_vSetChaineDyn(void* variable, const char* source, std::uint32_t length) {
    char* s = VAL_pChaineDeSlot(variable);
    if (length > kMaxStringLength)
        return;
    if (s && length <= VAL_nChaineCapacite(s)) {
        std::memmove(s, source, length);
        set_length_field(s, length);
        return;
    }
    char* t = VAL_pAlloueChaineDyn(source, length, VAL_bChaineTemporaire(s));
    if (!t)
        return;
    VAL_vChaineLibere(s);
    VAL_vChaineVersSlot(variable, t);
}

bool VAL_bTailleChaineDyn(void* variable, std::uint32_t length) {
    if (length > kMaxStringLength)
        return false;
    char* s = VAL_pChaineDeSlot(variable);
    if (!s) {
        char* t = VAL_pAlloueChaineDyn(nullptr, length, false);
        VAL_vChaineVersSlot(variable, t);
        return t != nullptr;
    }
    const std::uint32_t old = VAL_nChaineLongueur(s);
    if (length > VAL_nChaineCapacite(s)) {
        char* t = resize_block(s, length);
        if (!t)
            return false;
        s = t;
        VAL_vChaineVersSlot(variable, s);
    }
    if (length > old)
        std::memset(s + old, 0, length - old);
    set_length_field(s, length);
    return true;
}

} // namespace qx
