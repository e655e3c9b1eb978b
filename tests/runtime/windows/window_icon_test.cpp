// The window icon: the description's icon file, else the runtime's own for a
// window with a system menu and a box, else none.
#include "kit.h"

#include "foundation/instance_flags.h"
#include "layer/drive_map.h"
#include "win/gdi_icon.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/resource.h"
#include "win/window.h"
#include "windows/window_icon.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace qx;
namespace fs = std::filesystem;

// The tests call FEN_vIconeFenetre on a bound window and check that the icon kept in the window's
// object is the one WM_GETICON answers. The fixture maps drive T onto a scratch directory with one
// real icon file and one of plain text. A test writes a path into the aspect block, makes the call
// and compares the result with the runtime's own icon, then looks at the flag that says who
// destroys it.
class WindowIcon : public test::WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("qx-icon-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        fs::copy_file(fs::path(QX_FIXTURES) / "windows/window.ico", dir / "QUILEX.ICO",
                      fs::copy_options::overwrite_existing);
        std::ofstream(dir / "BAD.ICO") << "not an icon at all, long enough to be read as a header";
        w = bound_window("MAIN");
        ASSERT_TRUE(w);
    }
    void TearDown() override {
        // The base teardown runs while T: is still mapped; the directory goes last.
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    win::HICON shown() const {
        // The 1 asks for the big icon, the same slot that the second test clears with WM_SETICON.
        return static_cast<win::HICON>(win::SendMessageA(w->handle, win::WM_GETICON, 1, 0));
    }
    win::HICON runtime_icon() const { return win::LoadIconA(EXE_pGetContexte3(), "TOPICONE"); }
    // strncpy fills the rest with zeros, so a short name leaves no tail of a longer one set
    // before.
    void name_icon(const char* name) { std::strncpy(w->aspect.icon, name, sizeof w->aspect.icon - 1); }

    fs::path dir;
    FENCONTEXTE* w = nullptr;
};

TEST_F(WindowIcon, TheIconFileOfTheDescriptionMakesTheWindowsOwnIcon) {
    name_icon("T:\\QUILEX.ICO");
    FEN_vIconeFenetre(w);
    ASSERT_TRUE(w->icon);
    EXPECT_NE(w->icon, runtime_icon());
    EXPECT_EQ(shown(), w->icon);
    EXPECT_TRUE(w->state & etat_icone::IconePropre) << "the window destroys it with its Windows window";
    win::ICONINFO info{};
    ASSERT_TRUE(win::GetIconInfo(w->icon, &info));
    win::BITMAP mask{};
    win::GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // GetIconInfo hands out bitmaps that its caller must delete; the colour one is 0 for a
    // monochrome icon.
    win::DeleteObject(info.hbmMask);
    if (info.hbmColor) win::DeleteObject(info.hbmColor);
    EXPECT_TRUE(win::DestroyIcon(w->icon));
}

TEST_F(WindowIcon, WithoutAnIconFileTheRuntimesIconOrNone) {
    ASSERT_TRUE(runtime_icon()) << "the runtime carries its icon";
    struct Case {
        const char* file;
        win::DWORD style; // 0: the test window's own (system menu and both boxes)
        std::uint16_t options;
        bool runtime;
    } cases[] = {
        {"", 0, 0, true},
        {"T:\\NONE.ICO", 0, 0, true},
        {"T:\\BAD.ICO", 0, 0, true},
        {"", win::WS_CAPTION | win::WS_SYSMENU, 0, false},
        {"", win::WS_CAPTION | win::WS_MINIMIZEBOX, 0, false},
        {"", 0, 0x2000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " style " + std::to_string(k.style) + " options " +
                     std::to_string(k.options));
        // Each case starts with no icon and no ownership flag, or the icon of the case before
        // could pass for this one's.
        win::SendMessageA(w->handle, win::WM_SETICON, 1, 0);
        w->icon = 0;
        w->state &= ~etat_icone::IconePropre;
        name_icon(k.file);
        w->open_options = k.options;
        if (k.style) win::SetWindowLongA(w->handle, win::GWL_STYLE, static_cast<win::LONG>(k.style));
        FEN_vIconeFenetre(w);
        EXPECT_EQ(w->icon, k.runtime ? runtime_icon() : win::HICON(0));
        EXPECT_EQ(shown(), w->icon);
        EXPECT_FALSE(w->state & etat_icone::IconePropre);
        // Cases with style 0 count on the system menu and both boxes being there again.
        win::SetWindowLongA(w->handle, win::GWL_STYLE, static_cast<win::LONG>(win::WS_OVERLAPPEDWINDOW));
    }
}

} // namespace
