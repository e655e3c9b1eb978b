// The interpreter's side of a call of a built-in function (CALLF): the
// arguments on the value stack are copied into the context's argument
// scratch, handed to the library registry in a call frame, and the outputs a
// handler marked are written back into the variables and fields they came
// from; the function's result goes to the context's result cell.
#pragma once

#include <cstdint>

namespace qx {

class VMCONTEXTE;
struct ScratchBlock;
struct BuiltinSite;
struct TypeDescriptor;

// The argument scratch: 500 bytes at a context's creation; every request
// takes at least 50 bytes (room for a value converted in place to a number
// text); a full block grows to the bytes used plus 1024 (or plus the request
// when larger), at most 65535 bytes.
namespace scratch {
constexpr std::uint16_t kMinimum = 50, kGrowth = 1024;
constexpr std::uint32_t kMaximum = 65535;
} // namespace scratch

// Takes room for `size` bytes in a scratch block and answers it. The block
// may move when it grows: offsets of earlier requests stay valid, their
// pointers do not. Raises 2604 when the block cannot grow (with detail 2601
// when the request would pass 65535 bytes).
std::uint8_t* VM_pAlloueScratch(VMCONTEXTE* ctx, ScratchBlock& block, std::uint32_t size);
// The bytes of room that a request of `size` bytes takes.
constexpr std::uint32_t VM_nRoomScratch(std::uint32_t size) { return size < scratch::kMinimum ? scratch::kMinimum : size; }

// The length of a text value by its type: 12 the dynamic string's length (0
// for null), 13 the descriptor's length, 14 the length byte (at most the
// capacity - 1), 15 up to the end byte (within the descriptor's length).
std::uint16_t VM_nTailleScratch(const void* storage, const TypeDescriptor& d);

// Calls the built-in function `code` (library x 256 + record + 1) with the
// `count` top cells of the value stack as its arguments (the deepest is
// argument 1). At most 50 arguments (else 2714 with detail 2601).
// `instruction`, when given, is the CALLF instruction of the running block
// that makes the call: it keeps the registry's choice for the types of its
// arguments (BuiltinSite) and uses it again while it holds.
void VM_vAppelleFonction(VMCONTEXTE* ctx, std::uint16_t code, int count, const std::uint8_t* instruction = nullptr);

// A CALLF instruction run by the run loop (`instruction`, in the code the
// context runs, its sp up to date; its ip is set past the instruction when
// the call goes through a frame): the
// call VM_vAppelleFonction makes. Answers how many bytes past the opcode the
// run goes on at when the instruction's site made the call by its direct
// form, which runs no code and moves only sp: 3, or 4 when the RESULT that
// follows the instruction was taken with it (the result pushed). 0 when the
// call went through a frame, which may have run code.
unsigned VM_nAppelleFonctionEnLigne(VMCONTEXTE* ctx, const std::uint8_t* instruction);

// The site of the CALLF instruction at `instruction` in the code the context
// runs, made when new; null when the code is not a block's.
BuiltinSite* VM_pSiteFonction(VMCONTEXTE* ctx, const std::uint8_t* instruction);

// Status bits a handler gives back in the frame.
namespace status {
constexpr std::uint16_t Suspend = 8, Nested = 2048;
}

} // namespace qx
