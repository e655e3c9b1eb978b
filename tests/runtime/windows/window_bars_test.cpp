// The status bar and the top bar follow the window's size: the size handler
// places them along the bottom and top edges at the new client width, and
// leaves them alone when the window is minimised.
#include "kit.h"

#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "layer/bytes.h"
#include "win/window.h"
#include "windows/message_handlers.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx::test {
namespace {

class WindowBars : public WindowKit {
protected:
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
};

TEST_F(WindowBars, TheStatusBarFollowsTheClientArea) {
    FENCONTEXTE* w = bound_window("BARRES");
    ASSERT_NE(w, nullptr);
    std::vector<std::uint8_t> d(1024, 0);
    bytes::put_u16(d.data(), descbarremessage::Hauteur, 14);
    CHAMPOBJET* bar = CHAMP_pCree(w, 0, 0, 10, 10, 18, d.data(), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int width, height; // of the window
        win::WPARAM type;
    };
    for (const Case& c : {Case{300, 200, win::SIZE_RESTORED}, Case{420, 260, win::SIZE_MAXIMIZED}}) {
        win::SetWindowPos(w->handle, 0, 0, 0, c.width, c.height, win::SWP_NOMOVE | win::SWP_NOZORDER);
        win::RECT client{};
        win::GetClientRect(w->handle, &client);
        RUN_bTailleFenetre(w, c.type);
        const win::RECT r = placed(bar->main_window);
        EXPECT_EQ(r.left, -1) << c.width;
        EXPECT_EQ(r.right, client.right + 1) << c.width;
        EXPECT_EQ(r.bottom, client.bottom + 1) << c.width;
        EXPECT_EQ(r.bottom - r.top, 16) << c.width;
    }
    // Minimised: the bar stays where it was.
    const win::RECT before = placed(bar->main_window);
    win::SetWindowPos(w->handle, 0, 0, 0, 150, 100, win::SWP_NOMOVE | win::SWP_NOZORDER);
    RUN_bTailleFenetre(w, win::SIZE_MINIMIZED);
    EXPECT_EQ(placed(bar->main_window).right, before.right);
}

} // namespace
} // namespace qx::test
