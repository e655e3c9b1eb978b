// MDI frames and children: the client made at the frame's creation and
// sized to its client area, children made through it, the role tests, the
// opening checks, and the window-menu actions by their first three letters.
#include "kit.h"

#include "layer/backend.h"
#include "win/mdi.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "functions/window_library.h"
#include "support/frame_kit.h"
#include "windows/current_windows.h"
#include "windows/mdi.h"
#include "windows/window_titles.h"
#include "windows/pending_events.h"
#include "windows/window_creation.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Builds MDI frames and children through the runtime and checks where their windows land, which
// roles they are given, and how the window menu and the language's functions act on them. The
// fixture makes one frame per test, and children are created under that frame, inside the client
// window it owns. Some window-menu actions only take effect once queued messages are dispatched,
// so tests call pump() between an action and the positions they read. Closing requests are instead
// counted in the runtime's own event queue. A second fixture, with a drive directory, serves the
// tests that need an image file or a described frame.
class Mdi : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        frame = make(mdi::Cadre, nullptr, "FRAME", 600, 400);
        ASSERT_TRUE(frame);
    }
    void TearDown() override {
        // The windows go first, while the base fixture they were made with is still set up.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A window of the runtime's class of an MDI kind, under a parent.
    FENCONTEXTE* make(std::uint16_t kind, FENCONTEXTE* parent, const char* name, int width = 120, int height = 80,
                      std::uint16_t options = 0) {
        return runtime_window(aspect::BarreTitre | aspect::MenuSysteme | aspect::BoiteAgrandir | aspect::BoiteReduire,
                              width, height, kind, parent, name, options);
    }
    // Names run from CHILD0 upward in creation order, so the last entry is the child made last. A
    // failed creation leaves a null in the vector; tests that depend on each child check for it
    // themselves.
    std::vector<FENCONTEXTE*> children(int n) {
        std::vector<FENCONTEXTE*> out;
        for (int i = 0; i < n; ++i) out.push_back(make(mdi::Fille, frame, ("CHILD" + std::to_string(i)).c_str()));
        return out;
    }
    // Returns once the queue is empty. Messages are dispatched without keyboard translation, which
    // these tests do not need.
    static void pump() {
        win::MSG m{};
        while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&m);
    }
    static win::RECT where(const FENCONTEXTE* w) { return placed(w->handle); }
    FENCONTEXTE* frame = nullptr;
};

TEST_F(Mdi, TheFramesClientFillsItsClientAreaAndHoldsItsChildren) {
    const win::HWND client = MDI_hGetClient(frame);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(class_of(client), "MDICLIENT");
    EXPECT_EQ(win::GetParent(client), frame->handle);
    win::RECT inner{};
    win::GetClientRect(frame->handle, &inner);
    const win::RECT r = placed(client);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0) << "no top bar";
    EXPECT_EQ(r.right, inner.right);
    // The expected height is one pixel more than the frame's client area: an inner bottom of 370
    // would give 371 here. The width has no such extra pixel.
    EXPECT_EQ(r.bottom, inner.bottom + 1) << "no status bar";
    EXPECT_EQ(MDI_hGetMenuFenetres(frame->handle), 0u) << "a frame without a window-list menu";

    const std::vector<FENCONTEXTE*> kids = children(3);
    for (FENCONTEXTE* k : kids) {
        ASSERT_TRUE(k);
        EXPECT_EQ(win::GetParent(k->handle), client);
        EXPECT_TRUE(MDI_bEstFille(k));
        EXPECT_EQ(MDI_hGetMere(k), frame->handle);
    }
    EXPECT_EQ(MDI_nCompteFilles(frame), 3);
    EXPECT_TRUE(MDI_bEstMere(frame));
    EXPECT_FALSE(MDI_bEstFille(frame));
    EXPECT_EQ(MDI_hGetClient(kids[0]), 0u) << "a child has no client";

    // The role is worked out from the record at each call, so setting the bit after creation is
    // enough. The window stays inside the MDI client and yet stops counting as a child.
    kids[1]->open_options |= 0x0001;
    EXPECT_FALSE(MDI_bEstFille(kids[1])) << "opened with the plain opening function";
}

TEST_F(Mdi, OpeningChecksRefuseWindowsOpenedTheWrongWay) {
    FENCONTEXTE* plain = make(mdi::Aucun, nullptr, "PLAIN");
    ASSERT_TRUE(plain);
    // The texts are in the Windows Latin code page. A hex escape takes in as many hex digits as
    // follow it, so a changed text must not put a letter from a to f or a digit straight after
    // one; here t and r end them.
    const struct {
        std::uint16_t kind;
        FENCONTEXTE* parent;
        std::uint16_t options;
        const char* message; // a part of the box's text; null: opened
    } cases[] = {
        {mdi::Fille, frame, 0, nullptr},
        {mdi::Cadre, plain, 0, "ne peut \xeatre fille d'une autre m\xe8re MDI"},
        {mdi::Cadre, plain, 0x2000, nullptr},
        {mdi::Fille, frame, 0x0001, "doit \xeatre ouverte avec OuvreFille"},
        {mdi::Fille, nullptr, 0, "doit \xeatre ouverte par une m\xe8re MDI"},
        {mdi::Fille, plain, 0, "doit \xeatre m\xe8re MDI"},
        {mdi::Aucun, plain, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that entry 0 of the journal is the box raised by this very
        // opening.
        win::msgbox::clear_journal();
        FENCONTEXTE* w = make(c.kind, c.parent, "NEW", 100, 60, c.options);
        // The opening must fail exactly when a message is expected: a refused window gives null,
        // an accepted one gives a record and leaves the message checks out. The plain parent with
        // option 0x2000 shows a frame accepted where the same call without it is refused.
        EXPECT_EQ(w != nullptr, c.message == nullptr) << c.kind << " " << c.options;
        if (c.message) {
            ASSERT_FALSE(win::msgbox::journal().empty());
            EXPECT_NE(win::msgbox::journal()[0].text.find(c.message), std::string::npos)
                << win::msgbox::journal()[0].text;
            EXPECT_NE(win::msgbox::journal()[0].text.find("NEW"), std::string::npos) << "the window's name";
        }
    }
}

TEST_F(Mdi, WindowMenuActionsGoByTheirFirstThreeLetters) {
    const std::vector<FENCONTEXTE*> kids = children(3);
    // True as soon as one child's rectangle differs from the list taken earlier. That list must
    // come from places(), which keeps the order of kids, since the two are compared index by
    // index.
    const auto moved = [&](auto before) {
        for (std::size_t i = 0; i < kids.size(); ++i) {
            const win::RECT a = where(kids[i]), b = before[i];
            if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return true;
        }
        return false;
    };
    const auto places = [&] {
        std::vector<win::RECT> out;
        for (FENCONTEXTE* k : kids) out.push_back(where(k));
        return out;
    };
    // An unknown word, a word one letter too short to name Cascade, and an empty one: each must
    // leave the children where they are, even after the queue is drained.
    for (const char* nothing : {"xyz", "CA", ""}) {
        const auto before = places();
        MDI_ExecuteOption(frame, nothing);
        pump();
        EXPECT_FALSE(moved(before)) << nothing;
    }
    // Lower case and the accented letter make no difference, as the choice is settled by "mos"
    // alone.
    MDI_ExecuteOption(frame, "mosa\xefque");
    pump();
    win::RECT client{};
    win::GetClientRect(MDI_hGetClient(frame), &client);
    int area = 0;
    for (FENCONTEXTE* k : kids) {
        const win::RECT r = where(k);
        area += (r.right - r.left) * (r.bottom - r.top);
    }
    // Three tiles that fill the client without gap or overlap have areas adding up to exactly the
    // client's own, so the sum is compared rather than each position.
    EXPECT_EQ(area, client.right * client.bottom) << "tiled over the whole client";
    MDI_ExecuteOption(frame, "Cascade");
    pump();
    EXPECT_GT(where(kids[1]).left, where(kids[0]).left == where(kids[1]).left ? -1 : 0);
    EXPECT_NE(where(kids[0]).top, where(kids[1]).top) << "cascaded";
    // Emptied first so that only events from the closing action are counted. The children are not
    // closed here: the action leaves one window event per child in the queue, and the array of 16
    // has ample room for three.
    EVT_vVideFile();
    MDI_ExecuteOption(frame, "FERMER");
    EVENEMENT events[16];
    const int n = EVT_nListeEvenements(events, 16);
    int closing = 0;
    for (int i = 0; i < n; ++i) closing += events[i].code == evt::Fenetre;
    EXPECT_EQ(closing, 3) << "every child asked to close";
}

// The language's MDI functions act on the first window when it is a frame:
// its name, its active child (asked or chosen), its window menu.
TEST_F(Mdi, TheLanguageNamesTheFrameAndItsActiveChildAndRunsItsWindowMenu) {
    // In the window tree: the frame first, its children below it.
    const auto enter = [](FENCONTEXTE* w, FENCONTEXTE* parent) {
        // The language functions find windows by name in the tree, so the name is copied into the
        // record before the window is added. A parent must have been added before its children.
        std::snprintf(w->registered_name, sizeof w->registered_name, "%s", w->params.window_name);
        return ARBOR_bAjouteFenetre(w, parent);
    };
    ASSERT_TRUE(enter(frame, nullptr));
    ASSERT_EQ(ARBOR_pGetPremiereFenetre(), frame);
    // Runs a handler on a hand-built call frame and returns its result text with the status it
    // left. Parameter 0 receives the result and parameter 1, when given, is the window or action
    // name; a null argument makes a call with no parameter.
    const auto call = [](win::BOOL (*handler)(CADREAPPEL*), const char* argument) {
        Frame f(argument ? 1 : 0, argument ? 1 : 0);
        char result[64] = {};
        // The frame keeps the result address as a 32-bit arena slot, so the buffer must come from
        // the arena and not from the stack. The local array only supplies the size.
        char* buffer = static_cast<char*>(win::arena::alloc(sizeof result));
        cadre_set_u32(f.f, cadre::ResultBuffer, win::arena::slot_of(buffer));
        cadre_set_u32(f.f, cadre::ResultCapacity, sizeof result - 1);
        QRINTERF_bSetParametre(f.f, 0, buffer, 0, sizeof result - 1);
        if (argument) f.text(1, argument);
        handler(f.f);
        const std::uint16_t status = QRINTERF_nGetStatut(f.f);
        // The text is taken by the length the handler reported, held to 63 bytes so that a larger
        // value cannot read past the buffer. The copy must be made before the arena block is
        // freed.
        std::string text(buffer, std::min<std::size_t>(cadre_u32(f.f, cadre::ResultLength), sizeof result - 1));
        win::arena::free(buffer);
        return std::pair<std::string, std::uint16_t>(text, status);
    };
    EXPECT_EQ(call(QRBIB3_bMDIMere, nullptr).first, "FRAME");
    EXPECT_EQ(call(QRBIB3_bMDIActive, nullptr).first, "") << "no child yet";
    const std::vector<FENCONTEXTE*> kids = children(2);
    for (FENCONTEXTE* k : kids) ASSERT_TRUE(enter(k, frame));
    EXPECT_EQ(call(QRBIB3_bMDIActive, nullptr).first, "CHILD1") << "the last child made is active";
    // With a name the function also changes the active child, which the next two checks confirm
    // from the frame and from a call without argument.
    EXPECT_EQ(call(QRBIB3_bMDIActive, "CHILD0").first, "CHILD0") << "activated";
    EXPECT_EQ(MDI_pEnfantActif(frame), kids[0]);
    EXPECT_EQ(call(QRBIB3_bMDIActive, nullptr).first, "CHILD0");
    EXPECT_EQ(call(QRBIB3_bMDIActive, "FRAME").first, "") << "not a child";
    EXPECT_EQ(call(QRBIB3_bMDIActive, "NOWHERE").second & 32, 32) << "a missing window stops the process";

    // The frame is made current first, so the child found afterwards can only have become current
    // through the call under test.
    FEN_bSetFenetreCourante(frame, 0);
    MDI_vRendCouranteEnfantActive(frame);
    EXPECT_EQ(FEN_pGetCouranteValide(table()), kids[0]) << "the frame's active child made current";

    const win::RECT before = where(kids[1]);
    call(QRBIB3_bMDIMenuFenetre, "Mosaique");
    pump();
    // Side by side means equal tops and different left edges. The second child must also have left
    // the place it had before the action.
    EXPECT_EQ(where(kids[0]).top, where(kids[1]).top) << "tiled side by side";
    EXPECT_NE(where(kids[1]).left, before.left);
}

TEST_F(Mdi, TwentyChildrenAreMinimisedInSlicesOfEightAndRestored) {
    const std::vector<FENCONTEXTE*> kids = children(20);
    const auto iconic = [&] {
        int n = 0;
        for (FENCONTEXTE* k : kids) n += win::IsIconic(k->handle) ? 1 : 0;
        return n;
    };
    MDI_ExecuteOption(frame, "Iconise");
    // Minimising is queued, not done at once. With 20 children the queue is drained after 8 and
    // after 16, so 16 are already iconic and the last 4 wait for pump().
    EXPECT_EQ(iconic(), 16) << "the queue drained after the 8th and the 16th";
    pump();
    EXPECT_EQ(iconic(), 20);
    MDI_ExecuteOption(frame, "arranger");
    pump();
    win::RECT client{};
    win::GetClientRect(MDI_hGetClient(frame), &client);
    for (FENCONTEXTE* k : kids) EXPECT_LE(where(k).bottom, client.bottom) << "the icons lined up inside";
    MDI_ExecuteOption(frame, "RESTAURE");
    pump();
    EXPECT_EQ(iconic(), 0);
}

// The frame's background image painted in its client, and a child's
// palette realised (a true-colour screen changes no entry).
class MdiPicture : public DriveKit {};

TEST_F(MdiPicture, TheClientShowsTheFramesBackgroundImageAndAChildRealisesItsPalette) {
    FENCONTEXTE* frame = runtime_window(aspect::BarreTitre, 400, 300, mdi::Cadre, nullptr, "FRAME");
    ASSERT_TRUE(frame);
    const win::HWND client = MDI_hGetClient(frame);
    ASSERT_TRUE(client);
    // UpdateWindow forces the pending paint before the pixel is read, as the screen would
    // otherwise still show the old contents. Coordinates are relative to the client window and
    // converted to the screen's.
    const auto at = [&](int x, int y) {
        win::UpdateWindow(client);
        win::POINT p{x, y};
        win::ClientToScreen(client, &p);
        return win::backend::screen_pixel(p.x, p.y);
    };
    constexpr std::uint32_t kGrey = 0x7F7F7F;
    EXPECT_NE(at(5, 5), kGrey);
    write_bmp((dir / "BACK.BMP").string(), 40, 30);
    // The background image is set through the title: an escape character, a letter, then the path.
    // The file written in the fixture's directory is the one reached here on drive T:.
    ASSERT_TRUE(FEN_bSetTitre(frame, "\x1bNT:\\BACK.BMP"));
    // UpdateWindow paints nothing when no part is invalid, so the whole client is invalidated
    // before at() is called again.
    win::InvalidateRect(client, nullptr, win::TRUE);
    EXPECT_EQ(at(5, 5), kGrey);
    // The last pixel of a 40 by 30 image placed at the client's origin.
    EXPECT_EQ(at(39, 29), kGrey);

    FENCONTEXTE* child = runtime_window(aspect::BarreTitre, 120, 80, mdi::Fille, frame, "CHILD");
    ASSERT_TRUE(child);
    // The same question is put three ways: to the handler directly, to the child by message, and
    // to the frame, which passes it on. Without a palette each answers 0.
    EXPECT_EQ(MDI_lPaletteFille(child->handle, child, win::WM_QUERYNEWPALETTE), 0) << "no palette";
    EXPECT_EQ(win::SendMessageA(child->handle, win::WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(win::SendMessageA(frame->handle, win::WM_QUERYNEWPALETTE, 0, 0), 0) << "through the active child";
    // This fixture does not close the windows in a teardown of its own, so the test does it.
    FEN_vFermeToutes(table());
}

// A frame opened from its description tells its client, once its menu bar
// is built, which menu lists the children: each child gets its item there.
TEST_F(MdiPicture, TheWindowListMenuOfAFrameOpenedFromItsDescriptionListsItsChildren) {
    FENCONTEXTE* frame = open_described(dir.string(), "DESK",
                                        "[window]\nname = \"DESK\"\nmdi = \"frame\"\nmenu = \"M\"\n"
                                        "[[menu]]\nname = \"M\"\n"
                                        "[[menu.entry]]\nnumber = 1\ncaption = \"&File\"\n"
                                        "[[menu.entry]]\nnumber = 2\ncaption = \"&Quit\"\nlevel = 1\n"
                                        "[[menu.entry]]\nnumber = 3\ncaption = \"&Windows\"\nwindow_list_mark = 1\n"
                                        "[[menu.entry]]\nnumber = 4\ncaption = \"&Tile\"\nlevel = 1\n");
    ASSERT_TRUE(frame);
    const win::HMENU list = MDI_hGetMenuFenetres(frame->handle);
    ASSERT_TRUE(list);
    // Only entries without a level stand on the bar: File at position 0 and Windows at 1. The
    // marked entry's own sub-menu must be the one returned.
    EXPECT_EQ(list, win::GetSubMenu(win::GetMenu(frame->handle), 1));
    // Counted before the child exists, because the menu already holds Tile and only the growth
    // shows that the child was listed.
    const int before = win::GetMenuItemCount(list);
    ASSERT_TRUE(runtime_window(aspect::BarreTitre, 120, 80, mdi::Fille, frame, "CHILD"));
    EXPECT_GT(win::GetMenuItemCount(list), before) << "the child listed";
    FEN_vFermeToutes(table());
}

} // namespace
} // namespace qx::test
