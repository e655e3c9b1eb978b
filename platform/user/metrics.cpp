// System metrics and parameters: a fixed table of the classic look, so that
// every run places and draws windows the same way. docs/user.md lists it.
#include "user/state.h"

#include "win/last_error.h"

#include <cstring>

namespace win {

using namespace user;

namespace {

// Answers questions about screen size, window part sizes and desktop settings, mostly with
// constants, so layout does not depend on the host's settings. Only the screen size and the wheel
// line count come from the shared state, and the wheel count is the one value that can be changed
// here. The compound non-client query takes its sizes from GetSystemMetrics, so changing a size
// there changes both answers.
LOGFONTA frame_font(bool bold) {
    LOGFONTA lf{};
    // A negative height asks for a character height of 11 units, without the internal leading that
    // a positive cell height would include.
    lf.lfHeight = -11;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfCharSet = 0; // ANSI
    // The name takes 14 bytes with its terminator, within the 32 of lfFaceName; a longer name must
    // still fit.
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return lf;
}

} // namespace

int GetSystemMetrics(int index) {
    const State& s = state();
    const int cx = s.screen_cx, cy = s.screen_cy;
    switch (index) {
    case SM_CXSCREEN: return cx;
    case SM_CYSCREEN: return cy;
    case SM_CXVSCROLL: return 16;
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 3;
    case SM_CYDLGFRAME: return 3;
    case SM_CYVTHUMB: return 16;
    case SM_CXHTHUMB: return 16;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return cx;
    // The 19 taken off is the SM_CYCAPTION height, so a 480-line screen gives 461. Keep the two in
    // step.
    case SM_CYFULLSCREEN: return cy - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 16;
    case SM_CXHSCROLL: return 16;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE: return 2;
    case SM_CYEDGE: return 2;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXSMICON: return 16;
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMENUSIZE: return 18;
    case SM_CYMENUSIZE: return 18;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return cx + 12;
    case SM_CYMAXTRACK: return cy + 12;
    // The extra 8 equals a 4-pixel frame (SM_CXFRAME) on both sides: a 640-pixel screen gives 648.
    case SM_CXMAXIMIZED: return cx + 8;
    case SM_CYMAXIMIZED: return cy + 8;
    case SM_CXDRAG: return 4;
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: return 13;
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_XVIRTUALSCREEN: return 0;
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return cx;
    case SM_CYVIRTUALSCREEN: return cy;
    case SM_CMONITORS: return 1;
    }
    // An unknown index gives 0 without setting the last error, so it looks the same as a metric
    // that really is 0, such as SM_XVIRTUALSCREEN.
    return 0;
}

BOOL SystemParametersInfoA(UINT action, UINT uparam, LPVOID pv, UINT winini) {
    State& s = state();
    // The setting goes out through `pv` and the return value tells only success, so a setting of 0
    // still returns TRUE. A null `pv` fails with the last error set.
    auto put_int = [&](int v) {
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<int*>(pv) = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETBEEP: return put_int(1);
    case SPI_GETBORDER: return put_int(1);
    case SPI_GETKEYBOARDSPEED: return put_int(31);
    case SPI_GETKEYBOARDDELAY: return put_int(1);
    case SPI_GETSCREENSAVEACTIVE: return put_int(0);
    case SPI_GETICONTITLEWRAP: return put_int(1);
    case SPI_GETMENUDROPALIGNMENT: return put_int(0);
    case SPI_GETDRAGFULLWINDOWS: return put_int(0);
    case SPI_GETSHOWSOUNDS: return put_int(0);
    case SPI_GETKEYBOARDCUES: return put_int(1);
    case SPI_GETFLATMENU: return put_int(0);
    case SPI_GETMOUSEHOVERTIME: return put_int(400);
    case SPI_GETWHEELSCROLLLINES: return put_int(s.wheel_lines);
    // The new count arrives in `uparam`, not through `pv`, and later SPI_GETWHEELSCROLLLINES calls
    // return it.
    case SPI_SETWHEELSCROLLLINES: s.wheel_lines = static_cast<int>(uparam); return TRUE;
    case SPI_GETICONTITLELOGFONT:
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<LOGFONTA*>(pv) = frame_font(false);
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSA*>(pv);
        // The caller must set cbSize first, and only the exact size of this structure is accepted;
        // nothing is written otherwise.
        if (!m || m->cbSize != sizeof(NONCLIENTMETRICSA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        m->iBorderWidth = 1;
        m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        // Both caption fonts are bold (700); the menu, status and message fonts use the regular
        // weight (400).
        m->lfCaptionFont = frame_font(true);
        m->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
        m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
        m->lfSmCaptionFont = frame_font(true);
        m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
        m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
        m->lfMenuFont = frame_font(false);
        m->lfStatusFont = frame_font(false);
        m->lfMessageFont = frame_font(false);
        return TRUE;
    }
    // The work area is the whole screen: no strip is set aside for a taskbar.
    case SPI_GETWORKAREA:
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<RECT*>(pv) = {0, 0, s.screen_cx, s.screen_cy};
        return TRUE;
    }
    // Actions without a case above end here and fail, rather than claiming a success that had no
    // effect.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace win
