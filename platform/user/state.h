// The window system's own records: classes, windows, the queue, timers and
// the focus, activation and capture state. Private to platform/user and
// platform/backend.
#pragma once

#include "win/user.h"
#include "win/user_errors.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace win {
struct Surface;
}

namespace win::user {

struct Class {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HICON icon_small = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menu_name;
    std::vector<BYTE> extra;
    bool system = false; // found whatever the instance
    int live_windows = 0;
};

struct ScrollBar {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;         // the thumb's position while it is dragged
    bool tracking = false; // the thumb is being dragged
    UINT disabled_arrows = 0; // ESB_DISABLE_* bits
    bool shown = false;
    // Mouse tracking (scroll_track.h).
    int pressed = 0;      // the ScrollPart held down
    bool inside = false;  // the pointer is still on it
    POINT pointer{};      // the last pointer
    int grab = 0;         // pointer minus thumb start along the axis
    int start_pos = 0;    // the thumb's position when the drag began
};

// The record a system control keeps for one of its windows. It lives in the
// window and goes with it, even when a subclass swallows WM_NCDESTROY.
// Records are counted by the control's class while they live.
struct ControlState {
    ControlState() = default;
    ControlState(const ControlState&) = delete;
    ControlState& operator=(const ControlState&) = delete;
    virtual ~ControlState();
    const char* kind = nullptr; // the class it is counted under
};

// A record that is a structure of the control's own, held by the window.
template <class T>
struct ControlRecord : ControlState {
    std::unique_ptr<T> value;
};

// Flags the system adds to WM_WINDOWPOSCHANGED for its own use.
constexpr UINT swp_no_client_size = 0x0800;
constexpr UINT swp_no_client_move = 0x1000;
constexpr UINT swp_state_changed = 0x8000;

struct Window {
    HWND hwnd = 0;
    Class* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = 0; // the desktop for a top-level window
    HWND owner = 0;
    HINSTANCE instance = 0;
    UINT_PTR id = 0; // a child's control id; a top-level window's menu
    LONG_PTR user_data = 0;
    std::vector<BYTE> extra;
    std::string text;

    RECT window{}; // in the parent's client coordinates (screen for top-level)
    RECT client{}; // same coordinates
    RECT normal{}; // the restored window rectangle
    std::vector<HWND> children; // z-order, top first
    std::vector<std::pair<std::string, UINT_PTR>> props;

    // Painting.
    bool update_pending = false; // the client area has an update rectangle
    RECT update{};               // client coordinates
    bool erase_pending = false;
    bool frame_pending = false;
    bool internal_paint = false;
    bool in_paint = false;
    bool redraw_off = false; // WM_SETREDRAW FALSE

    ScrollBar hscroll, vscroll;
    std::unique_ptr<ControlState> control;

    bool destroying = false;  // DestroyWindow has begun
    bool nc_created = false;  // WM_NCCREATE answered TRUE
    bool hidden_by_owner = false;
    bool restore_max = false; // minimised from the maximised state
    bool state_changed = false; // minimised, maximised or restored, for WM_SIZE
    bool nc_active = false;     // the caption is drawn active
    HICON icon_big = 0;
    HICON icon_small = 0;
    HWND last_active_popup = 0;
};

// An input event as injected, turned into messages when the queue reaches it.
struct RawInput {
    enum Kind { MouseMove, MouseButton, Wheel, Key, Char } kind = MouseMove;
    POINT pt{};       // screen
    int button = 0;   // 0 left, 1 right, 2 middle
    bool down = false;
    int vk = 0;
    int wheel = 0;
    unsigned char ch = 0;
    DWORD time = 0;
};

struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    ULONGLONG due = 0;
    ULONGLONG serial = 0; // creation order, for ties
};

struct State {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Class>> classes;
    HWND desktop = 0;
    int screen_cx = 1024; // the virtual screen's size
    int screen_cy = 768;
    int cascade = 0;      // next default position of overlapped windows
    bool system_classes_done = false;
    ATOM next_atom = 0xC000;

    // Queue.
    std::deque<MSG> posted;
    std::deque<RawInput> raw;
    std::deque<MSG> cooked;
    bool quit_pending = false;
    int quit_code = 0;
    DWORD msg_time = 0;
    POINT msg_pos{};
    int send_depth = 0;

    // Timers.
    std::vector<Timer> timers;
    ULONGLONG timer_serial = 0;
    UINT_PTR next_thread_timer = 1;

    // Focus, activation, capture.
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    // Another program is active: `outside` stands for its window in the
    // parameters of activation messages (no window here has that handle).
    bool outside_active = false;
    HWND outside = 0;

    // Input state.
    BYTE key_state[256] = {};   // as the thread has taken its messages
    BYTE async_state[256] = {}; // as injected
    POINT cursor_pos{};
    HCURSOR cursor = 0;
    int cursor_count = 0;
    UINT double_click_time = 500;
    struct LastClick {
        HWND hwnd = 0;
        int button = -1;
        bool client = true;
        DWORD time = 0;
        POINT pt{};
        bool armed = false;
    } last_click;
    // A caption button pressed and waiting for its release.
    HWND nc_pressed_hwnd = 0;
    LRESULT nc_pressed_hit = 0;

    bool alt_alone = false; // Alt went down and no other key since (menu activation)
    int beeps = 0;
    UINT last_beep = 0;
    int wheel_lines = 3;

    // Innermost modal loops waiting for an answer (message boxes): asked
    // when the queue is empty, before the input driver and once it has
    // nothing left; each answers whether it did something.
    struct ModalWait {
        std::function<bool()> before_driver;
        std::function<bool()> when_exhausted;
    };
    std::vector<ModalWait> modal_waits;
    // Clock time spent waiting for timers since the last other message.
    ULONGLONG idle_waited = 0;
    ULONGLONG idle_limit = 600000;
    // PeekMessageA calls in a row that found nothing: a loop that polls for
    // ever without anything ever coming is reported past the budget.
    ULONGLONG empty_polls = 0;
    ULONGLONG poll_budget = 5000000;
    HWND last_paint = 0; // WM_PAINT taken for the same window in a row
    int paint_repeats = 0;

    // Messages registered by name.
    std::vector<std::string> registered_messages;
};

State& state();

// The live window of a handle (nullptr when it is not one; the desktop
// included). The checked form sets ERROR_INVALID_WINDOW_HANDLE.
Window* find(HWND hwnd);
Window* checked(HWND hwnd);
Window* desktop();

// The control record of type T of a window (nullptr when it has none of
// that type).
template <class T>
T* control_state(HWND hwnd) {
    Window* w = find(hwnd);
    return w && w->control ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// Gives the window its control record (replacing any), counted under
// `kind`; answers the record, or nullptr when there is no such window.
ControlState* set_control_state(HWND hwnd, std::unique_ptr<ControlState> record, const char* kind);
// Frees the window's record now (the control's WM_NCDESTROY); the window
// frees it anyway when it goes.
void drop_control_state(HWND hwnd);

template <class T>
T* set_control_record(HWND hwnd, std::unique_ptr<T> value, const char* kind) {
    auto rec = std::make_unique<ControlRecord<T>>();
    T* p = value.get();
    rec->value = std::move(value);
    return set_control_state(hwnd, std::move(rec), kind) ? p : nullptr;
}
// The window's record of type T; nullptr when it has none of that type.
template <class T>
T* control_record(HWND hwnd) {
    ControlRecord<T>* r = control_state<ControlRecord<T>>(hwnd);
    return r ? r->value.get() : nullptr;
}
// The same, made (empty) when the window has no record yet; a window gone,
// or holding another control's record, reads and writes a blank one.
template <class T>
T& control_data(HWND hwnd, const char* kind) {
    if (T* p = control_record<T>(hwnd))
        return *p;
    if (Window* w = find(hwnd); w && !w->control)
        if (T* p = set_control_record(hwnd, std::make_unique<T>(), kind))
            return *p;
    static T blank;
    blank = T{};
    return blank;
}

// Handles of windows come from this one function, so that they can later be
// made unique across processes.
HWND allocate_window_handle();

// Window procedures as 32-bit ids (GWL_WNDPROC through GetWindowLongA) and
// back; a value that is no id is taken as the procedure itself.
LONG proc_id(WNDPROC proc);
WNDPROC proc_from_value(LONG_PTR value);

// Classes.
void ensure_system_classes();
Class* find_class(LPCSTR name, HINSTANCE instance);

// Geometry.
bool is_top_level(const Window* w);
Window* root_of(Window* w);            // the top-level ancestor
POINT client_origin_on_screen(const Window* w);
RECT window_rect_on_screen(const Window* w);
RECT client_rect_on_screen(const Window* w);
bool really_visible(const Window* w);  // it and all its ancestors visible
bool really_enabled(const Window* w);  // it and all its ancestors enabled
// The frame's widths for a style: left, top, right, bottom insets of the
// client area inside the window rectangle (caption, menu bar and scroll
// bars included).
RECT frame_insets(DWORD style, DWORD ex_style, bool menu, const ScrollBar* h = nullptr,
                  const ScrollBar* v = nullptr);
// A window scroll bar (SB_HORZ, SB_VERT) in window coordinates; empty when
// it is not shown.
RECT window_scroll_bar_rect(const Window* w, int bar);
// The mouse loop of SC_HSCROLL and SC_VSCROLL (window_bar_track.cpp): the
// press at `screen` on the bar, held until the release.
void track_window_scroll_bar(HWND hwnd, int bar, POINT screen);
// The hit-test code of a screen point on a window, from its frame.
LRESULT frame_hit_test(const Window* w, POINT screen);
// The system-menu, minimise, maximise and close boxes of the caption, in
// window coordinates (empty rectangles when absent).
struct CaptionBoxes {
    RECT caption, sysmenu, minimize, maximize, close;
};
CaptionBoxes caption_boxes(const Window* w);

// The window hit by a screen point among the visible windows, as the system
// finds it: the deepest child, asked WM_NCHITTEST (its answer in *hit when
// given); a window that answers HTTRANSPARENT (a STATIC without SS_NOTIFY)
// lets the point through to the windows beneath it, then to its parent. A
// disabled or minimised window is answered itself.
Window* hit_window(POINT screen, LRESULT* hit);

// Z-order and positions.
void link_window(Window* w, HWND insert_after);
void unlink_window(Window* w);
// The client rectangle the frame leaves inside a window rectangle.
RECT client_from_window_rect(const Window* w, RECT window_rect);
// Sends WM_NCCALCSIZE and sets the client rectangle from the window one.
void recalc_client(Window* w, bool send_calc);

// Messages.
LRESULT call_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void post_input(const RawInput& in);
// Cooks raw input until a message matching the filter is ready.
bool cook_input(HWND filter_hwnd, UINT min, UINT max);
bool message_matches(const MSG& m, HWND filter_hwnd, UINT min, UINT max);

// Painting.
void invalidate_screen_rect(const RECT& screen_rect);
void invalidate_window(Window* w, const RECT* client_rect, bool erase, bool frame,
                       bool children);
// The window that needs WM_PAINT first, or 0.
HWND next_paint_window(HWND filter);
void clear_paint_state(Window* w);

// Window DCs on the virtual screen. Visible parts are screen rectangles.
Surface& virtual_screen();
std::vector<RECT> visible_rects(const Window* w, bool client);
HDC paint_dc(Window* w, RECT client_clip);
void release_window_dc(HDC dc);
void release_dcs_of(HWND hwnd);
// The classic frame, caption and scroll bars of a window (WM_NCPAINT).
void paint_nonclient(Window* w);
// A caption box: the raised button face and its glyph, filling `r`.
enum class CaptionGlyph { Close, Minimize, Maximize, Restore };
void draw_caption_button(HDC dc, const RECT& r, CaptionGlyph g, bool grayed);
// Fills the client area with the class background (WM_ERASEBKGND); answers
// whether the class has one.
bool erase_background(Window* w, HDC dc);

// Timers.
bool take_due_timer(HWND filter, MSG* out);
bool next_timer_due(ULONGLONG* due);
bool is_live_timer_proc(HWND hwnd, UINT_PTR id, TIMERPROC proc);
void kill_window_timers(HWND hwnd);

// Focus and activation.
bool set_active(HWND hwnd, bool by_mouse, bool set_focus);
// Another window takes the activation: the owner of the one leaving, else
// the first visible, enabled, not minimised top-level window; without one,
// nothing is active (unless allow_none is false: the activation stays).
void activate_other_window(Window* leaving, bool allow_none = true);
void focus_window(HWND hwnd);
void activate_outside();
// The mouse loop of SC_MOVE and SC_SIZE (move_size.cpp).
void move_size_loop(HWND hwnd, WPARAM cmd);

// Rect helpers.
inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool rect_contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);
inline RECT rect_offset(RECT r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Case-insensitive comparison of two names (ASCII and Windows-1252).
bool same_name(const std::string& a, const char* b);

} // namespace win::user
