// The field description readers' shared rules: shortcut codes, standard
// cursors, minimum and maximum by value type, and the localised masks.
#include "windows/field_readers.h"

#include "fields/intl_settings.h"
#include "language/values/currency.h"
#include "layer/bytes.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

// The expected codes are 0x2000 plus the upper-case character after the first '&', so "f&ond"
// gives 0x2000 + 0x4F. The second text counts when the first has no marker. With no usable letter
// the default code decides: 1 to 26 map to A to Z (3 gives 0x43), 27 to 36 map to 0 to 9 (36 gives
// 0x39), and 40 comes back unchanged.
TEST(FieldReaders, ShortcutCodes) {
    struct Case {
        std::uint16_t default_code;
        const char* text1;
        const char* text2;
        std::uint16_t code;
    } cases[] = {
        {0, "&Ouvrir", nullptr, 0x204F}, {0, "f&ond", nullptr, 0x204F}, {0, "Choix &2", nullptr, 0x2032},
        {0, "Choix &0", nullptr, 0x2030}, {3, "Sans", nullptr, 0x2043},  {40, "Sans", nullptr, 40},
        {0, "Sans", nullptr, 0},          {5, "& blanc", nullptr, 0x2045}, {0, "Sans", "&Items", 0x2049},
        {0, "&A et &B", nullptr, 0x2041}, {36, nullptr, nullptr, 0x2039}, {27, "&é", nullptr, 0x2030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FEN_nRaccourci(c.default_code, c.text1, c.text2), c.code) << (c.text1 ? c.text1 : "-");
}

TEST(FieldReaders, StandardCursors) {
    struct Case {
        unsigned char byte;
        std::uint32_t cursor;
    } cases[] = {{1, 0}, {2, 32512}, {3, 32515}, {4, 32513}, {5, 32641}, {6, 32640}, {7, 32643},
                 {8, 32645}, {9, 32642}, {10, 32644}, {11, 32516}, {12, 32514}, {13, 0}, {'A', 0}};
    for (const Case& c : cases) {
        // The number is the raw byte after '#', not decimal digits, which is why 'A' (65) is out
        // of range. Bytes 2 to 12 give a cursor; 1 and 13 are the nearest values outside and give
        // 0.
        const char text[] = {'#', static_cast<char>(c.byte), 0};
        EXPECT_EQ(FEN_nCurseurStandard(text), c.cursor) << int(c.byte);
    }
    EXPECT_EQ(FEN_nCurseurStandard("MAIN.CUR"), 0u);
    EXPECT_EQ(FEN_nCurseurStandard("#"), 0u);
}

TEST(FieldReaders, BoundsByValueType) {
    BORNECHAMP low, high;
    // Type 3 is read back as 16 bits and type 4 as 32. The getters return unsigned values, so each
    // is cast before a negative bound is compared.
    FEN_vLitBornes("-5", "70000", 3, &low, &high);
    EXPECT_EQ(low.present, 1);
    EXPECT_EQ(static_cast<std::int16_t>(bytes::get_u16(low.value, 0)), -5);
    EXPECT_EQ(high.present, 1);
    EXPECT_EQ(static_cast<std::int16_t>(bytes::get_u16(high.value, 0)), 32767) << "saturated, not wrapped to 4464";
    FEN_vLitBornes("-40000", "0", 3, &low, &high);
    EXPECT_EQ(static_cast<std::int16_t>(bytes::get_u16(low.value, 0)), -32768);

    FEN_vLitBornes("-5", "70000", 4, &low, &high);
    EXPECT_EQ(static_cast<std::int32_t>(bytes::get_u32(high.value, 0)), 70000);
    FEN_vLitBornes("-5", "5000000000", 4, &low, &high);
    EXPECT_EQ(static_cast<std::int32_t>(bytes::get_u32(high.value, 0)), 2147483647);

    for (std::uint16_t type : {5, 6}) {
        FEN_vLitBornes("1.5", "", type, &low, &high);
        double d = 0;
        // The value is held as raw bytes, so it is copied out instead of being read through a
        // double pointer. 1.5 has an exact binary form, which makes plain equality sound here.
        std::memcpy(&d, low.value, sizeof d);
        EXPECT_EQ(d, 1.5);
        EXPECT_EQ(high.present, 0) << "an empty text gives no value";
    }

    FEN_vLitBornes("0", "12.25", 7, &low, &high);
    MONETAIRE10 m{};
    std::memcpy(&m, high.value, sizeof m);
    MONETAIRE10 expected{};
    VAL_pMonetaireDepuisTexte(&expected, "12.25");
    EXPECT_EQ(monetaire_raw(m), monetaire_raw(expected));
    // A minimum of "0" is a real bound: presence depends on the text, not on the value being
    // non-zero.
    EXPECT_EQ(low.present, 1);

    // Texts and dates take no range; equal texts (without case) give none.
    FEN_vLitBornes("a", "z", 12, &low, &high);
    // Low was present after the previous call, so a sum of 0 also shows that the reader clears old
    // flags.
    EXPECT_EQ(low.present + high.present, 0);
    FEN_vLitBornes("10", "10", 4, &low, &high);
    EXPECT_EQ(low.present + high.present, 0);
    FEN_vLitBornes("", "", 4, &low, &high);
    EXPECT_EQ(low.present + high.present, 0);
    FEN_vLitBornes("1e", "1E", 5, &low, &high);
    EXPECT_EQ(low.present + high.present, 0);
}

TEST(FieldReaders, OwnNumericMaskTakesTheMachineSeparators) {
    win::WriteProfileStringA("intl", "sThousand", ",");
    win::WriteProfileStringA("intl", "sDecimal", ".");
    // The separators written to the profile take effect in the mask after this call, so it is
    // repeated once the keys are removed.
    MASQUE_vInitIntl();
    // Both separators swap in one pass; replacing '.' and then ',' over the whole text would turn
    // them all into the same character.
    EXPECT_EQ(FEN_MasqueNumeriqueLocal("999.999,99"), "999,999.99");
    win::WriteProfileStringA("intl", "sThousand", nullptr);
    win::WriteProfileStringA("intl", "sDecimal", nullptr);
    MASQUE_vInitIntl();
    EXPECT_EQ(FEN_MasqueNumeriqueLocal("999.999,99"), "999.999,99");
}

TEST(FieldReaders, DateLettersBecomeFrench) {
    // The letters are replaced in place, so the mask must be a writable array and not a literal.
    char mask[] = "DD/MM/YYYY dd yy";
    MASQUE_vLettresDateFrancaises(mask);
    EXPECT_STREQ(mask, "JJ/MM/AAAA dd yy");
}

} // namespace
} // namespace qx
