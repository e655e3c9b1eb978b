// International settings from WIN.INI, the localised predefined formats and
// templates, the currency mask, the century, and date validation under a
// French and an English setting.
#include "support/temp_data_dir.h"

#include "fields/date_validation.h"
#include "fields/intl_settings.h"
#include "fields/predefined_formats.h"
#include "foundation/messages.h"
#include "win/profile.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

namespace {

using namespace qx;

// Checks how the [intl] profile keys shape the predefined masks, date and time templates and
// default currency mask, and how dates are validated against such masks. Each test calls reset()
// with the keys it wants, which rewrites the profile and reloads the shared settings, then
// compares the texts produced. Clock, language edition and settings are shared by the whole
// process, so TearDown puts all three back. The century and validation tests also move the clock,
// because two-digit years are completed from it.
class IntlFormats : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        reset({});
    }
    void TearDown() override {
        win::clock::set_real();
        win::clock::set_local_offset(std::nullopt);
        MSG_bSetAnglais(win::FALSE);
        reset({});
        TempDataDir::TearDown();
    }
    // Writes the given [intl] keys (others removed) and reads them again.
    static void reset(const std::map<std::string, const char*>& keys) {
        // Goes through the full list of keys and deletes those not given, so nothing carries over
        // from an earlier call: reset({}) means all defaults.
        for (const char* k : {"sDate", "sTime", "sThousand", "sDecimal", "iCurrDigits", "iDate"}) {
            const auto it = keys.find(k);
            win::WriteProfileStringA("intl", k, it == keys.end() ? nullptr : it->second);
        }
        // The order matters: the date and time templates are built from the separators that
        // MASQUE_vInitIntl has just read.
        MASQUE_vInitIntl();
        MASQUE_vInitFormatsDate(MASQUE_rIntl().date_separator, MASQUE_rIntl().time_separator);
    }
    // Type 10 selects dates, 11 times, 9 and 20 numbers. The result is copied into a std::string
    // before the local buffer goes away.
    static std::string standard(std::uint16_t index, std::uint16_t type) {
        char buffer[40];
        return MASQUE_pszMasqueStandard(buffer, sizeof buffer, index, type);
    }
    // The function is given no buffer size, so the buffer must hold the longest mask: with nine
    // decimals that is 33 characters and the terminator.
    static std::string currency() {
        char buffer[40];
        MASQUE_vMasqueMonetaireDefaut(buffer);
        return buffer;
    }
};

TEST_F(IntlFormats, SettingsDefaultsAndOddValues) {
    // A reference to the live settings, so the checks after reset() see the new values without
    // asking again.
    const INTLSETTINGS& s = MASQUE_rIntl();
    EXPECT_EQ(s.date_separator, '/');
    EXPECT_EQ(s.time_separator, ':');
    EXPECT_EQ(s.currency_digits, 0);
    EXPECT_FALSE(s.month_first);
    // A no-break space and an empty separator both become a plain space, a count that is not a
    // number becomes 0, and date order 2 does not count as month first.
    reset({{"sThousand", "\xa0"}, {"sDecimal", ""}, {"iCurrDigits", "x"}, {"iDate", "2"}});
    EXPECT_EQ(s.thousands_separator, ' ');
    EXPECT_EQ(s.decimal_separator, ' ');
    EXPECT_EQ(s.currency_digits, 0);
    EXPECT_FALSE(s.month_first);
    // The system handles long file names.
    EXPECT_TRUE(MASQUE_bNomsLongs());
}

TEST_F(IntlFormats, PredefinedFormatsFollowTheSettings) {
    struct Case {
        std::map<std::string, const char*> intl;
        std::uint16_t index, type;
        const char* text;
    };
    // Indexes outside a type's list, and types without one, give an empty text. Setting only
    // sDecimal to "." leaves the default thousands point, hence "999.999.99" with the same
    // character twice. Time format 4 keeps its colons whatever sTime says, and date format 7
    // follows iDate: month first for 0, day first for 1 and 2.
    const Case cases[] = {
        {{}, 29, 9, "9.999,99"},
        {{}, 39, 20, "+99.999.999,9999"},
        {{}, 0, 9, ""},
        {{}, 40, 9, ""},
        {{}, 1, 12, ""},
        {{{"sDecimal", "."}, {"sThousand", ","}}, 29, 9, "9,999.99"},
        {{{"sDecimal", "."}, {"sThousand", ","}}, 38, 20, "99,999,999.9999"},
        {{{"sThousand", "\xa0"}}, 13, 9, "9 999 999"},
        {{{"sThousand", "'"}}, 31, 9, "999'999,99"},
        {{{"sDecimal", "."}}, 31, 9, "999.999.99"},
        {{{"sTime", "."}}, 1, 11, "HH.MM"},
        {{{"sTime", "."}}, 2, 11, "HH.MM.SS"},
        {{{"sTime", "."}}, 3, 11, "HH.MM.SS.CC"},
        {{{"sTime", "."}}, 4, 11, "HH:MM:SS"},
        {{{"sTime", "."}}, 5, 11, ""},
        {{}, 1, 10, "JJ/MM/AA"},
        {{{"sDate", "-"}}, 6, 10, "AAAA-MM-JJ"},
        {{{"iDate", "0"}}, 7, 10, "MM/JJ/AAAA"},
        {{{"iDate", "1"}}, 7, 10, "JJ/MM/AAAA"},
        {{{"iDate", "2"}}, 7, 10, "JJ/MM/AAAA"},
        {{}, 8, 10, ""},
    };
    for (const Case& c : cases) {
        reset(c.intl);
        EXPECT_EQ(standard(c.index, c.type), c.text) << c.index << " type " << c.type;
    }
    // The English edition has its own date letters; numbers are the same.
    MSG_bSetAnglais(win::TRUE);
    reset({{"iDate", "0"}});
    EXPECT_EQ(standard(7, 10), "MM/DD/YYYY");
    EXPECT_EQ(standard(5, 10), "YY/MM/DD");
    // The separators come from the profile and not from the language edition, so the English
    // edition still shows the default point and comma here.
    EXPECT_EQ(standard(29, 9), "9.999,99");
    // A small buffer is never overrun.
    char small[5];
    // Five bytes leave room for four characters and the terminator.
    EXPECT_STREQ(MASQUE_pszMasqueStandard(small, sizeof small, 38, 9), "99.9");
}

TEST_F(IntlFormats, TemplatesAreLocalisedFromTheirPristineTexts) {
    reset({{"sDate", "."}, {"sTime", "h"}});
    EXPECT_STREQ(MASQUE_pszModeleDate(1), "JJ.MM.AA");
    EXPECT_STREQ(MASQUE_pszModeleDate(4), "MM.JJ.AAAA");
    // Compares addresses, not texts: these numbers share one template. Numbers without a template
    // give null.
    EXPECT_EQ(MASQUE_pszModeleDate(7), MASQUE_pszModeleDate(6));
    EXPECT_EQ(MASQUE_pszModeleDate(8), nullptr);
    EXPECT_STREQ(MASQUE_pszModeleHeure(3), "HHhMMhSShCC");
    EXPECT_EQ(MASQUE_pszModeleHeure(4), MASQUE_pszModeleHeure(2));
    EXPECT_EQ(MASQUE_pszModeleHeure(0), nullptr);
    // A second localisation applies the new separators.
    reset({{"sDate", "-"}});
    // The separators were "." and "h" before this reset; had the first replacement altered the
    // source texts, the second would have nothing left to replace. sTime is not given this time,
    // so the times return to ":".
    EXPECT_STREQ(MASQUE_pszModeleDate(6), "AAAA-MM-JJ");
    EXPECT_STREQ(MASQUE_pszModeleHeure(1), "HH:MM");
    EXPECT_EQ(MASQUE_nFormatDateSysteme(3), 3);
    // Format 7 resolves to the system order, here day first with a four-digit year, which is
    // format 2; other formats such as 3 stay as they are.
    EXPECT_EQ(MASQUE_nFormatDateSysteme(7), 2);
}

TEST_F(IntlFormats, DefaultCurrencyMask) {
    EXPECT_EQ(currency(), "+99.999.999.999.999.999");
    // The digit count sets the number of nines after the decimal separator; at 0 the separator
    // goes as well.
    reset({{"iCurrDigits", "2"}});
    EXPECT_EQ(currency(), "+99.999.999.999.999.999,99");
    reset({{"iCurrDigits", "3"}, {"sThousand", ","}, {"sDecimal", "."}});
    EXPECT_EQ(currency(), "+99,999,999,999,999,999.999");
    reset({{"iCurrDigits", "9"}});
    EXPECT_EQ(currency(), "+99.999.999.999.999.999,999999999");
}

TEST_F(IntlFormats, LeapYears) {
    // 1500 is leap because years before the Gregorian reform follow the rule of every fourth year.
    // Later centuries must divide by 400: 1700, 1900 and 2100 are not leap, 2000 and 2400 are.
    const std::pair<int, bool> years[] = {{1500, true}, {1582, false}, {1580, true}, {1600, true},
                                          {1700, false}, {1900, false}, {1996, true}, {1999, false},
                                          {2000, true}, {2004, true}, {2100, false}, {2400, true}};
    for (auto [year, leap] : years) EXPECT_EQ(MASQUE_bBissextile(year) != 0, leap) << year;
}

// timegm reads the fields as UTC, so this is local noon only with the clock's offset at 0. std::tm
// counts years from 1900 and months from 0. Nanoseconds in 64 bits reach from 1677 to 2262, which
// covers the years used here.
std::uint64_t local_noon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return win::filetime_from_unix_ns(std::int64_t(timegm(&t)) * 1000000000);
}

TEST_F(IntlFormats, CenturyFollowsTheClock) {
    win::clock::set_local_offset(0);
    win::clock::set_virtual(local_noon(1999, 12, 31));
    MASQUE_vMajSiecle();
    EXPECT_STREQ(MASQUE_pszSiecle(), "19");
    // MASQUE_bVerifieDate returns nonzero for an invalid date, so EXPECT_FALSE means the date is
    // accepted. 1900 is not leap, yet 29 February of year "00" passes.
    EXPECT_FALSE(MASQUE_bVerifieDate("29/02/00", "JJ/MM/AA"));
    EXPECT_FALSE(MASQUE_bVerifieDate("29/02/96", "JJ/MM/AA"));
    EXPECT_TRUE(MASQUE_bVerifieDate("29/02/97", "JJ/MM/AA"));
    win::clock::set_virtual(local_noon(2000, 1, 1));
    MASQUE_vMajSiecle();
    EXPECT_STREQ(MASQUE_pszSiecle(), "20");
    win::clock::set_virtual(local_noon(2100, 3, 1));
    // Completed with 21: 2104 is leap; 2100 is not, but "00" is always accepted.
    EXPECT_FALSE(MASQUE_bVerifieDate("29/02/04", "JJ/MM/AA"));
    EXPECT_FALSE(MASQUE_bVerifieDate("29/02/00", "JJ/MM/AA"));
    win::clock::set_virtual(local_noon(1899, 6, 1));
    // Completed with 18: 1800 + 96 is leap, 1800 + 97 not.
    EXPECT_FALSE(MASQUE_bVerifieDate("29/02/96", "JJ/MM/AA"));
    EXPECT_TRUE(MASQUE_bVerifieDate("29/02/97", "JJ/MM/AA"));
}

// One date written into a mask: the day, month and year texts at the
// positions of J, M and A; the separators from the mask.
std::string place(const std::string& mask, const std::string& day, const std::string& month,
                  const std::string& year) {
    // Each letter takes the next character of its own text, so the order of the parts in the mask
    // does not matter: day 29, month 02 and year 2000 in "MM/JJ/AAAA" give "02/29/2000". A text
    // that is too short is padded with spaces, and other characters stay as separators.
    std::string out = mask;
    std::size_t d = 0, m = 0, y = 0;
    for (char& c : out) {
        if (c == 'J') c = d < day.size() ? day[d++] : ' ';
        else if (c == 'M') c = m < month.size() ? month[m++] : ' ';
        else if (c == 'A') c = y < year.size() ? year[y++] : ' ';
    }
    return out;
}

// Date validation with the system-order mask of a French setting (day first,
// "." as separator, French letters) and of an English one (month first, "/",
// the English edition's letters turned into the mask letters).
TEST_F(IntlFormats, DateValidationTable) {
    struct Row {
        const char *day, *month, *year;
        bool invalid;
    };
    // Blanks and placeholders are not treated alike: with a day and a month, a year of spaces is
    // invalid but "____" is accepted. A date left wholly empty is valid in either form, and a
    // single digit followed by a blank or "_" counts as that digit. Year 0000 accepts 29 February,
    // like "00" in the short masks.
    const Row four_digit[] = {
        {"29", "02", "1900", true},  {"29", "02", "1500", false}, {"29", "02", "2000", false},
        {"29", "02", "2001", true},  {"29", "02", "2004", false}, {"29", "02", "0000", false},
        {"28", "02", "1900", false}, {"30", "02", "2000", true},  {"31", "04", "2024", true},
        {"30", "04", "2024", false}, {"31", "12", "9999", false}, {"31", "01", "0001", false},
        {"00", "05", "2024", true},  {"15", "00", "2024", true},  {"15", "13", "2024", true},
        {"32", "01", "2024", true},  {"1_", "05", "2024", false}, {"__", "__", "____", false},
        {"  ", "  ", "    ", false}, {"12", "05", "    ", true},  {"12", "05", "____", false},
        {"12", "05", "", true},      {"5 ", "6 ", "2024", false},
    };
    struct Setting {
        const char* name;
        std::map<std::string, const char*> intl;
        bool english;
        const char* mask; // the mask the system order gives
    };
    const Setting settings[] = {
        {"French", {{"sDate", "."}, {"iDate", "1"}}, false, "JJ.MM.AAAA"},
        {"English", {{"sDate", "/"}, {"iDate", "0"}}, true, "MM/JJ/AAAA"},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        // The edition is chosen before reset() so that the formats are set up and read under the
        // same language.
        MSG_bSetAnglais(s.english ? win::TRUE : win::FALSE);
        reset(s.intl);
        std::string mask = standard(7, 10);
        // Turns the English day and year letters into J and A, the letters place() fills in; M is
        // common to both, and a French mask passes through unchanged.
        for (char& c : mask) c = c == 'D' ? 'J' : c == 'Y' ? 'A' : c;
        // Stops the test if the mask is wrong, as the rows below are all written into it.
        ASSERT_EQ(mask, s.mask);
        for (const Row& r : four_digit) {
            const std::string text = place(mask, r.day, r.month, r.year);
            EXPECT_EQ(MASQUE_bVerifieDate(text.c_str(), mask.c_str()) != 0, r.invalid) << '"' << text << '"';
        }
        // Two-digit years complete with the current century.
        const std::string short_mask = standard(MASQUE_rIntl().month_first ? 3 : 1, 10);
        std::string m2 = short_mask;
        for (char& c : m2) c = c == 'D' ? 'J' : c == 'Y' ? 'A' : c;
        EXPECT_FALSE(MASQUE_bVerifieDate(place(m2, "29", "02", "00").c_str(), m2.c_str()));
        // June has 30 days, so this fails whatever century completes the year.
        EXPECT_TRUE(MASQUE_bVerifieDate(place(m2, "31", "06", "24").c_str(), m2.c_str()));
    }
    // A short text counts its missing positions as blanks; no text is no date.
    EXPECT_TRUE(MASQUE_bVerifieDate("12/05", "JJ/MM/AAAA"));
    EXPECT_FALSE(MASQUE_bVerifieDate("", "JJ/MM/AAAA"));
    EXPECT_FALSE(MASQUE_bVerifieDate(nullptr, "JJ/MM/AAAA"));
    // A mask without a year letter leaves the year empty.
    EXPECT_TRUE(MASQUE_bVerifieDate("12/05", "JJ/MM"));
    // Year-first template.
    EXPECT_FALSE(MASQUE_bVerifieDate("2000-02-29", "AAAA-MM-JJ"));
    EXPECT_TRUE(MASQUE_bVerifieDate("1900-02-29", "AAAA-MM-JJ"));
}

} // namespace
