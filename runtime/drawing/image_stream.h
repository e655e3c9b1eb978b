// Image streams: every image reader reads through one 303-byte record that
// reads either a file or library member (by its file number) or a block
// already in memory, so that a reader works the same way on a disk file, an
// archive member, a resource copied into memory or a block handed over by the
// application. The image library receives the same record.
//
// Memory streams clamp: a read past the end answers what is left and stops
// at the end, a seek beyond the size stops at the size. Counts are 16-bit.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct FLUXIMAGE {
    std::uint8_t b[303];
};
static_assert(sizeof(FLUXIMAGE) == 303 && alignof(FLUXIMAGE) == 1);

namespace fluximage {
constexpr std::size_t Memoire = 0;   // u16 1 memory stream, 0 file stream
constexpr std::size_t Valeur = 2;    // u16 caller's value
constexpr std::size_t Numero = 4;    // u16 file number
constexpr std::size_t Nom = 6;       // 260 bytes, the name (used in messages)
constexpr std::size_t Position = 267; // u32 memory stream
constexpr std::size_t Taille = 271;   // u32 memory stream
constexpr std::size_t Base = 275;     // u32 slot of the block
// The six operation slots, in order: read, read exactly, size, close, seek,
// go to. Each holds the code of the runtime's operation (1 to 6), which the
// image library hands back through the stream functions below.
constexpr std::size_t Operations = 279;
constexpr std::size_t NbOperations = 6;
constexpr std::size_t TailleNom = 260;
} // namespace fluximage

// Sets up a stream: with a size other than -1 a memory stream over the block
// (which must be global memory), else the name is opened read-only in the
// library `mode` says (-1: none given). FALSE when the name cannot be opened
// or the block is not one.
win::BOOL BMP_bInitExport(FLUXIMAGE* stream, const void* name_or_block, std::int32_t size, int mode,
                          std::uint16_t value);
// The exported form.
extern "C" win::BOOL BMP_bOpenExport(FLUXIMAGE* stream, const void* name_or_block, std::int32_t size,
                                     int mode, std::uint16_t value);

// The operations. Bytes read (at most count).
std::uint16_t FLUX_nLit(FLUXIMAGE* stream, void* buffer, std::uint16_t count);
// TRUE when count bytes were read.
win::BOOL FLUX_bLitExact(FLUXIMAGE* stream, void* buffer, std::uint16_t count);
// Total size; -1 when a file's size cannot be found.
std::int32_t FLUX_lTaille(FLUXIMAGE* stream);
// A memory stream stays as it is; a file stream closes its number (once).
void FLUX_vFerme(FLUXIMAGE* stream);
// Origin 0 start, 1 current, 2 end; the new position, or -1.
std::int32_t FLUX_lPositionne(FLUXIMAGE* stream, std::int32_t offset, int origin);
// TRUE when the new position equals the offset.
win::BOOL FLUX_bVa(FLUXIMAGE* stream, std::uint32_t offset);
// Reads up to `count` bytes in pieces of 4096; the bytes read.
std::uint64_t FLUX_nLitTout(FLUXIMAGE* stream, std::uint8_t* to, std::uint64_t count);
// Closes a stream when the scope ends, whatever the way out.
class FluxFermeture {
public:
    explicit FluxFermeture(FLUXIMAGE* stream) : s_(stream) {}
    ~FluxFermeture() { FLUX_vFerme(s_); }
    FluxFermeture(const FluxFermeture&) = delete;
    FluxFermeture& operator=(const FluxFermeture&) = delete;

private:
    FLUXIMAGE* s_;
};

// Reads a stream byte by byte through a 4096-byte buffer refilled as it is
// used up (the run-length decoders).
class LecteurOctets {
public:
    explicit LecteurOctets(FLUXIMAGE* stream) : s_(stream) {}
    // FALSE at the end of the data.
    bool next(std::uint8_t& out) {
        if (at_ == filled_) {
            filled_ = FLUX_nLit(s_, buffer_, sizeof buffer_);
            at_ = 0;
            if (filled_ == 0)
                return false;
        }
        out = buffer_[at_++];
        return true;
    }

private:
    FLUXIMAGE* s_;
    std::uint8_t buffer_[4096];
    std::uint16_t filled_ = 0, at_ = 0;
};

// The operation whose code a stream's slot holds, for the image library,
// which finds this entry by name: 1 read (buffer, count), 2 read exactly
// (TRUE when count bytes were read), 3 size, 4 close, 5 seek (offset,
// origin), 6 go to (offset, TRUE when reached). -1 for another code.
extern "C" std::int32_t FLUX_lOperation(FLUXIMAGE* stream, std::uint32_t code, void* buffer, std::int32_t value,
                                        std::int32_t origin);

// The name of a file stream (for messages); empty for a memory stream.
const char* FLUX_pszNom(const FLUXIMAGE* stream);

} // namespace qx
