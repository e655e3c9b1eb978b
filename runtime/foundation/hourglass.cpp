// The hourglass nesting.
#include "foundation/hourglass.h"

#include "foundation/instance.h"
#include "win/input.h"
#include "win/resource.h"
#include "windows/pending.h"
#include "windows/window_table.h"

namespace qx {

namespace {

constexpr int kMaxLevels = 32767;

struct Hourglass {
    int levels = 0;
    win::HCURSOR saved_cursor = 0; // the cursor to put back, 0 when none
    // The runtime took the capture at the outermost push, so the last pop
    // releases it; a capture the runtime found or never took is left alone.
    bool took_capture = false;
};
Hourglass hourglass;

void show_wait_cursor() {
    win::ShowCursor(win::FALSE);
    win::HCURSOR previous = win::SetCursor(win::LoadCursorA(0, win::IDC_WAIT));
    win::ShowCursor(win::TRUE);
    if (!hourglass.saved_cursor)
        hourglass.saved_cursor = previous;
}

bool is_runtime_window(win::HWND hwnd) {
    EXECONTEXTE* context = EXE_pGetContexte();
    return context && FEN_pTrouveCle(context->window_table, hwnd) != nullptr;
}

} // namespace

void UTIL_vSablierEmpile() {
    if (hourglass.levels == 0) {
        win::HWND capture = win::GetCapture();
        win::HWND active = win::GetActiveWindow();
        // No window to wait in: nothing is shown and nothing is counted, so
        // that no pop is owed.
        if (!active)
            return;
        show_wait_cursor();
        hourglass.took_capture = false;
        if (is_runtime_window(active) && !capture) {
            win::SetCapture(active);
            hourglass.took_capture = true;
        }
        hourglass.levels = 1;
        return;
    }
    show_wait_cursor();
    if (hourglass.levels < kMaxLevels)
        ++hourglass.levels;
}

void UTIL_vSablierDepile() {
    if (hourglass.levels == 1) {
        if (hourglass.took_capture && win::GetCapture())
            win::ReleaseCapture();
        hourglass.took_capture = false;
        if (hourglass.saved_cursor) {
            win::SetCursor(hourglass.saved_cursor);
            hourglass.saved_cursor = 0;
        }
    }
    if (hourglass.levels > 0)
        --hourglass.levels;
}

int UTIL_nSablierSauve(win::HWND* capture) {
    if (capture)
        *capture = win::GetCapture();
    int levels = hourglass.levels;
    for (int k = 0; k < levels; ++k)
        UTIL_vSablierDepile();
    return levels;
}

void UTIL_vSablierRestaure(win::HWND window, int levels) {
    if (window)
        win::SetActiveWindow(window);
    for (int k = 0; k < levels; ++k)
        UTIL_vSablierEmpile();
}

void UTIL_vRazSablier() { hourglass = Hourglass{}; }

void UTIL_vFinSablierForce() {
    if (hourglass.levels > 0) {
        hourglass.levels = 1;
        UTIL_vSablierDepile();
    }
}

int UTIL_nNiveauSablier() { return hourglass.levels; }

} // namespace qx
