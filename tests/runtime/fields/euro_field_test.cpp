// Euro fields: an edit control made a euro field keeps its amount in the
// memory currency and shows it in the display currency through its mask;
// options and currencies through the option and identification messages,
// refused characters and currencies, the display-format switch.
#include "support/temp_data_dir.h"

#include "fields/currency_table.h"
#include "fields/euro_field.h"
#include "fields/euro_identity.h"
#include "functions/display_format.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;

// Drives an edit control turned into a euro field through window messages and checks what it
// stores and what it shows. The fixture fills the currency table first and then attaches the mask
// to the control, so the tests can name currencies by their index: 0 for EUR, 1 for FRF. Reading
// the window text gives the memory amount while the display-format switch is off and the masked
// amount while it is on, which is the difference between value() and shown().
class EuroField : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // Emptied first so that the two currencies added next get indexes 0 and 1 whatever was in
        // the table.
        EURO_vVideTable();
        EURO_nAjouteMonnaie(kTauxEuro, "EUR");
        EURO_nAjouteMonnaie(6559570, "FRF");
        edit = win::CreateWindowExA(0, "EDIT", "", 0, 0, 0, 200, 24, 0, 0, 0, nullptr);
        ASSERT_TRUE(edit);
        ASSERT_NE(EURO_pCreeChampEuro(edit, "999.999,99 $"), nullptr);
    }
    void TearDown() override {
        if (win::IsWindow(edit)) win::DestroyWindow(edit);
        EURO_vVideTable();
        TempDataDir::TearDown();
    }
    // Returns 0 when the option is taken and 1 when the value is refused; codes 1 and 2 set the
    // display and memory currencies, 10 the memory decimals.
    win::LRESULT option(win::WPARAM code, win::LPARAM value) {
        return win::SendMessageA(edit, kMessageOptionEuro, code, value);
    }
    win::LRESULT read(win::WPARAM code) { return win::SendMessageA(edit, kMessageIdentiteEuro, code, 0); }
    std::string value() {
        char text[64] = {};
        win::GetWindowTextA(edit, text, sizeof text);
        return text;
    }
    // The switch is on for this one read only; left on, value() would return the masked text too.
    std::string shown() {
        bSetFormatAffichage(1);
        const std::string text = value();
        bSetFormatAffichage(0);
        return text;
    }
    win::HWND edit = 0;
};

TEST_F(EuroField, ItIsKnownAsAEuroControlWithItsDefaults) {
    EXPECT_TRUE(EURO_bEstChampEuro(edit));
    EXPECT_EQ(read(1), 0) << "display currency";
    EXPECT_EQ(read(2), 1) << "memory currency";
    EXPECT_EQ(read(8), 1) << "approximation mark";
    // The answer to code 4 is the address of the mask text carried in the LRESULT.
    EXPECT_STREQ(reinterpret_cast<const char*>(read(4)), "999.999,99 $");
    EXPECT_EQ(EURO_pCreeChampEuro(edit, nullptr), nullptr) << "once per control";
    EXPECT_EQ(value(), "") << "an empty field reads empty";
    const win::HWND plain = win::CreateWindowExA(0, "EDIT", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_FALSE(EURO_bEstChampEuro(plain));
    win::DestroyWindow(plain);
}

TEST_F(EuroField, TheValueIsKeptInTheMemoryCurrencyAndShownInTheDisplayCurrency) {
    EXPECT_EQ(option(2, 0), 0);
    EXPECT_EQ(option(1, 1), 0);
    EXPECT_EQ(option(1, 9), 1) << "no such currency";
    // A refused currency leaves the former one in place, as read(2) shows below.
    EXPECT_EQ(option(2, 0xFFFE), 1);
    EXPECT_EQ(read(1), 1);
    EXPECT_EQ(read(2), 0);
    win::SetWindowTextA(edit, "100");
    EXPECT_EQ(value(), "100") << "the memory amount, in euros";
    // 100 euros at 6.55957 make 655.957 francs; rounding to the mask's two decimals loses
    // something, hence the "~". The "$" of the mask gives way to the currency's name.
    EXPECT_EQ(shown(), "~655,96 FRF") << "in francs, not exact";
    option(1, 0);
    EXPECT_EQ(shown(), "100,00 EUR");
    win::SetWindowTextA(edit, "1234,5");
    EXPECT_EQ(value(), "1234,5") << "the decimal separator of the machine";
    EXPECT_EQ(shown(), "1.234,50 EUR");
    // With no decimals kept, 1234,5 rounds up to 1235.
    option(10, 0);
    EXPECT_EQ(value(), "1235") << "no memory decimals";
    option(10, -3);
    EXPECT_EQ(value(), "1235") << "kept within 0 to 6";
    win::SetWindowTextA(edit, "");
    EXPECT_EQ(value(), "");
    EXPECT_EQ(shown(), "");
}

TEST_F(EuroField, TypedCharactersOutsideNumbersAreRefused) {
    option(2, 0);
    win::SetWindowTextA(edit, "12");
    // The count is cumulative, so the check is made against its value just before the key.
    const int beeps = win::message_beep_count();
    win::SendMessageA(edit, win::WM_CHAR, 'a', 0);
    EXPECT_EQ(win::message_beep_count(), beeps + 1);
    EXPECT_EQ(value(), "12");
    win::SendMessageA(edit, win::WM_SETTEXT, 0, 0);
    EXPECT_EQ(value(), "");
}

// With the switch on, the text set is taken as a displayed amount, currency name included; with it
// off, the same amount reads back without name or trailing zero.
TEST_F(EuroField, TheDisplayFormatSwitchExchangesTheShownText) {
    option(2, 0);
    bSetFormatAffichage(1);
    win::SetWindowTextA(edit, "12,50 EUR");
    const std::string text = value();
    bSetFormatAffichage(0);
    EXPECT_EQ(text, "12,50 EUR");
    EXPECT_EQ(value(), "12,5");
}

} // namespace
