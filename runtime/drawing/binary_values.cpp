// Binary values in global memory (binary_values.h).
#include "drawing/binary_values.h"

#include "data/pending.h"
#include "functions/binary_header.h"
#include "layer/bytes.h"
#include "win/memory.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

namespace e = bin_entete;
namespace k = code_binaire;

// Null stands for QNF_MMOLitDiffere. BIN_nLitDiffere makes that choice at each read, so a change
// takes effect at the next one.
bin::LectureDifferee g_read = nullptr;

// Unlocks; FALSE when a lock remains.
bool unlock(win::HGLOBAL block) {
    // GlobalUnlock gives 0 once the lock count has come down to zero, hence the inversion.
    return !win::GlobalUnlock(block);
}

// What a header says its block holds, without wrapping round 32 bits.
std::uint64_t total_of(const std::uint8_t* header) {
    // For example, a header of 0x100 bytes with 0xFFFFFFF0 bytes of data would wrap to 0xF0 in 32
    // bits and pass the size checks.
    return std::uint64_t(BIN_nTailleEntete(header)) + BIN_lTailleDonnees(header);
}

// A header read from the block and checked against it: valid, at least its
// fixed part and its terminator, no larger than the block, and a total that
// a block can hold.
std::uint16_t checked_header(win::HGLOBAL block, std::uint8_t* header) {
    const std::uint16_t code = BIN_nLitEnteteGlobal(block, header);
    if (code != k::Fait) return code;
    const std::uint16_t size = BIN_nTailleEntete(header);
    // The total is not compared with the block's size here, because a deferred block holds just
    // its header. Callers that read the data of a present block compare it themselves.
    if (!BIN_bEnteteValide(header) || size < e::Fixe + 1 || size > win::GlobalSize(block) ||
        total_of(header) > 0x7FFFFFFFu)
        return k::Invalide;
    return k::Fait;
}

} // namespace

namespace bin {
void set_lecture_differee(LectureDifferee read) {
    g_read = read;
}
} // namespace bin

std::uint16_t BIN_nLitEnteteGlobal(win::HGLOBAL block, std::uint8_t* header) {
    std::memset(header, 0, e::TailleMax);
    const auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(block));
    if (!p) return k::Verrou;
    // Never past the block nor the header buffer, whatever the block says.
    const std::size_t held = std::min<std::size_t>(win::GlobalSize(block), e::TailleMax);
    // The declared size counts only when the block is long enough to hold that field. 5000
    // declared with 334 bytes held copies 334; 0 declared still copies the fixed part, as far as
    // the block holds it.
    std::size_t n = held;
    if (held >= e::TailleEntete + 2) n = std::min<std::size_t>(held, bytes::get_u16(p, e::TailleEntete));
    std::memcpy(header, p, std::max(n, std::min(held, e::Fixe)));
    // A block that its caller still holds locked gives Verrou, so resolving, copying or locking
    // the data needs a block with no lock open.
    return unlock(block) ? k::Fait : k::Verrou;
}

std::uint16_t BIN_nLitDiffere(const std::uint8_t* header, std::uint8_t* destination) {
    BIN_vInitEntete(destination);
    std::uint8_t reference[e::Bloc16];
    BIN_vGetBloc16(header, reference);
    const std::uint32_t total = bytes::get_u32(reference, 12);
    // The callers allocate the destination from the header's total, so a reference that announces
    // another size must not reach the engine, which is told to read that many bytes.
    if (total != BIN_lTailleTotale(header)) return k::TailleDifferente;
    int error = 0;
    const bin::LectureDifferee read = g_read ? g_read : QNF_MMOLitDiffere;
    read(bytes::get_u32(reference, 0), bytes::get_u32(reference, 4), bytes::get_u32(reference, 6), destination, total,
         bytes::get_u32(reference, 8), &error);
    if (error) return k::Moteur;
    BIN_vSetIndicateur1(destination, 0);
    // Indicator 2 is what BIN_nResoutGlobal and BIN_hCopieGlobal test to tell a present block from
    // a deferred one.
    BIN_vSetIndicateur2(destination, 1);
    return k::Fait;
}

std::uint16_t BIN_nResoutGlobal(win::HGLOBAL* block) {
    if (!block || !*block) return k::Fait;
    std::uint8_t header[e::TailleMax];
    if (const std::uint16_t code = checked_header(*block, header)) return code;
    if (BIN_bIndicateur2(header)) return k::Fait;
    const std::uint32_t total = BIN_lTailleTotale(header);
    const win::HGLOBAL fresh = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, total);
    auto* p = fresh ? static_cast<std::uint8_t*>(win::GlobalLock(fresh)) : nullptr;
    if (!p) {
        if (fresh) win::GlobalFree(fresh);
        return k::Memoire;
    }
    std::uint16_t code = BIN_nLitDiffere(header, p);
    // An error of the read is kept rather than replaced by that of the unlocking.
    if (!unlock(fresh) && code == k::Fait) code = k::Memoire;
    if (code != k::Fait) {
        win::GlobalFree(fresh);
        return code;
    }
    // The old block goes only now, so after any failure above the caller still has its handle and
    // its deferred block.
    win::GlobalFree(*block);
    *block = fresh;
    return k::Fait;
}

std::uint16_t BIN_hCopieGlobal(win::HGLOBAL source, win::HGLOBAL* destination) {
    if (!destination) return k::Invalide;
    // The copy is made before the old destination goes, so that a source
    // given as its own destination is read before it is freed.
    const win::HGLOBAL old = *destination;
    auto replace = [&](win::HGLOBAL copy) {
        if (old && old != copy) win::GlobalFree(old);
        *destination = copy;
    };
    if (!source) {
        replace(0);
        return k::Fait;
    }
    std::uint8_t header[e::TailleMax];
    if (const std::uint16_t code = checked_header(source, header)) return code;
    const std::uint32_t total = BIN_lTailleTotale(header);
    const bool present = BIN_bIndicateur2(header);
    if (present && total_of(header) > win::GlobalSize(source)) return k::Invalide;
    const win::HGLOBAL copy = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, total);
    auto* p = copy ? static_cast<std::uint8_t*>(win::GlobalLock(copy)) : nullptr;
    if (!p) {
        if (copy) win::GlobalFree(copy);
        return k::Memoire;
    }
    std::uint16_t code = k::Fait;
    if (present) {
        const auto* from = static_cast<const std::uint8_t*>(win::GlobalLock(source));
        if (!from) {
            code = k::Verrou;
        } else {
            std::memcpy(p, from, total);
            if (!unlock(source)) code = k::Verrou;
        }
    } else {
        // A deferred source is read straight into the copy and itself stays deferred.
        code = BIN_nLitDiffere(header, p);
    }
    if (code == k::Fait) {
        BIN_vSetIndicateur1(p, 1);
        BIN_vSetIndicateur2(p, 1);
    }
    if (!unlock(copy) && code == k::Fait) code = k::Memoire;
    if (code != k::Fait) {
        win::GlobalFree(copy);
        return code;
    }
    // Done last, so that on failure the destination keeps its old handle.
    replace(copy);
    return k::Fait;
}

std::uint8_t* BIN_pVerrouilleDonnees(win::HGLOBAL* block, std::uint32_t* size) {
    if (size) *size = 0;
    // Resolving may replace the handle, so the caller must later unlock the one now in *block, not
    // a value saved before the call.
    if (!block || !*block || BIN_nResoutGlobal(block) != k::Fait) return nullptr;
    auto* p = static_cast<std::uint8_t*>(win::GlobalLock(*block));
    if (!p) return nullptr;
    // Data the block does not hold are not handed out.
    if (total_of(p) > win::GlobalSize(*block)) {
        win::GlobalUnlock(*block);
        return nullptr;
    }
    if (size) *size = BIN_lTailleDonnees(p);
    return p + BIN_nTailleEntete(p);
}

std::uint16_t BIN_nDeverrouille(win::HGLOBAL block) {
    return unlock(block) ? k::Fait : k::Memoire;
}

} // namespace qx
