// The environment copy and its look-up.
#include "foundation/environment_copy.h"

#include "foundation/memory.h"
#include "win/environment.h"

#include <cstdint>
#include <cstring>

namespace qx {

namespace {

struct EnvironmentCopy {
    char* text = nullptr;
};
// The one copy that the functions below share. A null text means that no copy exists, while an
// empty or null block gives an empty string.
EnvironmentCopy environment;

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

win::BOOL EXE_CopieEnvironnement(const char* block) {
    // The old copy goes first, so a failure below cannot leave a stale one behind.
    EXE_LibereEnvironnement();
    // Entries and the offset of the final zero. The copy takes at most one
    // byte more per entry (CR LF for a zero), so that bound is exact enough.
    std::uint64_t entries = 0, end = 0;
    if (block)
        while (block[end]) {
            end += std::strlen(block + end) + 1;
            ++entries;
        }
    // `end` already counts the zero of each entry. For A=1 and B=2, end is 8 and entries is 2, so
    // 11 bytes are asked for and 9 are used: two lines of 3, one CR LF and the final zero.
    std::uint64_t size = end + entries + 1;
    if (size > 0xFFFFFFFFu)
        return win::FALSE;
    char* out = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(size), gmem::MoveableZero));
    if (!out)
        return win::FALSE;
    char* at = out;
    bool first = true;
    // `entries` is tested first because a null block leaves it 0 and must not be dereferenced.
    for (const char* entry = block; entries && *entry; entry += std::strlen(entry) + 1, first = false) {
        if (!first) {
            *at++ = '\r';
            *at++ = '\n';
        }
        // Leading spaces are dropped, and upper-casing stops at the first character that is not a
        // letter or digit: Temp=c:\x becomes TEMP=c:\x, its value untouched.
        const char* p = entry;
        while (*p == ' ')
            ++p;
        while (*p && is_alnum(*p))
            *at++ = upper(*p++);
        while (*p)
            *at++ = *p++;
    }
    *at = 0;
    environment.text = out;
    return win::TRUE;
}

win::BOOL EXE_CopieEnvironnementProcessus() {
    char* block = win::GetEnvironmentStringsA();
    win::BOOL ok = EXE_CopieEnvironnement(block);
    if (block)
        win::FreeEnvironmentStringsA(block);
    return ok;
}

void EXE_LibereEnvironnement() {
    if (environment.text)
        MEM_Libere(environment.text);
    environment = EnvironmentCopy{};
}

const char* EXE_pGetEnvironnement() { return environment.text; }

win::BOOL EXE_bChercheEnvironnement(char* name, char* out, int size) {
    if (out && size > 0)
        out[0] = 0;
    if (!name || !environment.text)
        return win::FALSE;
    for (char* p = name; *p; ++p)
        *p = upper(*p);
    std::size_t n = std::strlen(name);
    for (const char* line = environment.text; *line;) {
        const char* cr = std::strchr(line, '\r');
        std::size_t length = cr ? static_cast<std::size_t>(cr - line) : std::strlen(line);
        // This is a prefix test, so the name needs its = sign: TEMP alone would also match
        // TEMPLATE=x. What is copied out is the whole line, name included.
        if (std::strncmp(line, name, n) == 0) {
            if (out && size > 0) {
                std::size_t room = static_cast<std::size_t>(size) - 1;
                std::size_t copy = length < room ? length : room;
                std::memcpy(out, line, copy);
                out[copy] = 0;
            }
            return win::TRUE;
        }
        if (!cr)
            break;
        line = cr + 2;
    }
    return win::FALSE;
}

} // namespace qx
