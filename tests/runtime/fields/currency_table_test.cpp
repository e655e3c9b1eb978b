// The currency table: its envelope written and read back (scrambled with a
// key or not, damaged ones refused and leaving the table empty), the
// look-ups by index and name, and amounts converted through the euro.
#include "runtime/foundation/file_layer_fixture.h"

#include "fields/currency_table.h"
#include "foundation/instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qx;

// Rates are whole millionths: 6559570 / 1000000 = 6.55957. A rate says how many units make one
// euro.
constexpr std::int32_t kFranc = 6559570; // 6.55957 francs to the euro

// The EURO_ functions work on one shared table and take no handle to it, so the fixture empties it
// before and after each test. The tests rely on the order of filling: EUR is 0, FRF 1 and libre 2.
class CurrencyTable : public FileLayer {
protected:
    void SetUp() override {
        FileLayer::SetUp();
        EURO_vVideTable();
        EURO_nAjouteMonnaie(kTauxEuro, "EUR");
        EURO_nAjouteMonnaie(kFranc, "FRF");
        EURO_nAjouteMonnaie(1000000, "libre");
    }
    void TearDown() override {
        EURO_vVideTable();
        FileLayer::TearDown();
    }
    // Saves through the C: drive of the file layer and reads the raw bytes back from the directory
    // behind it. Each call writes the same file, but the vector returned is a copy and outlives
    // the next save.
    std::vector<std::uint8_t> saved(const char* key) {
        EXPECT_EQ(EURO_nSauveTable("C:\\T.BIN", key), 0);
        const std::string bytes = read_file(c_dir() + "/T.BIN");
        return {bytes.begin(), bytes.end()};
    }
    // An amount that cannot be written gives "(invalid)", so a failed conversion shows up as a
    // text that does not match.
    static std::string amount(const MONETAIRE10& m) {
        char text[40];
        return CMonnaie(m).bVersTexte(text) ? text : "(invalid)";
    }
    // Text that cannot be read marks the test as failed but does not stop it, and the amount is
    // still returned.
    static MONETAIRE10 value(const char* text) {
        CMonnaie m;
        EXPECT_TRUE(m.bDeTexte(text)) << text;
        return m.valeur();
    }
};

TEST_F(CurrencyTable, LookUpsByIndexAndName) {
    EXPECT_EQ(EURO_nNbMonnaies(), 3);
    EXPECT_EQ(EURO_lGetTaux(1, win::FALSE), kFranc);
    EXPECT_EQ(EURO_lGetTaux(kMonnaieDefaut, win::TRUE), kTauxEuro) << "the default: currency 0";
    EXPECT_EQ(EURO_lGetTaux(kAucuneMonnaie, win::TRUE), kTauxAbsent);
    // Index 3 is one past the last currency; it gives the absent rate, as the "no currency" index
    // does.
    EXPECT_EQ(EURO_lGetTaux(3, win::TRUE), kTauxAbsent);
    EXPECT_STREQ(EURO_pszGetNom(1, win::FALSE), "FRF");
    EXPECT_EQ(EURO_pszGetNom(7, win::FALSE), nullptr);
    // Upper and lower case are the same to the search. An unknown name gives -2, where adding to a
    // full table gives -1.
    EXPECT_EQ(EURO_nChercheNom("frf"), 1);
    EXPECT_EQ(EURO_nChercheNom("USD"), -2);
    EXPECT_TRUE(EURO_bMonnaieValide(kMonnaieDefaut));
    EXPECT_TRUE(EURO_bMonnaieValide(2));
    EXPECT_FALSE(EURO_bMonnaieValide(3));
    EXPECT_TRUE(EURO_bEuroDeReference());
    ASSERT_NE(pGetTauxDeChangeInDLLEXE(), nullptr);
    EXPECT_EQ(pGetTauxDeChangeInDLLEXE()->rates[1], kFranc);
    // Adding returns the index of the new currency, 3 here as three are already there.
    EXPECT_EQ(EURO_nAjouteMonnaie(5, "TOOLONGNAME"), 3);
    EXPECT_STREQ(EURO_pszGetNom(3, win::FALSE), "TOOLONG") << "7 characters kept";
    while (EURO_nNbMonnaies() < kMonnaiesMax) EURO_nAjouteMonnaie(1, "X");
    // A full table refuses the currency and keeps its count.
    EXPECT_EQ(EURO_nAjouteMonnaie(1, "Y"), -1);
    EXPECT_EQ(EURO_nNbMonnaies(), kMonnaiesMax);
    // Once the table is empty the pointer to the rates is null, so callers have to test it. The
    // euro still counts as the reference.
    EURO_vVideTable();
    EXPECT_EQ(pGetTauxDeChangeInDLLEXE(), nullptr);
    EXPECT_EQ(EURO_lGetTaux(kMonnaieDefaut, win::TRUE), kTauxAbsent);
    EXPECT_TRUE(EURO_bEuroDeReference());
}

TEST_F(CurrencyTable, TheEnvelopeIsWrittenAndReadBack) {
    for (const char* key : {"", "fourteen-chars"}) {
        SCOPED_TRACE(key);
        const std::vector<std::uint8_t> envelope = saved(key);
        // 14 bytes of header, 2 for the count and 12 for each currency make 52. A key adds a check
        // byte at the end, making 53.
        ASSERT_EQ(envelope.size(), 14u + 2 + 3 * 12 + (key[0] ? 1 : 0));
        // The signature stays readable even when a key scrambles the rest.
        EXPECT_EQ(std::string(envelope.begin(), envelope.begin() + 9), "mz-TFv1.0");
        EURO_vVideTable();
        EXPECT_EQ(EURO_nChargeEnveloppe(envelope.data(), envelope.size(), key), 0);
        EXPECT_EQ(EURO_nNbMonnaies(), 3);
        EXPECT_EQ(EURO_lGetTaux(1, win::FALSE), kFranc);
        // This name is put into the language of the instance on loading, so it can differ from the
        // one saved.
        EXPECT_STREQ(EURO_pszGetNom(2, win::FALSE), EXE_bFrancais() ? "libre" : "free ");
    }
}

TEST_F(CurrencyTable, DamagedEnvelopesLeaveTheTableEmpty) {
    const std::vector<std::uint8_t> good = saved("fourteen-chars");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* key;
        int result;
    } cases[] = {
        {"short", {good.begin(), good.begin() + 8}, "fourteen-chars", 8},
        {"wrong key", good, "another-key", -3},
        {"bad magic", good, "fourteen-chars", -2},
        {"check byte", good, "fourteen-chars", -3},
        {"cut", {good.begin(), good.end() - 5}, "fourteen-chars", -4},
        {"count too large", good, "", -4},
    };
    // The signature is compared with its case: M for m is enough to refuse it.
    cases[2].bytes[0] = 'M';
    // One flipped bit in the last byte, the check byte, gives the same -3 as a wrong key.
    cases[3].bytes.back() ^= 1;
    // A plain block whose count promises more rows than it has.
    cases[5].bytes = saved("");
    // The count starts at byte 14, right after the header. It now promises 9 rows where the block
    // has 3.
    cases[5].bytes[14] = 9;
    for (const Case& c : cases) {
        // A currency is added before each load, so the count of 0 afterwards proves that the
        // failed load emptied the table.
        EURO_nAjouteMonnaie(kTauxEuro, "EUR");
        EXPECT_EQ(EURO_nChargeEnveloppe(c.bytes.data(), c.bytes.size(), c.key), c.result) << c.what;
        EXPECT_EQ(EURO_nNbMonnaies(), 0) << c.what;
    }
    // No data at all is not an error.
    EXPECT_EQ(EURO_nChargeEnveloppe(nullptr, 0, ""), 0);
}

TEST_F(CurrencyTable, ScramblingWithAndWithoutKey) {
    const std::uint8_t plain[4] = {1, 2, 3, 250};
    // One byte longer than the plain data, for the check byte; the length passed to both calls
    // leaves it out.
    std::uint8_t out[5] = {}, back[4] = {};
    EURO_vBrouille(plain, out, "ab", 4);
    EXPECT_EQ(out[0], 1 ^ 'a');
    EXPECT_EQ(out[1], 2 ^ 'b');
    // The two-letter key starts again at the third byte.
    EXPECT_EQ(out[2], 3 ^ 'a');
    // The check byte is the sum of the plain bytes, kept to 8 bits: 256 becomes 0.
    EXPECT_EQ(out[4], (1 + 2 + 3 + 250) & 0xFF);
    EXPECT_TRUE(EURO_bDebrouille(out, back, "ab", 4));
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 4), std::vector<std::uint8_t>(plain, plain + 4));
    // Filled with 9 so that a byte left alone can be told from one written.
    std::uint8_t copy[5] = {9, 9, 9, 9, 9};
    EURO_vBrouille(plain, copy, "", 4);
    EXPECT_EQ(copy[3], 250);
    EXPECT_EQ(copy[4], 9) << "no check byte without a key";
    EXPECT_TRUE(EURO_bDebrouille(copy, back, "", 4));
}

TEST_F(CurrencyTable, AmountsConvertThroughTheEuro) {
    MONETAIRE10 r{};
    ASSERT_TRUE(EURO_bVersEuro(value("655.957"), &r, kFranc));
    EXPECT_EQ(amount(r), "100");
    ASSERT_TRUE(EURO_bDepuisEuro(value("100"), &r, kFranc));
    EXPECT_EQ(amount(r), "655.957");
    ASSERT_TRUE(EURO_bConvertit(value("12.5"), &r, kTauxEuro, kTauxEuro));
    EXPECT_EQ(amount(r), "12.5") << "the same rate copies";
    // Two steps in one: 6.55957 francs are 1 euro, and at two units to the euro that makes 2.
    ASSERT_TRUE(EURO_bConvertit(value("6.55957"), &r, kFranc, 2 * kTauxEuro));
    EXPECT_EQ(amount(r), "2");
    CMonnaie franc(value("10"));
    // Convertit returns a new amount, whereas Arrondit and Soustrait change the object. 10 /
    // 6.55957 = 1.5244..., rounded to 1.52.
    CMonnaie euro = franc.Convertit(kFranc, kTauxEuro);
    euro.Arrondit(2);
    EXPECT_EQ(amount(euro.valeur()), "1.52");
    // The difference is exactly zero, so rounding drops the further digits from the value and not
    // just from its text.
    euro.Soustrait(CMonnaie(value("1.52")));
    EXPECT_TRUE(euro.bEstNul());
}

TEST_F(CurrencyTable, InvalidAmounts) {
    // The third word, 0x8000, marks the amount as invalid. Its other parts are 0, yet it does not
    // count as zero, and converting it gives an invalid amount again.
    const CMonnaie invalid(0, 0, 0x8000);
    char text[40];
    EXPECT_TRUE(invalid.bEstInvalide());
    EXPECT_FALSE(invalid.bEstNul());
    EXPECT_FALSE(invalid.bVersTexte(text));
    EXPECT_TRUE(invalid.Convertit(kFranc, kTauxEuro).bEstInvalide());
    // A bare CMonnaieBase answers yes to both questions, unlike the invalid CMonnaie above, so
    // zero does not imply valid here.
    const CMonnaieBase bare;
    EXPECT_TRUE(bare.bEstNul());
    EXPECT_TRUE(bare.bEstInvalide());
    CMonnaie m;
    // A failed reading leaves the object invalid, not at zero.
    EXPECT_FALSE(m.bDeTexte(std::string(40, '9').c_str())) << "beyond the range of currency numbers";
    EXPECT_TRUE(m.bEstInvalide());
    CMonnaie n(value("3"));
    // One invalid operand is enough to spoil a valid amount.
    n.Soustrait(invalid);
    EXPECT_TRUE(n.bEstInvalide());
    MONETAIRE10 r{};
    EXPECT_FALSE(EURO_bVersEuro(value("1"), &r, 0)) << "a zero rate divides by zero";
}

} // namespace
