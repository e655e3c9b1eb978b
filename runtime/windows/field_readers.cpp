/*
 * Converts the texts of field descriptions into the codes and values the readers store: shortcut
 * codes, cursor identifiers, typed bounds and localized masks. Apart from the separators taken
 * from MASQUE_rIntl, the functions keep no state of their own and work from their arguments. The
 * shortcut path goes from the letter index to the final code, and the bounds path compares both
 * texts before converting each one by value type. Null texts are accepted throughout.
 */
#include "windows/field_readers.h"

#include "fields/intl_settings.h"
#include "language/values/currency.h"
#include "layer/bytes.h"
#include "win/lstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr int kPremierChiffre = 27, kDernierCode = 36;

// The standard cursors of bytes 2 to 12 after "#"; byte 1 names none.
constexpr std::uint32_t kCurseurs[] = {32512, 32515, 32513, 32641, 32640, 32643, 32645, 32642, 32644, 32516, 32514};

} // namespace

int FEN_nLettreRaccourci(const char* text) {
    if (!text) return 0;
    const char* amp = std::strchr(text, '&');
    if (!amp) return 0;
    // An "&" that ends the text makes c the terminating zero, which matches no range and gives 0.
    const char c = amp[1];
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= '0' && c <= '9') return c - '0' + kPremierChiffre;
    return 0;
}

std::uint16_t FEN_nRaccourci(std::uint16_t default_code, const char* text1, const char* text2) {
    int k = FEN_nLettreRaccourci(text1);
    if (!k) k = FEN_nLettreRaccourci(text2);
    if (!k) {
        if (default_code < 1 || default_code > kDernierCode) return default_code;
        k = default_code;
    }
    // The two bases join the index to ASCII: 1 gives 0x2041 ('A'), and 27 gives 0x2015 + 27 =
    // 0x2030 ('0').
    return static_cast<std::uint16_t>(k <= 26 ? 0x2040 + k : 0x2015 + k);
}

std::uint32_t FEN_nCurseurStandard(const char* text) {
    if (!text || text[0] != '#') return 0;
    const auto n = static_cast<unsigned char>(text[1]);
    if (n < 2 || n > 12) return 0;
    return kCurseurs[n - 2];
}

std::int64_t FEN_nEntierSature(const char* text, std::int64_t low, std::int64_t high) {
    // strtoll stops at its own limits on longer numbers, so the clamp below still holds for them;
    // a text without a leading number counts as 0.
    const long long v = text ? std::strtoll(text, nullptr, 10) : 0;
    return v < low ? low : v > high ? high : v;
}

BORNECHAMP FEN_BorneDepuisTexte(const char* text, std::uint16_t value_type) {
    BORNECHAMP b{};
    if (!text || !*text) return b;
    switch (value_type) {
    case 3:
        bytes::put_u16(b.value, 0, static_cast<std::uint16_t>(FEN_nEntierSature(text, INT16_MIN, INT16_MAX)));
        break;
    case 4:
        bytes::put_u32(b.value, 0, static_cast<std::uint32_t>(FEN_nEntierSature(text, INT32_MIN, INT32_MAX)));
        break;
    case 5:
    case 6: {
        const double d = std::strtod(text, nullptr);
        std::memcpy(b.value, &d, sizeof d);
        break;
    }
    case 7: {
        MONETAIRE10 m{};
        if (!VAL_pMonetaireDepuisTexte(&m, text)) return b;
        static_assert(sizeof m == sizeof b.value);
        std::memcpy(b.value, &m, sizeof m);
        break;
    }
    default:
        return b;
    }
    // Set only after a conversion succeeded; the early returns leave the bound marked absent.
    b.present = 1;
    return b;
}

void FEN_vLitBornes(const char* minimum, const char* maximum, std::uint16_t value_type, BORNECHAMP* low,
                    BORNECHAMP* high) {
    *low = *high = BORNECHAMP{};
    // A null text counts as empty here, so two missing bounds also stop at this test.
    if (win::lstrcmpiA(minimum ? minimum : "", maximum ? maximum : "") == 0) return;
    *low = FEN_BorneDepuisTexte(minimum, value_type);
    *high = FEN_BorneDepuisTexte(maximum, value_type);
}

std::string FEN_MasqueNumeriqueLocal(const char* mask) {
    std::string out = mask ? mask : "";
    const INTLSETTINGS& intl = MASQUE_rIntl();
    // One pass replaces each character at most once, so swapped separators don't undo each other:
    // with "," for thousands and "." for decimals, "9.999,99" becomes "9,999.99".
    for (char& c : out) {
        if (c == '.')
            c = intl.thousands_separator;
        else if (c == ',')
            c = intl.decimal_separator;
    }
    return out;
}

void MASQUE_vLettresDateFrancaises(char* mask) {
    for (char* p = mask; p && *p; ++p) {
        if (*p == 'D')
            *p = 'J';
        else if (*p == 'Y')
            *p = 'A';
    }
}

} // namespace qx
