// Trimming and folding of texts.
#include "foundation/text_utils.h"

#include <array>
#include <cstring>

namespace qx {

namespace {

// Builds the table in layers: each byte first maps to itself, then lower-case letters and accented
// ranges are overwritten. Byte 233 thus becomes 'E', while digits, signs and bytes outside the
// ranges stay unchanged.
constexpr std::array<unsigned char, 256> make_folding() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<unsigned char>(c - 32);
    struct Range {
        int first, last;
        char to;
    };
    constexpr Range accents[] = {
        {192, 198, 'A'}, {224, 230, 'A'}, {199, 199, 'C'}, {231, 231, 'C'}, {200, 203, 'E'},
        {232, 235, 'E'}, {204, 207, 'I'}, {236, 239, 'I'}, {208, 208, 'D'}, {240, 240, 'D'},
        {209, 209, 'N'}, {241, 241, 'N'}, {210, 214, 'O'}, {216, 216, 'O'}, {242, 246, 'O'},
        {248, 248, 'O'}, {217, 220, 'U'}, {249, 252, 'U'}, {221, 221, 'Y'}, {253, 253, 'Y'},
        {255, 255, 'Y'},
    };
    for (const auto& r : accents)
        for (int c = r.first; c <= r.last; ++c)
            t[c] = static_cast<unsigned char>(r.to);
    return t;
}

constexpr auto kFolding = make_folding();

} // namespace

char* UTIL_pszSupprimeEspacesDroite(char* text) {
    if (!text)
        return text;
    std::size_t n = std::strlen(text);
    // The test on n ends the loop for a text made of spaces only, which becomes empty. Tabs are
    // kept.
    while (n > 0 && text[n - 1] == ' ')
        --n;
    text[n] = 0;
    return text;
}

char* UTIL_pszTronqueEspaces(char* text, std::size_t n) {
    // The text is cut to n - 1 characters before trimming: "ab cd" with n = 4 becomes "ab ", then
    // "ab". The buffer must hold at least n bytes.
    if (text && n != 0)
        text[n - 1] = 0;
    return UTIL_pszSupprimeEspacesDroite(text);
}

char* UTIL_pszSupprimeEspacesGauche(char* text) {
    if (!text)
        return text;
    std::size_t lead = 0;
    while (text[lead] == ' ')
        ++lead;
    // Source and destination overlap, hence memmove; the extra byte carries the terminator.
    if (lead)
        std::memmove(text, text + lead, std::strlen(text + lead) + 1);
    return text;
}

// Trimming the right end first leaves fewer bytes for the left trim to shift.
char* UTIL_pszSupprimeEspaces(char* text) { return UTIL_pszSupprimeEspacesGauche(UTIL_pszSupprimeEspacesDroite(text)); }

unsigned char UTIL_cSansAccent(unsigned char c) { return kFolding[c]; }

void UTIL_vMajusculeSansAccent(char* text) {
    if (!text)
        return;
    // Where char is signed, accented letters are negative, so the cast is needed to keep the index
    // within the table.
    for (; *text; ++text)
        *text = static_cast<char>(kFolding[static_cast<unsigned char>(*text)]);
}

win::BOOL UTIL_bEgalSansCasse(const char* a, const char* b) {
    // Two null texts are equal; a null and a non-null text are not.
    if (!a || !b)
        return a == b;
    for (;; ++a, ++b) {
        if (kFolding[static_cast<unsigned char>(*a)] != kFolding[static_cast<unsigned char>(*b)])
            return win::FALSE;
        // Only the zero byte folds to zero, so reaching it here means both texts end together.
        if (*a == 0)
            return win::TRUE;
    }
}

void UTIL_vCopieBloc(void* destination, const void* source, std::size_t size) {
    if (destination && source && size)
        std::memmove(destination, source, size);
}

// Copies at most size - 1 characters and terminates the result. Since strnlen stops at `most`, the
// source needs no terminator within that length. With size 5 and most 10, "abcdefgh" gives "abcd".
void UTIL_vCopieTexteBorne(char* out, std::size_t size, const char* text, std::size_t most) {
    if (!out || !size) return;
    std::size_t n = text ? strnlen(text, most) : 0;
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

} // namespace qx
