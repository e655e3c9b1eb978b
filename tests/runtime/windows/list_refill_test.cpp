// Lists and combos refilled from the initial contents their window's
// description gives them (request 81), alone and through a reset that
// empties them first.
#include "kit.h"

#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/field_names.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

// Opens one described window of three lists and two combos, sends refill and reset requests to its
// fields, and checks what the controls then hold. Requests go through the field's property
// handler, while the results are read straight from the control by window messages, so a test
// compares real contents and not the field's own record. The fixture opens the window anew for
// each test, and its controls start empty until a refill is requested.
constexpr char kLists[] = R"([window]
name = "LISTS"
[[field]]
name = "SINGLE"
kind = "list"
options = { items = "Rouge\nVert\nBleu" }
[[field]]
name = "MULTIPLE"
kind = "list"
options = { option_4 = 2, items = "Un\nDeux" }
[[field]]
name = "BARE"
kind = "list"
[[field]]
name = "DROP"
kind = "combo"
options = { items = "Oui\nNon" }
[[field]]
name = "EDITABLE"
kind = "combo"
options = { option_2 = 1, items = "Lundi\nMardi" }
)";

class Refill : public DriveKit {
protected:
    void SetUp() override {
        DriveKit::SetUp();
        w = open_described(dir.string(), "LISTS", kLists);
        ASSERT_TRUE(w);
    }
    CHAMPOBJET* named(const char* name) {
        int count = 0;
        return FEN_pChercheChamp(w, name, &count);
    }
    // Only the answer code is returned. The local buffer gives the request somewhere to write, and
    // its contents are dropped on return.
    static std::int16_t request(CHAMPOBJET* f, std::int16_t code, std::uint8_t mode = 0) {
        char buffer[64] = "";
        REQPROPRIETE r{};
        r.code = code;
        r.index = -1;
        r.mode = mode;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        return PROP_nTraiteChamp(f, &r, nullptr);
    }
    // The items, "|" between them, and the selected item's index.
    static std::string items(CHAMPOBJET* f, int* selected) {
        const bool combo = f->type == genre_champ::Combo;
        const int n = static_cast<int>(win::SendMessageA(f->handle, combo ? win::CB_GETCOUNT : win::LB_GETCOUNT, 0, 0));
        std::string out;
        for (int i = 0; i < n; ++i) {
            // Neither text message takes a buffer size, so an item in kLists must fit in 64 bytes
            // with its closing zero.
            char text[64] = "";
            win::SendMessageA(f->handle, combo ? win::CB_GETLBTEXT : win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                              reinterpret_cast<win::LPARAM>(text));
            out += (i ? "|" : "") + std::string(text);
        }
        *selected = static_cast<int>(win::SendMessageA(f->handle, combo ? win::CB_GETCURSEL : win::LB_GETCURSEL, 0, 0));
        return out;
    }
    FENCONTEXTE* w = nullptr;
};

TEST_F(Refill, ListsAndCombosTakeTheirInitialContentsAndSelectTheFirstItem) {
    const struct {
        const char* name;
        const char* items;
        int selected; // -1: none
    } cases[] = {
        {"SINGLE", "Rouge|Vert|Bleu", 0},
        {"MULTIPLE", "Un|Deux", -1},     // a multiple selection selects nothing
        {"BARE", "", -1},                // no initial contents: nothing
        {"DROP", "Oui|Non", 0},
        {"EDITABLE", "Lundi|Mardi", -1}, // the edit zone keeps its text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHAMPOBJET* f = named(c.name);
        ASSERT_NE(f, nullptr);
        int selected = 0;
        ASSERT_EQ(items(f, &selected), "") << "made empty";
        EXPECT_EQ(request(f, requete::Recharge), reponse_prop::Servi);
        EXPECT_EQ(items(f, &selected), c.items);
        // LB_GETCURSEL does not tell whether a multiple-selection list has a selection, so the
        // count is asked instead. A single-selection list answers LB_ERR (-1) to LB_GETSELCOUNT,
        // hence the test for "not above 0", which suits both MULTIPLE and BARE.
        if (f->type == genre_champ::Liste && c.selected < 0) {
            EXPECT_EQ(win::SendMessageA(f->handle, win::LB_GETSELCOUNT, 0, 0) > 0, false);
        } else {
            EXPECT_EQ(selected, c.selected);
        }
        // A reset that empties the field refills it once, never twice.
        EXPECT_EQ(request(f, requete::Raz, mode_prop::Option1), reponse_prop::Servi);
        EXPECT_EQ(items(f, &selected), c.items);
    }
}

TEST_F(Refill, AFieldOfAWindowWithoutDescriptionHasNothingToTake) {
    CHAMPOBJET* f = named("SINGLE");
    ASSERT_NE(f, nullptr);
    // Zero makes the window look undescribed for this one request, which is still answered as
    // served. The number is then put back, so the closing sees the record as it was opened.
    const std::uint32_t number = w->description_number;
    w->description_number = 0;
    EXPECT_EQ(request(f, requete::Recharge), reponse_prop::Servi);
    w->description_number = number;
    int selected = 0;
    EXPECT_EQ(items(f, &selected), "");
}

} // namespace
} // namespace qx::test
