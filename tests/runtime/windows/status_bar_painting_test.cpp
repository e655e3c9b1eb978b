// The gauge and the painting of status bars: the bar gauge's inverted text
// over its filled part, the blocks, the percentage of current and total;
// a window's status bar painted with its cell's text, the gauge shown in its
// cell (once for the same state), hidden by a message and ended with the
// text back; the runtime's bar classes registered once.
#include "kit.h"

#include "drawing/field_descriptions.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/gauge.h"
#include "fields/runtime_classes.h"
#include "fields/status_bar_painting.h"
#include "fields/status_bar_texts.h"
#include "win/gdi.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

// A COLORREF holds blue, green and red from its high to its low byte, so 0x0000FF is red and
// 0x800000 a dark blue.
constexpr win::COLORREF kRouge = 0x0000FF, kBlanc = 0xFFFFFF, kMarine = 0x800000, kVert = 0x00FF00;

// A memory DC of width x height, white.
struct MemoryDc {
    // The bitmap is made compatible with the screen and not with the new memory DC. A fresh memory
    // DC holds a monochrome bitmap, and a bitmap made from it would lose the colours the tests
    // count.
    MemoryDc(int width, int height) {
        dc = win::CreateCompatibleDC(0);
        const win::HDC screen = win::GetDC(0);
        bitmap = win::CreateCompatibleBitmap(screen, width, height);
        win::ReleaseDC(0, screen);
        old = win::SelectObject(dc, bitmap);
        const win::RECT all{0, 0, width, height};
        // The white fill gives the pixel counts a known start, which also lets a test see that
        // nothing was drawn.
        win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    }
    ~MemoryDc() {
        // The first bitmap goes back into the DC before ours is deleted, because GDI does not
        // delete a bitmap that is still selected.
        win::SelectObject(dc, old);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
    // The pixels of a rectangle in a colour.
    int count(const win::RECT& r, win::COLORREF colour) const {
        // The right and bottom edges are left out, as usual for a RECT, so {0, 0, 100, 20} covers
        // 100 x 20 pixels. Each comparison adds 0 or 1.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += win::GetPixel(dc, x, y) == colour;
        return n;
    }
    win::HDC dc;
    win::HBITMAP bitmap;
    win::HGDIOBJ old;
};

TEST(Gauge, PercentageOfCurrentAndTotalCappedAt100) {
    // With no text given the gauge writes its percentage itself. 25 of 10 would be 250 and is held
    // at 100, and a total of 0 counts as complete instead of being divided by.
    struct Case {
        std::uint32_t total, current;
        int percentage;
        const char* text;
    } cases[] = {
        {200, 100, 50, "50%"},      {100, 0, 0, "0%"},        {10, 25, 100, "100%"},
        {0, 5, 100, "100%"},        {4000000000u, 2000000000u, 50, "50%"}, // no wrap of current x 100
    };
    MemoryDc m(100, 20);
    const win::RECT where{0, 0, 100, 20};
    JAUGERECORD* g = JAUGE_pInitJauge(0, &where);
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        // One record serves all the cases, so each drawing must replace the percentage and the
        // text left by the one before.
        JAUGE_Dessin(m.dc, g, c.total, c.current, nullptr);
        EXPECT_EQ(g->percentage, c.percentage) << c.total << " " << c.current;
        EXPECT_STREQ(g->text, c.text);
    }
    // A given text takes the place of the percentage and is cut to its first 150 characters.
    const std::string long_text(200, 'x');
    JAUGE_Dessin(m.dc, g, 100, 10, long_text.c_str());
    EXPECT_EQ(std::string(g->text), long_text.substr(0, 150));
    EXPECT_TRUE(JAUGE_bTermineJauge(g));
    // A null record is answered with false, while the real one above is ended with true.
    EXPECT_FALSE(JAUGE_bTermineJauge(nullptr));
    MemoryDc blank(100, 20);
    JAUGE_Dessin(blank.dc, nullptr, 1, 1, nullptr);
    EXPECT_EQ(blank.count({0, 0, 100, 20}, kBlanc), 100 * 20) << "no record: nothing drawn";
}

TEST(Gauge, TheBarFillsItsLeftPartAndInvertsTheTextOverIt) {
    MemoryDc m(200, 20);
    const win::RECT where{0, 0, 200, 20};
    JAUGERECORD* g = JAUGE_pInitJauge(0, &where);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->fill, kRouge) << "red without the 3-D flag";
    EXPECT_EQ(g->back, kBlanc);
    // 50 of 100 over 200 pixels puts the limit at x = 100. The centred "50%" lies within 60 to
    // 140, so the strips outside that span show the pure fill and background colours.
    JAUGE_Dessin(m.dc, g, 100, 50, nullptr);
    // Away from the centred text, the left half is the fill colour and the
    // right half the background.
    EXPECT_EQ(m.count({0, 0, 60, 20}, kRouge), 60 * 20);
    EXPECT_EQ(m.count({140, 0, 200, 20}, kBlanc), 60 * 20);
    // The text: white over red on the left of the middle, red over white on
    // its right.
    EXPECT_GT(m.count({60, 0, 100, 20}, kBlanc), 0);
    EXPECT_GT(m.count({100, 0, 140, 20}, kRouge), 0);
    // The empty text matters: a null one would write "0%" in red over the white background, and
    // the red count could not be 0.
    JAUGE_Dessin(m.dc, g, 100, 0, "");
    EXPECT_EQ(m.count({0, 0, 200, 20}, kRouge), 0) << "0 %: nothing filled";
    JAUGE_bTermineJauge(g);
}

TEST(Gauge, BlocksLightOneBlockAtLeastOnANarrowGauge) {
    MemoryDc m(200, 20);
    // A gauge 10 pixels wide and 16 high, set away from the bitmap's edges. The counts cover the
    // whole bitmap, so fill drawn outside the gauge would show in them too.
    const win::RECT narrow{10, 2, 20, 18};
    JAUGERECORD* g = JAUGE_pInitJauge(jauge::Demande3D, &narrow);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->flags & jauge::Relief3D);
    EXPECT_TRUE(JAUGE_bEnRelief(g));
    EXPECT_EQ(g->fill, kMarine) << "navy with the 3-D flag";
    // With an empty text no letters mix into the count, and what is left in the fill colour is the
    // lit block alone.
    JAUGE_Dessin(m.dc, g, 100, 100, "");
    EXPECT_EQ(m.count({0, 0, 200, 20}, kMarine), 6 * 10) << "one block of 6 x 10";
    // The drawing goes over the previous one in the same DC, so a count of 0 shows that a block no
    // longer lit is painted out.
    JAUGE_Dessin(m.dc, g, 100, 0, "");
    EXPECT_EQ(m.count({0, 0, 200, 20}, kMarine), 0);
    JAUGE_bTermineJauge(g);

    const win::RECT wide{0, 0, 200, 20};
    g = JAUGE_pInitJauge(1, &wide);
    ASSERT_NE(g, nullptr);
    // 32 % of 203 pixels: (64 - 2) / 8 = 7 blocks; half of them lit.
    JAUGE_Dessin(m.dc, g, 100, 100, "");
    // Seven blocks of 6 x 10 pixels make 420. This gauge fills in red, so navy pixels left by the
    // narrow one could not enter the count.
    EXPECT_EQ(m.count({0, 0, 200, 20}, kRouge), 7 * 6 * 10);
    JAUGE_Dessin(m.dc, g, 100, 50, "");
    // Half of 7 blocks is 3.5. The bounds accept 3 or 4 lit blocks, 180 or 240 pixels, and leave
    // the rounding open.
    const int half = m.count({0, 0, 200, 20}, kRouge);
    EXPECT_GT(half, 2 * 6 * 10);
    EXPECT_LT(half, 5 * 6 * 10);
    JAUGE_bTermineJauge(g);
}

TEST(Gauge, StylesInRelief) {
    // Flags as passed to the creation, which may add to them. The relief answer therefore belongs
    // to the created record and not to the bare value.
    struct Case {
        std::uint16_t flags;
        bool relief;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {0x0021, true}};
    for (const Case& c : cases) {
        JAUGERECORD* g = JAUGE_pCree(nullptr, c.flags);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(JAUGE_bEnRelief(g) != 0, c.relief) << c.flags;
        EXPECT_NE(g->font, win::HFONT{0});
        JAUGE_bLibere(g);
    }
    // Style 2 without the flag the creation adds is a bar.
    JAUGERECORD* g = JAUGE_pCree(nullptr, 0);
    // Overwriting the flags drops what the creation added. The same value 2 answered true in the
    // table above, where it went through JAUGE_pCree.
    g->flags = 2;
    EXPECT_FALSE(JAUGE_bEnRelief(g));
    JAUGE_bLibere(g);
}

class RuntimeClasses : public WindowKit {};

TEST_F(RuntimeClasses, EachKindWithAClassIsRegisteredOnce) {
    const win::HINSTANCE instance = win::GetModuleHandleA(nullptr);
    FEN_vInitClasses(instance);
    // These kinds have no class of their own, so the registration must refuse them.
    for (std::int16_t kind : {-1, 0, 1, 2, 3, 6, 8}) EXPECT_FALSE(FEN_bEnregistreClasse(instance, kind)) << kind;
    // The style column lists what a kind adds to the two redraw styles, which all three classes
    // share.
    struct Case {
        std::int16_t kind;
        const char* name;
        win::WNDPROC procedure;
        win::UINT style;
    } cases[] = {
        {classe_runtime::GroupeIcones, "GROUPICON", lRUN_TraiteGroupIcon, 0},
        {classe_runtime::BarreIcones, "BARICON", lRUN_TraiteBaricon, win::CS_OWNDC},
        {classe_runtime::BarreMessage, "BARMESS", lRUN_TraiteBarmess, win::CS_OWNDC | win::CS_DBLCLKS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the class if the process already has it, so that the next call really registers
        // it. The result is ignored because the class may not exist yet.
        win::UnregisterClassA(c.name, instance);
        EXPECT_TRUE(FEN_bEnregistreClasse(instance, c.kind));
        // RegisterClassA fails for a name that is already registered. The second call must still
        // succeed, so callers can ask for a class without knowing whether it is there.
        EXPECT_TRUE(FEN_bEnregistreClasse(instance, c.kind)) << "a second time";
        win::WNDCLASSA wc{};
        ASSERT_TRUE(win::GetClassInfoA(instance, c.name, &wc));
        EXPECT_EQ(wc.lpfnWndProc, c.procedure);
        EXPECT_EQ(wc.style, win::CS_VREDRAW | win::CS_HREDRAW | c.style);
        char name[16];
        EXPECT_STREQ(FEN_pszNomClasse(c.kind, name), c.name);
    }
    char name[16];
    EXPECT_STREQ(FEN_pszNomClasse(1, name), "");
    // After this a window of these classes can no longer be created until they are registered
    // again.
    FEN_vLibereClasses(instance);
    win::WNDCLASSA wc{};
    EXPECT_FALSE(win::GetClassInfoA(instance, "BARMESS", &wc)) << "unregistered at the end";
}

// A window with one status bar, whose creation also gave the window its gauge. The tests change
// the state through the window, then count pixels of the system or gauge colours inside the bar's
// cell to see what was really painted.
class StatusBarPainting : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("W");
        ASSERT_NE(w, nullptr);
        std::uint8_t d[descbarremessage::Taille];
        CHAMP_vInitDescBarreMessage(d);
        // Kind 18 is built from the description filled by CHAMP_vInitDescBarreMessage just above,
        // and the two must go together.
        bar = CHAMP_pCree(w, 0, 0, -1, -1, 18, d, nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(w->gauge, nullptr) << "the bar's window has a gauge";
        // The tests count pixels of the window, so it must stand above other windows and be
        // painted before the first count.
        win::BringWindowToTop(w->handle);
        win::UpdateWindow(w->handle);
    }
    // The pixels of a rectangle of the bar's client area in a colour.
    int pixels(const win::RECT& r, win::COLORREF colour) {
        return client_pixels(bar->main_window, r, colour);
    }
    // The cell's rectangle in the bar's client coordinates, from the gauge's own function, so text
    // and gauge are measured over the same area.
    win::RECT cell() {
        win::RECT r{};
        JAUGE_RectangleBarre(bar, &r, win::FALSE);
        return r;
    }
    win::RECT client() {
        win::RECT r{};
        win::GetClientRect(bar->main_window, &r);
        return r;
    }
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* bar = nullptr;
};

TEST_F(StatusBarPainting, TheBarShowsItsCellTextOnTheFaceColourInsideItsFrames) {
    // The colours are asked of the system and not written as constants, because they depend on the
    // user's colour scheme.
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE), text = win::GetSysColor(win::COLOR_BTNTEXT);
    const win::RECT c = cell(), all = client();
    // Guards the counts below: in an empty or tiny cell, the checks that expect 0 pixels would
    // pass without showing anything.
    ASSERT_GT(c.right - c.left, 50);
    ASSERT_GT(c.bottom - c.top, 6);
    EXPECT_EQ(pixels(c, text), 0) << "no text yet";
    ASSERT_TRUE(FEN_bSetTexteBarreMessage(w, 0, "Hello world"));
    // Kept to compare with the painting into a memory DC further down, which must give the same
    // number of text pixels.
    const int ink = pixels(c, text);
    EXPECT_GT(ink, 20) << "the text is drawn in the cell";
    EXPECT_EQ(pixels({c.left, c.top, c.left + 3, c.bottom}, text), 0) << "inset from the cell's left";
    // The raised frame of the bar: its highlight line on row 1; the cell's
    // sunken frame: its shadow line just above the cell.
    EXPECT_EQ(pixels({1, 1, all.right - 1, 2}, win::GetSysColor(win::COLOR_BTNHIGHLIGHT)), all.right - 2);
    EXPECT_EQ(pixels({c.left, c.top - 1, c.right, c.top}, win::GetSysColor(win::COLOR_BTNSHADOW)),
              c.right - c.left);
    EXPECT_EQ(pixels({0, 0, all.right, 1}, face), all.right) << "a face-coloured line above the bar";
    // Painting into a given DC draws the same bar there.
    MemoryDc m(all.right, all.bottom);
    // The DC travels in wParam, and the bar paints there instead of on its window. The memory DC
    // starts white, so the text pixels found in it come from this call.
    win::SendMessageA(bar->main_window, win::WM_PAINT, static_cast<win::WPARAM>(m.dc), 0);
    EXPECT_EQ(m.count(c, text), ink);
    ASSERT_TRUE(FEN_bSetTexteBarreMessage(w, 0, ""));
    EXPECT_EQ(pixels(c, text), 0) << "an empty text leaves the cell empty";
}

TEST_F(StatusBarPainting, TheGaugeReplacesTheCellUntilAMessageOrItsEnd) {
    const win::RECT c = cell();
    ASSERT_TRUE(FEN_bSetTexteBarreMessage(w, 0, "Ready"));
    const win::COLORREF text = win::GetSysColor(win::COLOR_BTNTEXT);
    ASSERT_GT(pixels(c, text), 0);
    w->gauge->flags = 0; // the bar look, whatever the 3-D look
    // With an empty text the gauge shows its percentage and sets the Pourcentage flag. A text of
    // its own, as with "Copying" below, leaves that flag clear.
    ASSERT_TRUE(JAUGE_bAfficheDansBarre(w, 50, "", kRouge, kBlanc));
    EXPECT_TRUE(w->gauge->flags & jauge::Affichee);
    EXPECT_TRUE(w->gauge->flags & jauge::Pourcentage);
    const int filled = pixels(c, kRouge);
    // The bound is a third of the cell and not half, because the inverted percentage text takes
    // red pixels out of the filled part.
    EXPECT_GT(filled, (c.right - c.left) / 3 * (c.bottom - c.top)) << "half the cell filled";
    EXPECT_LT(filled, (c.right - c.left) * (c.bottom - c.top));
    EXPECT_EQ(pixels(c, text), 0) << "the cell's text is hidden";
    // A repaint of the bar shows the gauge again.
    win::InvalidateRect(bar->main_window, nullptr, win::TRUE);
    EXPECT_EQ(pixels(c, kRouge), filled);

    // The same state again draws nothing: the green painted over the bar stays.
    const win::HDC dc = win::GetDC(bar->main_window);
    const win::HBRUSH green = win::CreateSolidBrush(kVert);
    win::FillRect(dc, &c, green);
    win::DeleteObject(green);
    win::ReleaseDC(bar->main_window, dc);
    ASSERT_TRUE(JAUGE_bAfficheDansBarre(w, 50, "", kRouge, kBlanc));
    // The full cell area is still green, so the call with the same percentage, text and colours
    // answered true without painting.
    EXPECT_EQ(pixels(c, kVert), (c.right - c.left) * (c.bottom - c.top));
    ASSERT_TRUE(JAUGE_bAfficheDansBarre(w, 60, "", kRouge, kBlanc));
    EXPECT_EQ(pixels(c, kVert), 0) << "a new percentage is drawn";

    // A status-bar message hides the gauge; its end puts the cell text back.
    ASSERT_TRUE(FEN_bAfficheMessageBarre(w, 0, 0, "Saved"));
    EXPECT_FALSE(w->gauge->flags & jauge::Affichee);
    // The stored 60 gives way to a marker value while the message hides the gauge. Ending the
    // gauge, further down, sets the percentage to 0 instead.
    EXPECT_EQ(w->gauge->percentage, jauge::Masquee);
    EXPECT_EQ(pixels(c, kRouge), 0);
    EXPECT_GT(pixels(c, text), 0);
    ASSERT_TRUE(JAUGE_bAfficheDansBarre(w, 30, "Copying", kRouge, kBlanc));
    EXPECT_FALSE(w->gauge->flags & jauge::Pourcentage);
    EXPECT_STREQ(w->gauge->text, "Copying");
    EXPECT_GT(pixels(c, kRouge), 0);
    // The end clears both flags and repaints the cell from the text the bar still holds, so the
    // caller need not set it again.
    ASSERT_TRUE(JAUGE_bFinDansBarre(w));
    EXPECT_EQ(w->gauge->flags & (jauge::Affichee | jauge::Pourcentage), 0);
    EXPECT_EQ(w->gauge->percentage, 0);
    EXPECT_EQ(pixels(c, kRouge), 0);
    EXPECT_GT(pixels(c, text), 0) << "the cell's text is back";
}

TEST_F(StatusBarPainting, WithoutABarOrAGaugeNothingIsShown) {
    FENCONTEXTE* plain = bound_window("PLAIN");
    EXPECT_FALSE(JAUGE_bAfficheDansBarre(plain, 50, "", kRouge, kBlanc));
    EXPECT_FALSE(JAUGE_bFinDansBarre(plain));
    EXPECT_FALSE(JAUGE_bAfficheDansBarre(nullptr, 50, "", kRouge, kBlanc));
    // An MDI child without a bar shows the gauge in its frame's.
    plain->owner = w;
    plain->mdi_kind = 2;
    EXPECT_TRUE(JAUGE_bAfficheDansBarre(plain, 50, "", kRouge, kBlanc));
    EXPECT_TRUE(w->gauge->flags & jauge::Affichee);
}

TEST_F(StatusBarPainting, DestroyingTheBarReleasesItsFieldAndTheGauge) {
    const win::HWND h = bar->main_window;
    // The window is destroyed directly, without going through a field function, so the bar's own
    // handling of its destruction must unlink the field and release the gauge. From here on the
    // test uses w and no longer the bar.
    win::DestroyWindow(h);
    EXPECT_EQ(w->message_bars.count, 0);
    EXPECT_EQ(w->gauge, nullptr);
    EXPECT_FALSE(FEN_bSetTexteBarreMessage(w, 0, "x"));
    // With the gauge pointer null, a later display must be refused rather than use the released
    // record.
    EXPECT_FALSE(JAUGE_bAfficheDansBarre(w, 50, "", kRouge, kBlanc));
}


// The language's Message and Jauge: run by a process of a field of the window.
class StatusBarFunctions : public StatusBarPainting {
protected:
    // Wraps the instructions in a procedure and runs it for the OK button. The first call does not
    // finish the work: it answers SousEtape with the deferred call filled in, and
    // FEN_nAppelleSynchrone then carries that call out. A failed ASSERT leaves this helper only,
    // not the test that called it.
    void run(const std::string& body) {
        CHAMPOBJET* ok = field(w, "OK", 8);
        CELLULEVM result{};
        result.clear();
        APPELDIFFERE r{};
        const std::string listing = ".proc CLI\n" + body + " END\n.end\n";
        const std::int16_t filled = FEN_nExecuteTraitement(w, nullptr, code(listing), 0x80, 197, ok, 0, &r, &result);
        ASSERT_EQ(filled, pas::SousEtape);
        FEN_nAppelleSynchrone(w, filled, win::FALSE, &r);
    }
    // Reads the text of cell 0 straight from the bar's descriptor: the start of the cells plus the
    // text's offset within a cell. The leading blank is part of the stored text.
    std::string shown() const {
        return reinterpret_cast<const char*>(static_cast<std::uint8_t*>(bar->descriptor) + descbarremessage::Cellules +
                                             descbarremessage::TexteCellule);
    }
};

TEST_F(StatusBarFunctions, MessageAndGaugeFromTheLanguage) {
    // The number after the comma is the count of arguments pushed before the call. The stored text
    // gains the leading blank.
    run(" PUSHSTR \"Bonjour\"\n CALLF 3:69, 1\n");
    EXPECT_EQ(shown(), " Bonjour");
    // The current value is pushed first and the total second: 50 of 200 gives 25. The last case, 1
    // of 3, gives 33, and the given text is shown in place of the number.
    struct Case {
        const char* arguments;
        int count;
        int percentage;
        const char* text;
    } cases[] = {
        {" PUSHI32 50\n PUSHI32 200\n", 2, 25, "25%"},
        {" PUSHI32 5\n PUSHI32 0\n", 2, 100, "100%"},       // a total of 0 is done
        {" PUSHI32 40\n", 1, 40, "40%"},                      // out of 100
        {" PUSHI32 1\n PUSHI32 3\n PUSHSTR \"Copie\"\n", 3, 33, "Copie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        run(std::string(c.arguments) + " CALLF 3:95, " + std::to_string(c.count) + "\n");
        // The gauge is not removed between cases, so each one must also replace the percentage and
        // text of the one before.
        EXPECT_TRUE(w->gauge->flags & jauge::Affichee);
        EXPECT_EQ(w->gauge->percentage, c.percentage);
        EXPECT_STREQ(w->gauge->text, c.text);
    }
    // The fourth and fifth arguments are the fill and background colours: 255 is 0x0000FF, red,
    // and 0 is black.
    run(" PUSHI32 1\n PUSHI32 2\n PUSHSTR \"\"\n PUSHI32 255\n PUSHI32 0\n CALLF 3:95, 5\n");
    EXPECT_EQ(w->gauge->fill, kRouge);
    EXPECT_EQ(w->gauge->back, 0u);
    // A call without arguments ends the gauge, and the cell shows the message set at the start
    // again.
    run(" CALLF 3:95, 0\n");
    EXPECT_FALSE(w->gauge->flags & jauge::Affichee) << "removed";
    EXPECT_EQ(shown(), " Bonjour") << "the text is back";
    // A message without arguments empties the cell, which still keeps its leading blank.
    run(" CALLF 3:69, 0\n");
    EXPECT_EQ(shown(), " ");
}

} // namespace
} // namespace qx::test
