// What fields paint on their own windows: the caption rectangle and the
// caption on the left of a control, captions drawn plain and greyed, the
// static windows of released fields, and the colours a field gives its
// control.
#include "factory_kit.h"

#include "drawing/captions.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_painting.h"
#include "fields/field_release.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_dc.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/message_handlers.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx::test {
namespace {

// Fixture that builds real fields from a kind, a caption and a position. The tests then call the
// painting and colour functions directly, or let the field windows paint and count pixels.
class Painting : public Factory {
protected:
    // Builds the descriptor with block() and hands it to the base fixture. The qualified call is
    // needed because this make hides the base's: an unqualified call would find only this
    // overload. A null result means the field was not created, so callers assert on it first.
    CHAMPOBJET* make(std::int16_t type, const char* caption, POSCHAMP at) {
        auto d = block(type, caption);
        return Factory::make(type, d, nullptr, at);
    }
};

// The fields here are plain zeroed structures without windows, so the answer comes from type,
// state, owner and pane item alone. A holder greys its fields when its state is 0x02: with 0x06
// the extra inactive bit hands the decision back to the field, whose 0x00 then reads as not
// greyed. Invisibility of either one wins over grey.
TEST(Greyed, ByTheFieldsOwnStateOrItsHolders) {
    struct Case {
        const char* what;
        std::int16_t host_type; // 0: no holder
        std::uint8_t host_state, own_state;
        bool greyed;
    } cases[] = {
        {"no holder, greyed", 0, 0, 0x02, true},
        {"no holder, plain", 0, 0, 0x00, false},
        {"an invisible holder: not greyed", 22, 0x01, 0x02, false},
        {"a greyed holder greys a plain field", 22, 0x02, 0x00, true},
        {"unless the field is invisible", 22, 0x02, 0x01, false},
        {"a holder greyed and inactive: the field's own bit", 22, 0x06, 0x00, false},
        {"a plain holder: the field's own bit", 22, 0x00, 0x02, true},
        {"a tab strip without a front item: its fields are hidden, not greyed", 23, 0x00, 0x02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAMPOBJET host{}, f{};
        host.type = c.host_type;
        host.state = c.host_state;
        f.type = 3;
        f.state = c.own_state;
        // Only the tab strip case places the field on an item. The strip itself stays zeroed, so
        // it has no front item to match.
        f.pane_item = c.host_type == 23 ? 0 : -1;
        // Host type 0 leaves the owner null, and the field's own bit then decides alone.
        if (c.host_type) f.owner = &host;
        EXPECT_EQ(CHAMP_bGrise(&f) != 0, c.greyed);
    }
}

// Offsets run left, top, right, bottom and count inwards from each edge. In the third row the left
// edge is 5 + 3 = 8, the top 2 + 1 = 3, the right 100 - 5 - 10 = 85 and the bottom 20 - 2 - 1 =
// 17. Negative offsets push an edge outwards, but the result is clamped to the field: a right
// margin of -10 gives 110, cut to 100.
TEST(CaptionRectangle, FieldLessFrameOffsetsLessCaptionOffsetsWithinTheField) {
    struct Case {
        const char* what;
        std::int16_t margins[4], insets[4];
        win::RECT expected;
    } cases[] = {
        {"no offsets: the field", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 100, 20}},
        {"frame offsets", {5, 2, 5, 2}, {0, 0, 0, 0}, {5, 2, 95, 18}},
        {"then caption offsets", {5, 2, 5, 2}, {3, 1, 10, 1}, {8, 3, 85, 17}},
        {"a caption pulled into the margin", {40, 0, 0, 0}, {-40, 0, 60, 0}, {0, 0, 40, 20}},
        {"never below 0", {0, 0, 0, 0}, {-10, -5, 0, 0}, {0, 0, 100, 20}},
        {"never past the field", {0, 0, -10, -5}, {0, 0, 0, 0}, {0, 0, 100, 20}},
        {"offsets past the size: empty", {0, 0, 0, 0}, {0, 0, 150, 30}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAMPOBJET f{};
        f.width = 100;
        f.height = 20;
        for (int k = 0; k < 4; ++k) f.layout.margins[k] = c.margins[k], f.layout.insets[k] = c.insets[k];
        win::RECT r{};
        CHAMP_vRectLibelle(&f, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(Painting, TheCaptionOnTheLeftTakesTheWidthOfItsText) {
    CHAMPOBJET* e = make(3, "&Chercher", {10, 10, 200, 22});
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->layout.kind, 3);
    auto* d = static_cast<std::uint8_t*>(e->descriptor);
    // Measured with the descriptor's own font, so the expected width follows whatever font the
    // machine supplies instead of a fixed number.
    const int text = GDI_nLargeurTexteEcran(CHAMP_pBloc(d, descaspect::Police), "&Chercher");
    win::RECT r{};
    // This call fills r and also rewrites the right caption offset in the layout.
    // CHAMP_vRectLibelle reads that offset below, so it has to run after this call.
    CHAMP_vDisposeLibelle(e, d, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, text);
    EXPECT_EQ(r.bottom, 22);
    // The geometry block keeps the new right caption offset, so that the
    // caption drawn is the same rectangle.
    win::RECT drawn{};
    CHAMP_vRectLibelle(e, &drawn);
    EXPECT_EQ(drawn.right, text);
    // A text wider than the room leaves 5 pixels on its right.
    e->layout.margins[0] = e->layout.insets[0] = 0;
    // Half the measured width cannot hold the caption: a text of 60 pixels gets a field of 30. The
    // fixed right offset of 5 then replaces the one computed from the text.
    e->width = static_cast<std::int16_t>(text / 2);
    CHAMP_vDisposeLibelle(e, d, &r);
    EXPECT_EQ(e->layout.insets[2], 5);
    // Other layouts exclude nothing.
    e->layout.kind = 9;
    // r still holds the result of the previous call, so the layout that excludes nothing has to
    // write an empty rectangle itself.
    CHAMP_vDisposeLibelle(e, d, &r);
    EXPECT_TRUE(win::IsRectEmpty(&r));
}

// The three labels are 20 high and start 30 apart, so the rectangles counted below never overlap
// and each count belongs to one label.
TEST_F(Painting, ALabelDrawsItsCaptionPlainOrGreyedAndNothingElse) {
    CHAMPOBJET* plain = make(2, "Nom :", {10, 10, 80, 20});
    CHAMPOBJET* grey = make(2, "Nom :", {10, 40, 80, 20});
    CHAMPOBJET* empty = make(2, nullptr, {10, 70, 80, 20});
    ASSERT_TRUE(plain && grey && empty);
    // Writing the bit directly repaints nothing by itself, which is why the windows are
    // invalidated before show().
    grey->state |= etat_champ::Grise;
    for (CHAMPOBJET* f : {plain, grey, empty}) win::InvalidateRect(f->main_window, nullptr, win::TRUE);
    show();
    // The counts tell plain from embossed text only while the window text and button shadow
    // colours differ. Both are read from the system, not fixed here.
    const win::COLORREF text = win::GetSysColor(win::COLOR_WINDOWTEXT);
    // A threshold is used because the exact number of text pixels depends on the font.
    EXPECT_GT(pixels({10, 10, 90, 30}, text), 10);
    EXPECT_EQ(pixels({10, 40, 90, 60}, text), 0) << "greyed: embossed instead";
    EXPECT_GT(pixels({10, 40, 90, 60}, win::GetSysColor(win::COLOR_BTNSHADOW)), 10);
    EXPECT_EQ(pixels({10, 70, 90, 90}, text), 0);
    EXPECT_EQ(pixels({10, 70, 90, 90}, win::GetSysColor(win::COLOR_BTNSHADOW)), 0);
    EXPECT_EQ(CHAMP_vDessineCadreLibelle(win::GetDC(w->handle), empty,
                                         static_cast<std::uint8_t*>(empty->descriptor)),
              win::FALSE);
}

// Releasing the field leaves its windows alive, so their procedure must cope with a paint that no
// longer has a field behind it.
TEST_F(Painting, TheStaticOfAReleasedFieldStillValidatesItsPaints) {
    CHAMPOBJET* e = make(3, "&Nom", {10, 10, 200, 22});
    ASSERT_NE(e, nullptr);
    // Both handles are copied now because e must not be read once CHAMP_bLibere has run. The test
    // needs them to paint the caption and to destroy the two windows itself.
    const win::HWND caption = e->main_window, edit = e->handle;
    show();
    ASSERT_TRUE(CHAMP_bLibere(e));
    win::InvalidateRect(caption, nullptr, win::TRUE);
    // Sends WM_PAINT at once, without waiting for the message queue.
    win::UpdateWindow(caption);
    // No update region left means the paint was validated. Otherwise Windows would keep generating
    // WM_PAINT for this window without end.
    EXPECT_FALSE(win::GetUpdateRect(caption, nullptr, win::FALSE));
    win::DestroyWindow(caption);
    win::DestroyWindow(edit);
}

TEST_F(Painting, AFieldGivesItsControlItsColoursAndBrush) {
    CHAMPOBJET* e = make(3, nullptr, {10, 10, 100, 22});
    CHAMPOBJET* c = make(11, nullptr, {10, 40, 100, 22});
    CHAMPOBJET* b = make(8, "OK", {10, 70, 60, 20});
    ASSERT_TRUE(e && c && b);
    // One device context serves all the cases. Each request overwrites its text and background
    // colours, so the checks must directly follow the call they belong to.
    const win::HDC dc = win::GetDC(w->handle);
    // An edit without a background of its own: the system window colour.
    win::HBRUSH brush = RUN_hCouleurControle(w, e->handle, dc, win::WM_CTLCOLOREDIT);
    // System colour brushes are shared, so comparing handles is enough.
    EXPECT_EQ(brush, win::GetSysColorBrush(win::COLOR_WINDOW));
    EXPECT_EQ(win::GetBkColor(dc), win::GetSysColor(win::COLOR_WINDOW));
    EXPECT_EQ(win::GetTextColor(dc), e->colours.text_value);
    // Greyed, its text is grey.
    e->state |= etat_champ::Grise;
    // Windows edit controls that are disabled or read-only ask for their colours with
    // WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT, hence the different message.
    RUN_hCouleurControle(w, e->handle, dc, win::WM_CTLCOLORSTATIC);
    EXPECT_EQ(win::GetTextColor(dc), win::GetSysColor(win::COLOR_GRAYTEXT));
    // With its own background: its brush and colour.
    COULEURCHAMP red = COULEUR_Rgb(win::RGB(255, 0, 0));
    red.b[5] = 1;
    // The colour block is initialised again in place, so what it holds is released first. The
    // brush compared below is the new one.
    GDI_vLibereCouleur(&e->colours, 1);
    GDI_vInitCouleur(&e->colours, &red, nullptr);
    EXPECT_EQ(RUN_hCouleurControle(w, e->handle, dc, win::WM_CTLCOLOREDIT), e->colours.brush);
    // The field is still greyed at this point: its own background applies all the same.
    EXPECT_EQ(win::GetBkColor(dc), win::RGB(255, 0, 0));
    // A combo's list: the light grey stock brush.
    EXPECT_EQ(RUN_hCouleurControle(w, c->handle, dc, win::WM_CTLCOLORLISTBOX),
              static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH)));
    // Other kinds: button text on button face.
    RUN_hCouleurControle(w, b->handle, dc, win::WM_CTLCOLORSTATIC);
    EXPECT_EQ(win::GetTextColor(dc), win::GetSysColor(win::COLOR_BTNTEXT));
    EXPECT_EQ(win::GetBkColor(dc), win::GetSysColor(win::COLOR_BTNFACE));
    // A control that is no field: nothing.
    EXPECT_EQ(RUN_hCouleurControle(w, w->handle, dc, win::WM_CTLCOLOREDIT), win::HBRUSH{});
    win::ReleaseDC(w->handle, dc);
}

} // namespace
} // namespace qx::test
