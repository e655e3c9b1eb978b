// BSTR texts: a 32-bit byte length, the UTF-16 characters and a zero, the
// text designated by its first character.
#include "win/oleauto.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {
// Keeps the byte count within 32 bits: 0x3FFFFFF0 characters make 0x7FFFFFE0 bytes, with room left
// for the length and the zero.
constexpr UINT kMaxLength = 0x3FFFFFF0u;

std::uint32_t* header_of(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }
} // namespace

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    if (length > kMaxLength)
        return nullptr;
    auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // Counts bytes, without the zero: "abc" stores 6.
    block[0] = length * static_cast<UINT>(sizeof(OLECHAR));
    BSTR s = reinterpret_cast<BSTR>(block + 1);
    if (text)
        std::memcpy(s, text, length * sizeof(OLECHAR));
    else
        std::memset(s, 0, length * sizeof(OLECHAR));
    s[length] = 0;
    return s;
}

BSTR SysAllocString(LPCOLESTR text) {
    if (!text)
        return nullptr;
    UINT n = 0;
    // Can stop one above the limit, so that SysAllocStringLen refuses an overlong text instead of
    // shortening it.
    while (text[n] && n <= kMaxLength)
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(header_of(text));
}

// Read from the header, so zeros inside the text count too; a null BSTR is an empty text.
UINT SysStringLen(BSTR text) { return text ? *header_of(text) / static_cast<UINT>(sizeof(OLECHAR)) : 0; }

} // namespace win
