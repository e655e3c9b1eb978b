// Window-level helpers: a top bar docked across its window, an edit's font
// changed with its margins kept, an option group's descriptor word, the
// descriptor's name area, the options a window notices once, a new window
// shown in the state its description asks, and the application's end.
#include "kit.h"

#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/edit.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_helpers.h"
#include "windows/window_creation.h"
#include "windows/window_opening.h"
#include "windows/window_options.h"
#include "windows/window_record.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

// Gives each test its own window of 300 by 200 with a title bar, made after the base fixture is
// up. Tests hang their fields on w, and a test that gives a field a descriptor must take it away
// again with forget.
class FieldHelpers : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = runtime_window(aspect::BarreTitre, 300, 200);
        ASSERT_TRUE(w);
    }
    // A zeroed descriptor of `size` bytes for the field.
    static void describe(CHAMPOBJET* f, std::uint32_t size) {
        // The block must come back zeroed, because tests fill in one word at most and expect the
        // rest to read as nothing set.
        f->descriptor = MEM_pAlloue(size, gmem::MoveableZero);
        ASSERT_TRUE(f->descriptor);
    }
    // Releases what describe allocated. The pointer is nulled as well, so that code reaching the
    // field afterwards sees a field without a descriptor and not a freed block.
    static void forget(CHAMPOBJET* f) {
        MEM_Libere(f->descriptor);
        f->descriptor = nullptr;
    }
    FENCONTEXTE* w = nullptr;
};

TEST_F(FieldHelpers, ATopBarIsDockedAcrossItsWindowWithinItsMargins) {
    CHAMPOBJET* bar = field(w, "BAR", 19);
    bar->handle = win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD, 50, 50, 10, 10, w->handle, 0, 0, nullptr);
    // The order is left, top, right, then a fourth value left at 0. The checks below use the first
    // three: 2 from the left, 3 from the top, 4 from the right.
    const std::int16_t margins[4] = {2, 3, 4, 0};
    std::copy(std::begin(margins), std::end(margins), bar->bar_margins);
    CHAMP_vAncreHaut(bar, 30);
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    const win::RECT r = placed(bar->handle);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, client.right - 4);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_TRUE(win::IsWindowVisible(bar->handle));
    EXPECT_EQ(bar->x, 2);
    EXPECT_EQ(bar->y, 3);
    // Width is client.right - 4 - 2. Height is 30 - 3 = 27, so the 30 passed in is the bar's
    // bottom edge in the window and not the bar's own height.
    EXPECT_EQ(bar->width, client.right - 6);
    EXPECT_EQ(bar->height, 27);
    // A null field must be accepted; the call passes by returning.
    CHAMP_vAncreHaut(nullptr, 30);
}

TEST_F(FieldHelpers, AnEditsNewFontKeepsItsMargins) {
    const win::HWND edit = win::CreateWindowExA(0, "EDIT", "", win::WS_CHILD, 0, 0, 100, 20, w->handle, 0, 0, nullptr);
    // Both margins travel in one value, the left one in the low word (5) and the right one in the
    // high word (7). EM_GETMARGINS returns them packed the same way.
    win::SendMessageA(edit, win::EM_SETMARGINS, win::EC_LEFTMARGIN | win::EC_RIGHTMARGIN, 5 | (7 << 16));
    const auto font = static_cast<win::HFONT>(win::GetStockObject(win::SYSTEM_FONT));
    SAISIE_vSetPoliceMarges(edit, font);
    EXPECT_EQ(static_cast<win::HFONT>(win::SendMessageA(edit, win::WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(win::SendMessageA(edit, win::EM_GETMARGINS, 0, 0), 5 | (7 << 16));
}

TEST_F(FieldHelpers, AnOptionGroupsWordAndTheDescriptorsNameArea) {
    CHAMPOBJET* group = field(w, "GROUP", 16);
    EXPECT_EQ(CHAMP_nGetDescMot(group), 0) << "no descriptor";
    describe(group, descoptions::Taille);
    bytes::put_u16(static_cast<std::uint8_t*>(group->descriptor), descoptions::Courante, 3);
    EXPECT_EQ(CHAMP_nGetDescMot(group), 3);
    forget(group);

    CHAMPOBJET* image = field(w, "IMAGE", 13);
    // Without a descriptor the name is dropped, not held back for later, which is why the same
    // copy is made again once the descriptor exists.
    CHAMP_vCopieNom(image, "C:\\A.BMP");
    EXPECT_EQ(CHAMP_pszTexteDescripteur(image, descimage::Texte), nullptr) << "no descriptor, nothing kept";
    describe(image, descimage::Texte + 8);
    CHAMP_vCopieNom(image, "C:\\A.BMP");
    const char* area = CHAMP_pszTexteDescripteur(image, descimage::Texte);
    ASSERT_TRUE(area);
    EXPECT_STREQ(area, "C:\\A.BMP");
    // A name longer than the area is cut, not refused: of the 300 characters 260 come back, still
    // closed by a terminator.
    const std::string long_name(300, 'x');
    CHAMP_vCopieNom(image, long_name.c_str());
    EXPECT_EQ(CHAMP_pszTexteDescripteur(image, descimage::Texte), CHAMP_pszZoneNom(image)) << "the same area";
    EXPECT_EQ(std::string(CHAMP_pszTexteDescripteur(image, descimage::Texte)), std::string(260, 'x'));
    // A null name empties the area; it doesn't leave the previous name standing.
    CHAMP_vCopieNom(image, nullptr);
    EXPECT_STREQ(CHAMP_pszTexteDescripteur(image, descimage::Texte), "");
    forget(image);
}

TEST_F(FieldHelpers, AWindowNoticesAnOptionOnce) {
    EXPECT_TRUE(FEN_bOptionAbsente(w, 1));
    FEN_vSetOption(w, 1, win::TRUE);
    EXPECT_FALSE(FEN_bOptionAbsente(w, 1));
    // The mask 3 asks for bits 1 and 2 while only bit 1 is set. One set bit is enough to make the
    // answer false, so absent means that none of the asked bits is set.
    EXPECT_FALSE(FEN_bOptionAbsente(w, 3)) << "any of the bits";
    EXPECT_TRUE(FEN_bOptionAbsente(w, 2));
    FEN_vSetOption(w, 1, win::FALSE);
    EXPECT_TRUE(FEN_bOptionAbsente(w, 1));
    // A null window has no options, so each one counts as absent, and setting one on it must
    // simply return.
    EXPECT_TRUE(FEN_bOptionAbsente(nullptr, 1));
    FEN_vSetOption(nullptr, 1, win::TRUE);
}

TEST_F(FieldHelpers, ANewWindowIsShownAsItsStyleWordAsks) {
    struct Case {
        std::uint16_t flags;
        bool zoomed, iconic;
    } cases[] = {{0, false, false}, {0x0100, true, false}, {0x0200, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case takes a new window, so a zoomed or minimised state can't carry over into the
        // next one. The window has both the zoom and the reduce box.
        FENCONTEXTE* shown = runtime_window(aspect::BarreTitre | aspect::BoiteAgrandir | aspect::BoiteReduire, 120, 80);
        ASSERT_TRUE(shown);
        // Hidden first, so that the visibility checked below can only come from
        // FEN_nAfficheFenetre.
        win::ShowWindow(shown->handle, win::SW_HIDE);
        // Added with OR to keep the aspect bits the window was created with.
        shown->aspect.flags |= c.flags;
        EXPECT_EQ(FEN_nAfficheFenetre(shown), 0);
        EXPECT_TRUE(win::IsWindowVisible(shown->handle));
        EXPECT_EQ(win::IsZoomed(shown->handle) != 0, c.zoomed);
        EXPECT_EQ(win::IsIconic(shown->handle) != 0, c.iconic);
        EXPECT_EQ(win::GetActiveWindow() == shown->handle, !c.iconic) << "a minimised window is not activated";
    }
}

// The window rectangle around a client rectangle is the window's own.
TEST_F(FieldHelpers, AClientRectangleGrowsIntoTheWindowsRectangle) {
    for (std::uint16_t flags : {std::uint16_t(aspect::BarreTitre), std::uint16_t(aspect::BarreTitre | aspect::MenuSysteme)}) {
        SCOPED_TRACE(flags);
        FENCONTEXTE* x = runtime_window(flags, 150, 90);
        ASSERT_TRUE(x);
        win::RECT client{}, outer{};
        // The client rectangle starts at 0, 0 while the window rectangle is in screen coordinates,
        // so only widths and heights are compared below.
        win::GetClientRect(x->handle, &client);
        win::GetWindowRect(x->handle, &outer);
        ASSERT_TRUE(FEN_bAjusteRectangle(x, &client));
        EXPECT_EQ(client.right - client.left, outer.right - outer.left);
        EXPECT_EQ(client.bottom - client.top, outer.bottom - outer.top);
    }
    win::RECT r{};
    EXPECT_FALSE(FEN_bAjusteRectangle(nullptr, &r));
}

TEST_F(FieldHelpers, TheApplicationsEndPostsTheQuitMessageWhenAsked) {
    // Empties the queue first, so that a message left from creating the window can't be mistaken
    // for the effect of the calls below.
    win::MSG m{};
    while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&m);
    EXPECT_EQ(EXE_vFinApplication(0), 1);
    // The result is 1 with either argument; only the queue tells them apart. This check must come
    // before the second call, which does post WM_QUIT.
    EXPECT_FALSE(win::PeekMessageA(&m, 0, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE));
    EXPECT_EQ(EXE_vFinApplication(1), 1);
    ASSERT_TRUE(win::PeekMessageA(&m, 0, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
}

} // namespace
} // namespace qx::test
