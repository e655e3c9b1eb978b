// The euro fields' display mask: numbers laid into the mask place by place,
// shown amounts read back, numbers checked against the mask, and the
// bounded copies it writes with.
#include "support/temp_data_dir.h"

#include "fields/numeric_mask_object.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;

// The separators a test writes stay in the profile after its body ends, so the fixture removes
// both entries and the next test starts from the defaults again.
class NumericMaskObject : public TempDataDir {
protected:
    // A null value deletes the profile entry, which is different from the empty value tried
    // further down. Both go before the base class tears its directory down.
    void TearDown() override {
        win::WriteProfileStringA("intl", "sDecimal", nullptr);
        win::WriteProfileStringA("intl", "sThousand", nullptr);
        TempDataDir::TearDown();
    }
    // A refusal becomes the text "(refused)", so one string comparison covers both the return
    // value and the output. With bare set, 1234.5 comes out as 1234,50 instead of 1.234,50 EUR.
    static std::string shown(const CMasqueNumerique& m, const char* number, bool bare = false) {
        char out[64];
        if (!m.bFormate(number, out, sizeof out, bare)) return "(refused)";
        return out;
    }
};

TEST_F(NumericMaskObject, NumbersAreLaidIntoTheMask) {
    CMasqueNumerique m;
    struct Case {
        const char *mask, *number, *text, *bare;
    } cases[] = {
        {"999.999,99 $", "1234.5", "1.234,50 EUR", "1234,50"},
        {"999.999,99 $", "-5", "5,00 EUR", "5,00"},      // no sign place
        {"+9999,99", "-12.3", "-12,30", "-12,30"},
        {"0000", "12", "0012", "12"},
        {"99,9", "5", "5,0", "5,0"},
        {"99,9", "", "00,0", "00,0"},
        {"99,9", "1.2345", "1,2", "1,2"},                 // decimals beyond the places are dropped
        {"9.999,99", "12345", "(refused)", "(refused)"},  // five integer digits
        {"999.9", "12345", "(refused)", "(refused)"},
        {"999.0", "1234", "123 4", "1234"},               // no "9" after the separator: a space
        {"9.990", "1234", "1.234", "1234"},
        {"9.999", "5", "5", "5"},                         // no separator before the first digit
        {"(999)", "42", "(42)", "42"},
    };
    // One object serves all rows, so a new mask has to replace the former one completely. The
    // table text "EUR" takes the place of the "$" in the mask, and the bare form leaves it out.
    for (const Case& k : cases) {
        m.SetMasque(k.mask);
        m.SetTableCaracteres("EUR");
        EXPECT_EQ(shown(m, k.number), k.text) << k.mask << " " << k.number;
        EXPECT_EQ(shown(m, k.number, true), k.bare) << k.mask << " " << k.number;
    }
}

TEST_F(NumericMaskObject, WithoutAMaskTheNumberIsCopied) {
    CMasqueNumerique m;
    EXPECT_EQ(m.pszMasque(), nullptr);
    EXPECT_EQ(m.nNbDecimales(), 0);
    EXPECT_EQ(shown(m, "-12.5"), "-12.5");
    EXPECT_TRUE(m.bRespecteMasque("anything"));
    m.SetMasque("99,99");
    EXPECT_EQ(m.nNbDecimales(), 2);
    // A null mask takes the earlier one away again.
    m.SetMasque(nullptr);
    EXPECT_EQ(m.pszMasque(), nullptr);
    m.SetMasque(std::string(40, '9').c_str());
    EXPECT_EQ(std::string(m.pszMasque()), std::string(32, '9')) << "32 characters kept";
}

TEST_F(NumericMaskObject, NumbersFitTheMaskOrNot) {
    CMasqueNumerique m;
    m.SetMasque("999,99");
    struct Case {
        const char* number;
        // "12,345" fails on its third decimal and "1234" on its fourth integer digit. A minus
        // passes although the mask has no sign place, and so do an empty text and a lone "-". Both
        // "." and "," are accepted before the decimals.
        bool fits;
    } cases[] = {{"12,345", false}, {"1234", false}, {"-12.5", true}, {"1a", false}, {"12,3,4", false},
                 {"999,99", true},  {"", true},      {"-", true},      {"--1", false}};
    for (const Case& k : cases) EXPECT_EQ(m.bRespecteMasque(k.number) != 0, k.fits) << k.number;
}

TEST_F(NumericMaskObject, ShownAmountsReadBack) {
    CMasqueNumerique m;
    char out[16];
    // The thousands dots and the currency text are dropped and the decimal comma becomes a point.
    ASSERT_TRUE(m.bVersNombre("1.234,50 EUR", out, sizeof out));
    EXPECT_STREQ(out, "1234.50");
    ASSERT_TRUE(m.bVersNombre("~-0,5", out, sizeof out));
    EXPECT_STREQ(out, "-0.5");
    // Four bytes hold three characters and the terminator. The call reports failure but still
    // leaves "123" behind, properly ended.
    char small[4];
    EXPECT_FALSE(m.bVersNombre("12345", small, sizeof small));
    EXPECT_STREQ(small, "123");
    m.SetMasque("999.999,99 $");
    EXPECT_FALSE(m.bFormate("1234.5", small, sizeof small, false)) << "too small a buffer";
    EXPECT_EQ(std::string(small).size(), 3u);
}

TEST_F(NumericMaskObject, TheSeparatorsComeFromIntl) {
    // Both entries are written before the object that is to work with them is built; the second
    // object below follows the same order.
    win::WriteProfileStringA("intl", "sDecimal", ".");
    win::WriteProfileStringA("intl", "sThousand", ",");
    CMasqueNumerique m;
    EXPECT_EQ(m.cDecimal(), '.');
    EXPECT_EQ(m.cMilliers(), ',');
    m.SetMasque("999,999.99");
    EXPECT_EQ(shown(m, "1234.5"), "1,234.50");
    win::WriteProfileStringA("intl", "sDecimal", "");
    CMasqueNumerique none;
    EXPECT_EQ(none.cDecimal(), '\0') << "an empty value gives no separator";
    // With no decimal separator the point in "99.99" opens no decimal places, hence 0.
    none.SetMasque("99.99");
    EXPECT_EQ(none.nNbDecimales(), 0);
}

TEST_F(NumericMaskObject, BoundedCopiesAndAppends) {
    char b[4];
    EXPECT_TRUE(MASQUE_bCopieBornee("abc", b, sizeof b));
    EXPECT_FALSE(MASQUE_bCopieBornee("abcd", b, sizeof b));
    // The copy that failed has still filled the buffer with as much as fits.
    EXPECT_STREQ(b, "abc");
    EXPECT_FALSE(MASQUE_bCopieBornee("a", b, 0));
    // The position moves on with each accepted character, from 0 to 3. The fourth append is
    // refused because the last byte is kept for the terminator.
    std::size_t at = 0;
    EXPECT_TRUE(MASQUE_bAjouteCaractere(b, 'x', &at, sizeof b));
    EXPECT_TRUE(MASQUE_bAjouteCaractere(b, 'y', &at, sizeof b));
    EXPECT_TRUE(MASQUE_bAjouteCaractere(b, 'z', &at, sizeof b));
    EXPECT_FALSE(MASQUE_bAjouteCaractere(b, 'w', &at, sizeof b));
    EXPECT_EQ(b[3], 0);
    // Characters that are not digits are skipped without ending the count: 1, 2 and 3 count, and
    // the point stops it. Without a separator the whole text is counted.
    EXPECT_EQ(MASQUE_nNbChiffresAvant("12a3.45", '.'), 3);
    EXPECT_EQ(MASQUE_nNbChiffresAvant("123", '.'), 3);
    EXPECT_EQ(MASQUE_nNbChiffresAvant(nullptr, '.'), 0);
}

} // namespace
