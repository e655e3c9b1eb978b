// Dates and times shown in the layout of their input mask and given back in
// their returned format, on a clock fixed at 14 March 2026 and with the
// machine's separators of the test.
#include "support/temp_data_dir.h"

#include "fields/date_time_formats.h"
#include "fields/intl_settings.h"
#include "functions/display_format.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;

// Exercises the conversion between the stored text of a date or time and the text a field
// displays, in both directions. The tests go through show() for stored to shown and store() for
// the way back, and both share the Case rows, whose stored and shown columns swap roles as input
// and expected result. The fixture pins the clock and the separators before each test, because
// missing parts of a date are completed from today and the layouts are drawn with the profile's
// separators.
constexpr std::uint16_t kDate = 10, kHeure = 11;

class DateTimeFormats : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The third member is the day of the week, which SystemTimeToFileTime ignores; the day of
        // the month is the 14.
        win::SYSTEMTIME st{2026, 3, 0, 14, 10, 0, 0, 0};
        win::FILETIME ft{};
        ASSERT_TRUE(win::SystemTimeToFileTime(&st, &ft));
        win::clock::set_virtual(win::filetime_value(ft));
        // With no offset the local date equals the pinned one, so the expected dates do not depend
        // on the machine's time zone.
        win::clock::set_local_offset(0);
        separators("/", ":");
    }
    void TearDown() override {
        // Null values delete both keys, and this runs before the base class's TearDown, while the
        // test's own profile is still in place.
        separators(nullptr, nullptr);
        win::clock::set_local_offset(std::nullopt);
        win::clock::set_real();
        TempDataDir::TearDown();
    }
    // Writing the profile is not enough: MASQUE_vInitIntl has to read the keys again before a
    // conversion uses them.
    static void separators(const char* date, const char* time) {
        win::WriteProfileStringA("intl", "sDate", date);
        win::WriteProfileStringA("intl", "sTime", time);
        MASQUE_vInitIntl();
    }
    // The type comes after both formats here but before them in store(). All three are 16-bit
    // numbers, so swapped arguments would still compile.
    static std::string show(const char* stored, std::uint16_t returned, std::uint16_t layout, std::uint16_t type,
                            bool blank = false) {
        char out[64];
        MASQUE_vValeurVersDateHeure(stored, out, sizeof out, returned, layout, type, blank);
        return out;
    }
    static std::string store(const char* shown, std::uint16_t returned, std::uint16_t layout, std::uint16_t type) {
        char out[64];
        MASQUE_vDateHeureVersValeur(shown, out, sizeof out, type, returned, layout);
        return out;
    }
};

// returned is the format number of the stored text and layout that of the shown text; the two are
// numbered alike but chosen independently.
struct Case {
    const char* stored;
    std::uint16_t returned, layout;
    const char* shown;
};

TEST_F(DateTimeFormats, StoredDatesShowInTheirMaskLayout) {
    const Case cases[] = {
        {"20011231", 6, 2, "31/12/2001"},
        {"", 6, 2, "__/__/____"},
        {"311201", 1, 1, "31/12/01"},
        {"31122001", 1, 1, "31/12/01"},     // a long text keeps the year's last two digits
        {"20011231", 5, 1, "31/12/01"},
        {"011231", 5, 2, "31/12/2001"},     // the century completes a two-digit year
        {"12312001", 4, 3, "12/31/01"},
        {"2001-12-31", 7, 6, "2001/12/31"},
        {"31/12/2001", 100, 4, "12/31/2001"},
        {"2001-12-31", 7, 7, "2001/12/31"},
        {"  2001", 2, 2, "__/__/____"},    // no day: nothing to show
        {"3112", 2, 2, "31/12/____"},
        {"31/12/2001", 0, 2, "31/12/2001"}, // format 0: the text as it is
        {"20011231", 6, 8, "2001/12/31"},   // 8: the SQL source's layout, none: 6
        {"20011231", 8, 2, "31/12/2001"},
        {"20011231", 9, 2, "20011231"},     // unknown formats leave the text
    };
    for (const Case& k : cases) EXPECT_EQ(show(k.stored, k.returned, k.layout, kDate), k.shown) << k.stored;
}

// Missing parts come from the fixed clock: "12/09/____" has day and month, takes 2026 and becomes
// 20260912, while "2005/__/__" takes 14 March.
TEST_F(DateTimeFormats, ShownDatesGoBackInTheirReturnedFormat) {
    const Case cases[] = {
        {"20011231", 6, 2, "31/12/2001"},
        {"20260315", 6, 2, "15/__/____"},   // a day alone: this month and year
        {"", 6, 2, "__/__/____"},           // nothing typed: nothing stored (trimmed by the caller)
        {"20050312", 6, 1, "12/03/05"},     // a two-digit year takes the century
        {"120305", 1, 2, "12/03/2005"},
        {"031205", 3, 1, "12/03/05"},
        {"2005-03-12", 7, 1, "12/03/05"},
        {"12/03/2005", 100, 1, "12/03/05"},
        {"20260912", 6, 2, "12/09/____"},
        {"20050314", 6, 6, "2005/__/__"},   // a year alone in a year-first layout: today's day and month
        {"20260714", 6, 2, "__/07/____"},   // a month alone: today's day and this year
        {"20260307", 6, 2, "7_/03/____"},   // one digit gets its zero
        {"31122001", 2, 100, "31/12/2001"},
        {"12312001", 4, 4, "12/31/2001"},
        {"31 12 2001", 0, 2, "31_12_2001"}, // format 0: placeholders become spaces
    };
    for (const Case& k : cases) {
        std::string r = store(k.shown, k.returned, k.layout, kDate);
        // Trims the padding an empty date may come back with. For a text of spaces only,
        // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is erased.
        r.erase(r.find_last_not_of(' ') + 1);
        EXPECT_EQ(r, k.stored) << k.shown;
    }
    EXPECT_EQ(store("", 6, 2, kDate), "");
    EXPECT_EQ(store("__/__/____", 7, 2, kDate), "") << "no year, no YYYY-MM-DD";
}

// Here 1 is hours and minutes, 2 adds seconds, 3 adds hundredths and 4 is the stored form with
// colons. A part the stored format lacks is filled with zeros ("1345" in layout 2 gives
// "13:45:00"), but a part missing from the text itself stays a placeholder ("13" gives "13:__").
TEST_F(DateTimeFormats, TimesBothWays) {
    const Case shown[] = {
        {"134502", 2, 2, "13:45:02"}, {"1345", 1, 1, "13:45"},        {"13450299", 3, 3, "13:45:02:99"},
        {"13:45:02", 4, 2, "13:45:02"}, {"1345", 1, 2, "13:45:00"},   {"", 2, 2, "__:__:__"},
        {"13", 1, 1, "13:__"},          {"134502", 2, 4, "13:45:02"}, {"1345", 0, 1, "1345"}, {"", 0, 2, ""},
    };
    for (const Case& k : shown) EXPECT_EQ(show(k.stored, k.returned, k.layout, kHeure), k.shown) << k.stored;
    const Case stored[] = {
        {"134502", 2, 2, "13:45:02"}, {"1345  ", 2, 2, "13:45:__"}, {"1345  00", 3, 2, "13:45:__"},
        {"0945", 1, 1, "9_:45"},      {"13:45:00", 4, 1, "13:45"},  {"        ", 3, 3, "__:__:__:__"},
        {"13450207", 3, 3, "13:45:02:7_"},
    };
    // Compared without trimming, as the blanks count: "13:45:__" in format 3 gives "1345  00", two
    // spaces for the untyped seconds and zeros for hundredths the layout does not have.
    for (const Case& k : stored) EXPECT_EQ(store(k.shown, k.returned, k.layout, kHeure), k.stored) << k.shown;
    EXPECT_EQ(store("__:__:__", 4, 2, kHeure), "") << "no hours, no HH:MM:SS";
}

TEST_F(DateTimeFormats, BlankValuesShowEmptyWithTheBlankOption) {
    EXPECT_EQ(show("", 6, 2, kDate, true), "");
    EXPECT_EQ(show("", 2, 3, kHeure, true), "");
    EXPECT_EQ(show("20011231", 6, 2, kDate, true), "31/12/2001");
}

TEST_F(DateTimeFormats, TheMachinesSeparatorsAreUsed) {
    separators(".", "h");
    EXPECT_EQ(show("20011231", 6, 2, kDate), "31.12.2001");
    EXPECT_EQ(show("20011231", 6, 7, kDate), "2001.12.31");
    EXPECT_EQ(store("31.12.2001", 6, 2, kDate), "20011231");
    EXPECT_EQ(show("134502", 2, 2, kHeure), "13h45h02");
    EXPECT_EQ(store("13h45h02", 2, 2, kHeure), "134502");
}

// The results are collected while the switch is on and checked once it is off again, since it
// stays set for later conversions until changed back.
TEST_F(DateTimeFormats, TheDisplayFormatSwitchHandsTextsThrough) {
    bSetFormatAffichage(1);
    const std::string shown = show("20011231", 6, 2, kDate);
    const std::string stored = store("31/12/2001", 6, 2, kDate);
    const std::string nothing = store("__/__/____", 6, 2, kDate);
    bSetFormatAffichage(0);
    EXPECT_EQ(shown, "20011231");
    EXPECT_EQ(stored, "31/12/2001");
    EXPECT_EQ(nothing, "") << "placeholders and separators only";
}

TEST_F(DateTimeFormats, LongOrOddTextsStayBounded) {
    const std::string long_text(200, '9');
    // Room for five characters and the terminator: the shown date stops at "99/99" and the stored
    // one at "99999".
    char small[6];
    MASQUE_vValeurVersDateHeure(long_text.c_str(), small, sizeof small, 6, 2, kDate, 0);
    EXPECT_STREQ(small, "99/99");
    MASQUE_vDateHeureVersValeur(long_text.c_str(), small, sizeof small, kDate, 6, 2);
    EXPECT_STREQ(small, "99999");
    // Only the length is checked for these texts: at most 10 characters for a date, as in
    // 31/12/2001, and 8 for a time with hundredths.
    for (const char* odd : {"_", "//////////", "-", "a/b/cdef", "1"}) {
        char out[64];
        MASQUE_vDateHeureVersValeur(odd, out, sizeof out, kDate, 6, 2);
        EXPECT_LE(std::string(out).size(), 10u) << odd;
        MASQUE_vDateHeureVersValeur(odd, out, sizeof out, kHeure, 3, 3);
        EXPECT_LE(std::string(out).size(), 8u) << odd;
    }
}

} // namespace
