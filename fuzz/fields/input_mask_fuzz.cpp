// Fuzz target over the input-mask engine: a mask kind, code, maximum
// length, caret and selection, a mask text (as descriptions give them), a
// starting text and keys typed one by one. The text buffer is exactly as
// large as the engine's contract asks, so any write past it is caught.
#include "fields/input_masks.h"

#include "input_pieces.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using fuzzing::piece;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint8_t* p = data + 5;
    const std::uint8_t* end = data + std::min<std::size_t>(size, 600);
    const std::uint16_t kind = data[0] % 7, code = data[1], max_length = data[2];
    std::uint16_t caret = data[3], selection_end = data[4];
    const std::string mask = piece(p, end, 80);
    const std::string start = piece(p, end, 200);
    const std::size_t capacity = std::max<std::size_t>({64, max_length + 1u, start.size() + 1});
    std::vector<char> text(capacity);
    std::memcpy(text.data(), start.c_str(), std::min(start.size() + 1, capacity));
    text[capacity - 1] = 0;
    const bool no_mask = (data[0] & 0x80) != 0;
    for (; p < end; ++p) {
        std::uint16_t full = 0;
        qx::MASQUE_bVerifieSaisie(no_mask ? nullptr : mask.c_str(), text.data(), *p, &caret, selection_end, &full,
                                  max_length, code, kind);
        if (std::memchr(text.data(), 0, capacity) == nullptr) __builtin_trap();
        selection_end = caret;
    }
    return 0;
}
