// The display backend: the virtual screen presented in an SDL window each
// time the queue has run dry (every window has painted), real input turned
// into the platform's injected input, timers on the real clock.
#include "layer/display.h"

#include "layer/codepage.h"
#include "sdl_input.h"
#include "win/time.h"
#include "win/user.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace win::display {

// Runs the platform's screen and input through SDL as a driver that is asked for its next step.
// open() sets up video, window and renderer, publishes the Impl in current for the cursor
// callback, and shows a first picture. Each call of next() on an open display presents the screen
// surface, then sleeps until an event or the nearest timer. handle() turns SDL events into backend
// calls, and its result decides whether next() returns or keeps waiting. Pointer moves are held
// back in the Impl and handed on before any later button, wheel, key or text input, so the order
// of input is kept.
struct DisplayDriver::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Size the texture was made for; present() makes a new one when the screen surface no longer
    // matches.
    int texture_cx = 0, texture_cy = 0;
    // Filled on first use, one slot per system shape, and freed in the destructor.
    SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    SDL_SystemCursor cursor_shown = SDL_SYSTEM_CURSOR_ARROW;
    bool closed = false;
    std::bitset<256> keys_down; // keys whose press went to the platform
    bool motion = false;        // a pointer move not handed on yet
    // Last pointer position in screen pixels, clamped to the screen; wheel input is placed here
    // too.
    int mouse_x = 0, mouse_y = 0;

    ~Impl();
    void present();
    void show_cursor(HCURSOR cursor, bool shown);
    bool handle(const SDL_Event& e);
    void hand_on_motion();
};

namespace {

// The one display of the process, told of cursor changes.
DisplayDriver::Impl* current = nullptr;

// A plain function without a context argument, so it finds its display through current and does
// nothing when there is none.
void cursor_changed(HCURSOR cursor, bool shown) {
    if (current)
        current->show_cursor(cursor, shown);
}

int clamp_to(int v, int limit) { return std::clamp(v, 0, limit - 1); }

// The window's scale: QX_DISPLAY_SCALE, else the display's density in steps
// of 96 dots per inch, never larger than the display.
int scale_for(int display, SIZE screen) {
    // A value outside 1 to 8, or text that atoi reads as 0, falls through to the density. A valid
    // one is taken as it is, without the fit check below.
    if (const char* e = std::getenv("QX_DISPLAY_SCALE")) {
        int n = std::atoi(e);
        if (n >= 1 && n <= 8)
            return n;
    }
    float dpi = 0;
    int scale = 1;
    // Rounded to the nearest whole step: 144 dpi gives 1.5 and so 2, 120 dpi gives 1.25 and so 1.
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0)
        scale = std::clamp(static_cast<int>(std::lround(dpi / 96.0f)), 1, 8);
    SDL_Rect usable;
    // A 1024x768 screen at scale 2 needs 2048 pixels of width, so on a usable 1920 it drops to 1.
    // Scale 1 stays even if it does not fit.
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0)
        while (scale > 1 && (screen.cx * scale > usable.w || screen.cy * scale > usable.h))
            --scale;
    return scale;
}

} // namespace

DisplayDriver::Impl::~Impl() {
    // An Impl dropped by a failed open() was never published, so it must leave the pointer and the
    // observer alone.
    if (current == this) {
        current = nullptr;
        backend::set_cursor_observer(nullptr);
    }
    for (SDL_Cursor* c : cursors)
        if (c)
            SDL_FreeCursor(c);
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    // Pairs with the SDL_InitSubSystem in open(), which has succeeded before any Impl is made.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DisplayDriver::Impl::present() {
    const Surface& screen = backend::screen_surface();
    if (screen.width < 1 || screen.height < 1)
        return;
    // True on the first call and after a change of screen size.
    if (!texture || texture_cx != screen.width || texture_cy != screen.height) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                    screen.height);
        if (!texture)
            return;
        texture_cx = screen.width;
        texture_cy = screen.height;
        // Scales the picture to the window with its proportions kept, and makes SDL report mouse
        // positions in screen pixels instead of window pixels.
        SDL_RenderSetLogicalSize(renderer, screen.width, screen.height);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return;
    // Copied row by row because the texture's pitch may be larger than width * 4.
    for (int y = 0; y < screen.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, screen.row(y),
                    static_cast<std::size_t>(screen.width) * 4);
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void DisplayDriver::Impl::show_cursor(HCURSOR cursor, bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    SDL_SystemCursor shape = system_cursor_of(cursor);
    // cursor_shown starts as the arrow with an empty slot, so the second test lets the first call
    // create and set it.
    if (shape == cursor_shown && cursors[shape])
        return;
    if (!cursors[shape])
        cursors[shape] = SDL_CreateSystemCursor(shape);
    // If creation failed, the old shape stays and cursor_shown is unchanged, so a later call tries
    // again.
    if (cursors[shape]) {
        SDL_SetCursor(cursors[shape]);
        cursor_shown = shape;
    }
}

void DisplayDriver::Impl::hand_on_motion() {
    if (!motion)
        return;
    motion = false;
    backend::mouse_move(mouse_x, mouse_y);
}

// Hands one event on to the platform; true when it became input or ended the
// run.
bool DisplayDriver::Impl::handle(const SDL_Event& e) {
    const SIZE screen = backend::screen_size();
    switch (e.type) {
    case SDL_QUIT:
        hand_on_motion();
        // The quit message is posted once, however many quit events arrive.
        if (!closed) {
            closed = true;
            PostQuitMessage(0);
        }
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            present();
        return false;
    case SDL_MOUSEMOTION:
        // Moves in a row become the last one.
        mouse_x = clamp_to(e.motion.x, screen.cx);
        mouse_y = clamp_to(e.motion.y, screen.cy);
        motion = true;
        // Counts as input although nothing is injected yet; next() hands the move on before it
        // returns.
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Must come before mouse_x and mouse_y are overwritten, or the pending move would be lost.
        hand_on_motion();
        backend::Button b;
        if (e.button.button == SDL_BUTTON_LEFT)
            b = backend::Button::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            b = backend::Button::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            b = backend::Button::Middle;
        else
            return false;
        // In the borders around the scaled picture the position can lie outside the screen, hence
        // the clamp.
        mouse_x = clamp_to(e.button.x, screen.cx);
        mouse_y = clamp_to(e.button.y, screen.cy);
        backend::mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN, mouse_x, mouse_y);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        hand_on_motion();
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (!steps)
            return false;
        // One wheel notch is 120 units, so two notches towards the user give -240.
        backend::wheel(mouse_x, mouse_y, steps * 120);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        hand_on_motion();
        bool gives_text = false;
        const int vk = vk_of_key(e.key.keysym, &gives_text);
        // Also keeps vk inside the 256 bits of keys_down.
        if (vk <= 0 || vk > 255)
            return false;
        if (e.type == SDL_KEYDOWN) {
            if (gives_text)
                return false; // its character comes as text input
            keys_down.set(static_cast<std::size_t>(vk));
            backend::key(vk, true);
            return true;
        }
        // A key that gives text never had its press recorded, so its release is dropped as well.
        if (!keys_down.test(static_cast<std::size_t>(vk)))
            return false;
        keys_down.reset(static_cast<std::size_t>(vk));
        backend::key(vk, false);
        return true;
    }
    case SDL_TEXTINPUT: {
        hand_on_motion();
        bool typed = false;
        for (char c : utf8_to_cp1252(e.text.text, '\0'))
            if (c) { // characters Windows-1252 lacks are dropped
                backend::type_char(static_cast<unsigned char>(c));
                typed = true;
            }
        return typed;
    }
    default: return false;
    }
}

DisplayDriver::DisplayDriver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DisplayDriver::~DisplayDriver() = default;

bool DisplayDriver::closed() const { return impl_->closed; }

backend::DriverStep DisplayDriver::next() {
    if (impl_->closed)
        return backend::DriverStep::Exhausted;
    impl_->present();
    for (;;) {
        // -1 stands for no timer: wait for an event without limit.
        int timeout = -1;
        ULONGLONG due;
        if (backend::next_timer(&due)) {
            const ULONGLONG now = GetTickCount64();
            // Due at 1000 with the clock at 985 gives 15 ms; an overdue timer gives 0, which only
            // polls.
            timeout = due > now ? static_cast<int>(std::min<ULONGLONG>(due - now, INT_MAX)) : 0;
        }
        SDL_Event e;
        if (!(timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout))) {
            if (timeout >= 0)
                return backend::DriverStep::Wait; // the timer is due
            // The window system is gone: the run ends as if the window closed.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            impl_->handle(quit);
            return backend::DriverStep::Produced;
        }
        bool produced = impl_->handle(e);
        // Drains what has queued up, so a run of moves shrinks to one. handle() stands left of the
        // || because it must run even when produced is already true.
        while (SDL_PollEvent(&e))
            produced = impl_->handle(e) || produced;
        impl_->hand_on_motion();
        // Events that gave no input, such as an expose, go round again with a freshly computed
        // timeout.
        if (produced)
            return backend::DriverStep::Produced;
    }
}

std::shared_ptr<DisplayDriver> open(const std::string& title, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::shared_ptr<DisplayDriver>();
    };
    if (current)
        return fail("the display is already open");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return fail("no display to show the screen on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // A driver named in the environment takes precedence, but still has to pass the check after
    // initialisation.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display to show the screen on (") + SDL_GetError() + ")");
    // Only a desktop's window system shows a window to a person.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        std::string name = driver ? driver : "none";
        // No Impl exists yet to do this in its destructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display to show the screen on (the video driver is " + name + ", no desktop)");
    }
    auto impl = std::make_unique<DisplayDriver::Impl>();
    const SIZE screen = backend::screen_size();
    const int scale = scale_for(0, screen);
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.cx * scale,
                                    screen.cy * scale, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!impl->window)
        return fail(std::string("the window cannot be opened (") + SDL_GetError() + ")");
    // Whole pixels, unblurred, at any density.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    // Falls back to software drawing where no renderer with vsync can be had.
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer)
        return fail(std::string("the window cannot be drawn in (") + SDL_GetError() + ")");
    SDL_SetRenderDrawColor(impl->renderer, 0, 0, 0, 255);
    // handle() gets typed characters from SDL_TEXTINPUT events, which need text input switched on.
    SDL_StartTextInput();
    clock::set_real();
    backend::set_idle_limit(ULLONG_MAX / 2); // a person may leave it waiting as long as they like
    // Published once window and renderer exist; the failing returns above leave it null, so open()
    // can be tried again.
    current = impl.get();
    backend::set_cursor_observer(cursor_changed);
    // The observer hears of changes only, so the present cursor is set by hand.
    impl->show_cursor(GetCursor(), true);
    impl->present();
    return std::shared_ptr<DisplayDriver>(new DisplayDriver(std::move(impl)));
}

} // namespace win::display
