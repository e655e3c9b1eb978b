// Image streams over files, library members and memory blocks (image_stream.h).
#include "drawing/image_stream.h"

#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/numbered_files.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

using namespace fluximage;

// Fields are read through byte accessors because the record has alignment 1 and places its 32-bit
// values at odd offsets, such as Position at 267.
bool memoire(const FLUXIMAGE* s) {
    return bytes::get_u16(s->b, Memoire) == 1;
}
std::uint32_t position(const FLUXIMAGE* s) {
    return bytes::get_u32(s->b, Position);
}
std::uint32_t taille(const FLUXIMAGE* s) {
    return bytes::get_u32(s->b, Taille);
}
const std::uint8_t* base(const FLUXIMAGE* s) {
    return static_cast<const std::uint8_t*>(win::arena::ptr_of(bytes::get_u32(s->b, Base)));
}
std::uint16_t numero(const FLUXIMAGE* s) {
    return bytes::get_u16(s->b, Numero);
}

// A memory stream only reads inside the arena: the whole block must lie in it.
bool bloc_valide(const void* block, std::uint32_t size) {
    if (!block || !win::arena::contains(block))
        return false;
    // Tests the last byte rather than one past the end: a 10-byte block is checked at offsets 0
    // and 9. For an empty block the first address is enough, since size - 1 would wrap around.
    return size == 0 || win::arena::contains(static_cast<const std::uint8_t*>(block) + (size - 1));
}

} // namespace

win::BOOL BMP_bInitExport(FLUXIMAGE* s, const void* name_or_block, std::int32_t size, int mode,
                          std::uint16_t value) {
    if (!s)
        return win::FALSE;
    // Clearing comes before the source is checked, so a failed call leaves a file stream without a
    // number: reads give 0, size and seek give -1, and closing does nothing.
    std::memset(s->b, 0, sizeof s->b);
    bytes::put_u16(s->b, Valeur, value);
    bytes::put_u16(s->b, Numero, FIC_NUMERO_AUCUN);
    // Slot i holds i + 1, the codes that the switch in FLUX_lOperation takes: offset 279 holds 1
    // and offset 299 holds 6.
    for (std::size_t i = 0; i < NbOperations; ++i)
        bytes::put_u32(s->b, Operations + 4 * i, std::uint32_t(i + 1));
    if (size != -1) {
        if (size < 0 || !bloc_valide(name_or_block, std::uint32_t(size)))
            return win::FALSE;
        bytes::put_u16(s->b, Memoire, 1);
        bytes::put_u32(s->b, Taille, std::uint32_t(size));
        // The block is not copied. It must stay in place for as long as the stream is read, and
        // FLUX_vFerme does not free it.
        bytes::put_u32(s->b, Base, win::arena::slot_of(name_or_block));
        return win::TRUE;
    }
    const char* name = static_cast<const char*>(name_or_block);
    if (!name || !*name)
        return win::FALSE;
    // At most 259 characters are kept, so the zeroed field stays terminated. A longer name is cut
    // only in the record; the open below gets the caller's full string.
    std::size_t n = strnlen(name, TailleNom - 1);
    std::memcpy(s->b + Nom, name, n);
    std::uint16_t number = FIC_NUMERO_AUCUN;
    if (!BIB_bOuvreFichierLecture(EXE_pGetBibContexte(), name, &number, mode))
        return win::FALSE;
    bytes::put_u16(s->b, Numero, number);
    return win::TRUE;
}

extern "C" win::BOOL BMP_bOpenExport(FLUXIMAGE* s, const void* name_or_block, std::int32_t size, int mode,
                                     std::uint16_t value) {
    return BMP_bInitExport(s, name_or_block, size, mode, value);
}

std::uint16_t FLUX_nLit(FLUXIMAGE* s, void* buffer, std::uint16_t count) {
    if (!s || !buffer || count == 0)
        return 0;
    if (memoire(s)) {
        std::uint32_t at = position(s), end = taille(s);
        // With 100 bytes and the position at 90, a request for 16 gives 10 and leaves the position
        // at 100. Testing at < end first keeps the subtraction from wrapping.
        std::uint32_t n = at < end ? std::min<std::uint32_t>(count, end - at) : 0;
        if (n)
            std::memcpy(buffer, base(s) + at, n);
        bytes::put_u32(s->b, Position, at + n);
        return static_cast<std::uint16_t>(n);
    }
    if (numero(s) == FIC_NUMERO_AUCUN)
        return 0;
    int got = BIB_nLit(EXE_pGetBibContexte(), numero(s), buffer, count);
    // A negative result becomes 0 before the conversion to 16 bits, which would otherwise turn -1
    // into 65535.
    return static_cast<std::uint16_t>(std::clamp(got, 0, int(count)));
}

win::BOOL FLUX_bLitExact(FLUXIMAGE* s, void* buffer, std::uint16_t count) {
    // A count of 0 succeeds. After a short read the answer is FALSE, but the bytes obtained are in
    // the buffer and a memory stream's position has moved.
    return FLUX_nLit(s, buffer, count) == count ? win::TRUE : win::FALSE;
}

std::int32_t FLUX_lTaille(FLUXIMAGE* s) {
    if (!s)
        return -1;
    if (memoire(s))
        return static_cast<std::int32_t>(taille(s));
    if (numero(s) == FIC_NUMERO_AUCUN)
        return -1;
    BIBCONTEXTE* c = EXE_pGetBibContexte();
    // A file is measured by seeking: note the position, go to the end, then go back so that the
    // caller's next read is not disturbed.
    std::int32_t here = BIB_lPositionne(c, numero(s), 0, 1);
    std::int32_t end = BIB_lPositionne(c, numero(s), 0, 2);
    if (here >= 0)
        BIB_lPositionne(c, numero(s), here, 0);
    return end;
}

void FLUX_vFerme(FLUXIMAGE* s) {
    if (!s || memoire(s) || numero(s) == FIC_NUMERO_AUCUN)
        return;
    BIB_bFerme(EXE_pGetBibContexte(), numero(s));
    // Forgetting the number makes a second close do nothing, so a reader may close early and still
    // let FluxFermeture close at the end of the scope.
    bytes::put_u16(s->b, Numero, FIC_NUMERO_AUCUN);
}

std::int32_t FLUX_lPositionne(FLUXIMAGE* s, std::int32_t offset, int origin) {
    if (!s || origin < 0 || origin > 2)
        return -1;
    if (memoire(s)) {
        // The sum is made in 64 bits so that it cannot overflow. With size 100 and position 90,
        // origin 1 and offset 20 give 110, clamped to 100.
        std::int64_t from = origin == 0 ? 0 : origin == 1 ? std::int64_t(position(s)) : std::int64_t(taille(s));
        std::int64_t to = std::clamp<std::int64_t>(from + offset, 0, taille(s));
        bytes::put_u32(s->b, Position, std::uint32_t(to));
        return static_cast<std::int32_t>(to);
    }
    if (numero(s) == FIC_NUMERO_AUCUN)
        return -1;
    return BIB_lPositionne(EXE_pGetBibContexte(), numero(s), offset, origin);
}

win::BOOL FLUX_bVa(FLUXIMAGE* s, std::uint32_t offset) {
    if (offset > 0x7FFFFFFFu)
        return win::FALSE;
    // Going to 150 in a 100-byte memory stream stops at 100 and answers FALSE, with the position
    // already moved. Going exactly to the size succeeds.
    return FLUX_lPositionne(s, std::int32_t(offset), 0) == std::int32_t(offset) ? win::TRUE : win::FALSE;
}

const char* FLUX_pszNom(const FLUXIMAGE* s) {
    return s ? reinterpret_cast<const char*>(s->b + Nom) : "";
}

std::uint64_t FLUX_nLitTout(FLUXIMAGE* s, std::uint8_t* to, std::uint64_t count) {
    std::uint64_t done = 0;
    while (done < count) {
        // FLUX_nLit takes a 16-bit count, so 10000 bytes are asked for as 4096, 4096 and 1808. A
        // short piece ends the loop, which would otherwise spin on zero-byte reads.
        auto piece = static_cast<std::uint16_t>(std::min<std::uint64_t>(4096, count - done));
        std::uint16_t got = FLUX_nLit(s, to + done, piece);
        done += got;
        if (got < piece)
            break;
    }
    return done;
}

} // namespace qx

extern "C" std::int32_t FLUX_lOperation(qx::FLUXIMAGE* s, std::uint32_t code, void* buffer, std::int32_t value,
                                        std::int32_t origin) {
    // Only codes 1 and 2 use this count: 70000 becomes 65535 and a negative value becomes 0. Codes
    // 5 and 6 take the value itself, and FLUX_bVa refuses a negative one.
    const auto count = static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, 65535));
    switch (code) {
    case 1:
        return qx::FLUX_nLit(s, buffer, count);
    case 2:
        return qx::FLUX_bLitExact(s, buffer, count);
    case 3:
        return qx::FLUX_lTaille(s);
    case 4:
        qx::FLUX_vFerme(s);
        return 0;
    case 5:
        return qx::FLUX_lPositionne(s, value, origin);
    case 6:
        return qx::FLUX_bVa(s, static_cast<std::uint32_t>(value));
    default:
        return -1;
    }
}
