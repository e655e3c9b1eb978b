// The virtual screen: one surface that windows paint onto.
#include "layer/backend.h"

#include "user/state.h"
#include "win/gdi_surface.h"
#include "win/syscolors.h"

namespace win {

namespace user {

// Keeps the one surface that stands for the screen, built on first use from the size in the shared
// state. set_screen_size changes that state, the desktop window and the surface together, then
// invalidates the new area because the reset wiped the picture.
Surface& virtual_screen() {
    static Surface screen;
    static bool made = false;
    if (!made) {
        made = true;
        State& s = state();
        screen.reset(s.screen_cx, s.screen_cy, pixel_of(GetSysColor(COLOR_BACKGROUND)));
        set_screen_surface(&screen);
    }
    return screen;
}

} // namespace user

namespace backend {

using namespace user;

// A side outside 1 to 16384 is ignored and changes nothing.
void set_screen_size(int width, int height) {
    State& s = state();
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return;
    s.screen_cx = width;
    s.screen_cy = height;
    Window* desk = desktop();
    desk->window = desk->client = desk->normal = {0, 0, width, height};
    virtual_screen().reset(width, height, pixel_of(GetSysColor(COLOR_BACKGROUND)));
    set_screen_surface(&virtual_screen());
    invalidate_screen_rect(desk->window);
}

SIZE screen_size() { return {state().screen_cx, state().screen_cy}; }

} // namespace backend

} // namespace win
