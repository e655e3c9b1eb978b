// Tooltips: what fields answer the registered message, the tip shown after
// the mouse rests on a field, following the mouse to the next field at
// once, hidden when it leaves, on a click, after five seconds and when
// tooltips are switched off; where the tip goes near the screen's edges.
#include "factory_kit.h"

#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/tooltips.h"
#include "layer/backend.h"
#include "win/messages.h"
#include "win/rect.h"
#include "win/system.h"
#include "win/time.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/window.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

class Tooltips : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        win::clock::set_virtual(win::filetime_from_unix_ns(1700000000000000000LL));
        w = runtime_window(0, 300, 200);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(BULLE_pGetEtat(), nullptr) << "the instance has its engine";
        save = button("&Save", 10, 10);
        open = button("&Open", 130, 10);
        plain = button("&Plain", 10, 60);
        ASSERT_TRUE(save && open && plain);
        BULLE_SetTexte(save, "Save the card");
        BULLE_SetTexte(open, "Open a card");
    }
    void TearDown() override {
        win::clock::set_real();
        WindowKit::TearDown();
    }
    CHAMPOBJET* button(const char* caption, int x, int y) {
        std::vector<std::uint8_t> d(1024, 0);
        bytes::put_u32(d.data(), descbouton::Texte, low_text(caption));
        return CHAMP_pCree(w, x, y, 100, 30, 8, d.data(), nullptr, nullptr);
    }
    static win::LRESULT ask(CHAMPOBJET* f, win::WPARAM request, win::LPARAM lparam) {
        return win::SendMessageA(f->handle, BULLE_nMessage(), request, lparam);
    }
    // Lets the clock run while dispatching what comes.
    static void pump(std::uint32_t ms) {
        for (std::uint32_t t = 0; t <= ms; t += 10) {
            win::MSG m{};
            while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&m);
            if (t < ms) win::clock::advance(10);
        }
    }
    // The mouse moved to a point of a field's control.
    static void over(CHAMPOBJET* f, int dx = 20, int dy = 10) {
        win::POINT p{dx, dy};
        win::ClientToScreen(f->handle, &p);
        win::backend::mouse_move(p.x, p.y);
        pump(0);
    }
    static bool shown() { return win::IsWindowVisible(BULLE_hGetFenetre()) != 0; }
    static std::string tip() {
        const char* t = BULLE_pszTexteCourant(BULLE_pGetEtat());
        return t ? t : "";
    }
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET *save = nullptr, *open = nullptr, *plain = nullptr;
};

TEST_F(Tooltips, FieldsAnswerTheRegisteredMessage) {
    ASSERT_NE(BULLE_nMessage(), 0u);
    EXPECT_EQ(ask(save, bulle::EstOutil, 0), 1) << "a field with a text is a tool";
    EXPECT_EQ(ask(plain, bulle::EstOutil, 0), 0) << "one without is none";
    win::RECT r{5, 5, 0, 0}, control{};
    EXPECT_EQ(ask(save, bulle::Rectangle, reinterpret_cast<win::LPARAM>(&r)), 1);
    win::GetWindowRect(save->handle, &control);
    EXPECT_TRUE(win::EqualRect(&r, &control)) << "the control's window rectangle";
    const auto text = reinterpret_cast<const char*>(ask(save, bulle::Texte, 0));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Save the card");
    EXPECT_EQ(ask(plain, bulle::Texte, 0), 0) << "an empty text answers none";
    const std::string long_text(100, 'x');
    BULLE_SetTexte(plain, long_text.c_str());
    EXPECT_EQ(std::string(BULLE_pszGetTexte(plain)), long_text.substr(0, 80));
    BULLE_SetTexte(plain, nullptr);
    EXPECT_STREQ(BULLE_pszGetTexte(plain), "");
    win::LRESULT result = 77;
    EXPECT_FALSE(BULLE_bTraiteMessage(save, win::WM_USER + 5, bulle::EstOutil, 0, &result));
    EXPECT_EQ(result, 77) << "another message is left alone";
    EXPECT_TRUE(BULLE_bTraiteMessage(save, BULLE_nMessage(), 9, 0, &result));
    EXPECT_EQ(result, 77) << "an unknown sub-request leaves the result";
}

TEST_F(Tooltips, ATipShowsAfterARestAndFollowsTheMouse) {
    ASSERT_TRUE(BULLE_bAttacheFenetre(BULLE_pGetEtat(), w->handle));
    over(save);
    EXPECT_FALSE(shown()) << "not before the rest delay";
    pump(300);
    EXPECT_FALSE(shown());
    pump(200);
    ASSERT_TRUE(shown());
    EXPECT_EQ(tip(), "Save the card");
    EXPECT_EQ(BULLE_hOutilCourant(BULLE_pGetEtat()), save->handle);
    // Placed at the cursor, below the tool.
    win::RECT popup{}, tool{};
    win::GetWindowRect(BULLE_hGetFenetre(), &popup);
    win::GetWindowRect(save->handle, &tool);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    EXPECT_EQ(popup.left, cursor.x);
    EXPECT_EQ(popup.top, std::max<int>(tool.bottom + 8, cursor.y + 18));
    // A black frame around the registry's tooltip colour, and the text.
    const int width = popup.right - popup.left, height = popup.bottom - popup.top;
    const win::RECT inside{1, 1, width - 1, height - 1};
    EXPECT_EQ(client_pixels(BULLE_hGetFenetre(), {0, 0, width, 1}, 0), width);
    const int back = client_pixels(BULLE_hGetFenetre(), inside, 0xE1FFFF);
    EXPECT_GT(back, (width - 2) * (height - 2) / 2);
    EXPECT_LT(back, (width - 2) * (height - 2)) << "the text is drawn on it";
    // Straight to the next tool: the tip follows at once.
    over(open);
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip(), "Open a card");
    // Onto the window between its fields: hidden; back on a tool within the
    // follow delay: at once again.
    win::POINT between{250, 150};
    win::ClientToScreen(w->handle, &between);
    win::backend::mouse_move(between.x, between.y);
    pump(0);
    EXPECT_FALSE(shown());
    over(save);
    EXPECT_TRUE(shown()) << "within 400 ms of the last tip";
    EXPECT_EQ(tip(), "Save the card");
    // Onto a field without a tip: the follow timer finds no tool and hides.
    over(plain);
    pump(400);
    EXPECT_FALSE(shown());
    // Five seconds without a move: hidden.
    pump(5100);
    EXPECT_FALSE(shown());
}

TEST_F(Tooltips, AClickHidesAndSwitchingOffHidesAtOnce) {
    ASSERT_TRUE(BULLE_bAttacheFenetre(BULLE_pGetEtat(), w->handle));
    over(save);
    pump(500);
    ASSERT_TRUE(shown());
    win::POINT p{20, 10};
    win::ClientToScreen(save->handle, &p);
    win::backend::click(p.x, p.y);
    pump(0);
    EXPECT_FALSE(shown()) << "a click hides the tip";
    over(open);
    pump(500);
    ASSERT_TRUE(shown());
    EXPECT_EQ(BULLE_dwSetOption(BULLE_pGetEtat(), bulle::Active, 0), 1u);
    EXPECT_FALSE(shown()) << "switched off";
    over(save);
    pump(500);
    EXPECT_FALSE(shown()) << "nothing while off";
    EXPECT_EQ(BULLE_dwSetOption(BULLE_pGetEtat(), bulle::Active, 1), 0u);
    pump(500);
    EXPECT_TRUE(shown()) << "back on: the resting mouse gets its tip after the delay";
}

TEST_F(Tooltips, OptionsAnswerTheirPreviousValue) {
    ETATBULLE* s = BULLE_pGetEtat();
    struct Case {
        int option;
        std::uint32_t value, previous;
    } cases[] = {
        {bulle::Fond, 0x00FF00, 255 + 256 * 255 + 65536 * 225}, // the registry's InfoWindow
        {bulle::CouleurTexte, 0x0000FF, 0},
        {bulle::DelaiAttente, 100, 400},
        {bulle::DelaiSuivi, 50, 400},
        {bulle::Ombre, 7, 0},
        {bulle::Ombre, 0, 1},
        {99, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(BULLE_dwSetOption(s, c.option, c.value), c.previous) << c.option;
    EXPECT_EQ(BULLE_dwSetOption(nullptr, bulle::Fond, 1), 0u);
    // The shorter show delay is used from the next rest on.
    ASSERT_TRUE(BULLE_bAttacheFenetre(s, w->handle));
    over(save);
    pump(150);
    EXPECT_TRUE(shown());
}

TEST_F(Tooltips, TheTipStaysOnTheScreen) {
    ETATBULLE* s = BULLE_pGetEtat();
    const int cx = win::GetSystemMetrics(win::SM_CXSCREEN), cy = win::GetSystemMetrics(win::SM_CYSCREEN);
    // No current tool rectangle yet: below the cursor by 18.
    struct Case {
        const char* what;
        bool shadow;
        win::POINT cursor;
        win::RECT expected;
    } cases[] = {
        {"in the middle", false, {100, 100}, {100, 118, 100 + 50 + 16, 118 + 10 + 6}},
        {"with the shadow: 2 more each way", true, {100, 100}, {100, 118, 168, 136}},
        {"near the right edge: ends at it", false, {cx - 20, 100}, {cx - 66, 118, cx, 134}},
        {"near the bottom: above the tool", false, {100, cy - 5}, {100, -8 - 16, 166, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BULLE_dwSetOption(s, bulle::Ombre, c.shadow ? 1 : 0);
        win::RECT r = BULLE_CalculeRect(s, 50, 10, c.cursor);
        if (c.expected.bottom < 0) {
            // Above a tool rectangle of (0, 0, 0, 0): its top is 0, so the
            // tip is pushed down to the screen's top.
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.bottom, 16);
        } else {
            EXPECT_TRUE(win::EqualRect(&r, &c.expected))
                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST_F(Tooltips, ADestroyedToolLeavesTheEngine) {
    ASSERT_TRUE(BULLE_bAttacheFenetre(BULLE_pGetEtat(), w->handle));
    over(save);
    pump(500);
    ASSERT_TRUE(shown());
    win::DestroyWindow(save->handle);
    save = nullptr;
    over(open);
    EXPECT_EQ(tip(), "Open a card");
    // Attaching again after the tool went gives the same tools.
    EXPECT_TRUE(BULLE_bAttacheFenetre(BULLE_pGetEtat(), w->handle));
    EXPECT_FALSE(BULLE_bAttacheFenetre(nullptr, w->handle));
    BULLE_DetacheFenetre(w->handle);
    EXPECT_EQ(win::GetPropA(w->handle, "QXBULLE"), 0u) << "the window is detached";
}

// A window opened through its initialisation step: its fields with a text
// become tools when it is shown, and it leaves the engine when it closes.
class OpenedTooltips : public DriveKit {};

const char* const kFiche = R"([window]
name = "FICHE"
width = 300
height = 200

[[field]]
name = "SAVE"
kind = "button"
x = 10
y = 10
width = 100
height = 30

[[field]]
name = "PLAIN"
kind = "button"
x = 10
y = 60
width = 100
height = 30
)";

TEST_F(OpenedTooltips, TheInitialisationStepAttachesTheWindowAndClosingDetachesIt) {
    ETATBULLE* engine = BULLE_pGetEtat();
    ASSERT_NE(engine, nullptr);
    const int before = BULLE_nEntrees(engine);
    // Not modal: a modal window's step would run its loop until it closes.
    APPELDIFFERE step{};
    FENCONTEXTE* w = open_described(dir.string(), "FICHE", kFiche, &step, option_ouverture::NonModale);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(step.step, &FEN_nEtapeInitDiffere);
    CHAMPOBJET* save = FEN_pChercheChamp(w, "SAVE", nullptr);
    ASSERT_NE(save, nullptr);
    BULLE_SetTexte(save, "Save the card");
    EXPECT_EQ(BULLE_nEntrees(engine), before) << "nothing attached before the step";
    EXPECT_EQ(win::GetPropA(w->handle, "QXBULLE"), 0u);

    run_step(w, step);
    ASSERT_TRUE(FEN_bEstValide(table(), w));
    EXPECT_TRUE(win::IsWindowVisible(w->handle)) << "the step shows the window";
    EXPECT_NE(win::GetPropA(w->handle, "QXBULLE"), 0u);
    EXPECT_EQ(BULLE_nEntrees(engine), before + 2) << "the window and its one field with a text";
    EXPECT_EQ(win::SendMessageA(save->handle, BULLE_nMessage(), bulle::EstOutil, 0), 1);

    const win::HWND h = w->handle;
    FEN_nFermeUne(w);
    EXPECT_FALSE(win::IsWindow(h)) << "closed";
    EXPECT_EQ(BULLE_nEntrees(engine), before) << "no entry outlives the window";
}

} // namespace
} // namespace qx::test
