// The window system (USER): the message queue, timers, system metrics and
// parameters, message boxes and sounds. Windows, input and painting have
// headers of their own, included here.
#pragma once

#include "win/gdi_types.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/types.h"
#include "win/window.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace win {

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Messages. SendMessageA calls the window procedure at once (re-entrant);
// posted messages wait in a FIFO. GetMessageA never blocks: on an empty
// queue it makes WM_PAINT and due WM_TIMER messages, then asks the input
// driver (layer/backend.h); with nothing left it ends the process through
// FatalAppExitA with a diagnostic (docs/user.md).
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL InSendMessage();
DWORD GetMessagePos();
LONG GetMessageTime();
DWORD GetQueueStatus(UINT flags);
UINT RegisterWindowMessageA(LPCSTR name);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLINPUT = 0x00FF;

// Timers run on the clock of win/time.h. One WM_TIMER per due timer, made
// when the queue is empty; a TIMERPROC gets it from DispatchMessageA.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
constexpr UINT USER_TIMER_MINIMUM = 10;

// System metrics: a fixed table of the classic look (docs/user.md), the
// screen size following the virtual screen.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXMINSPACING = 47;
constexpr int SM_CYMINSPACING = 48;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_ARRANGE = 56;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_NETWORK = 63;
constexpr int SM_CLEANBOOT = 67;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_SHOWSOUNDS = 70;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MIDEASTENABLED = 74;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);

// SystemParametersInfoA.
constexpr UINT SPI_GETBEEP = 0x0001;
constexpr UINT SPI_GETBORDER = 0x0005;
constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
constexpr UINT SPI_GETICONTITLEWRAP = 0x0019;
constexpr UINT SPI_GETMENUDROPALIGNMENT = 0x001B;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETSHOWSOUNDS = 0x0038;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_SETWHEELSCROLLLINES = 0x0069;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;

// The fonts of the frame: "MS Sans Serif" 8 points (height -11), bold for
// captions, as the classic look has them.
struct NONCLIENTMETRICSA {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
};
BOOL SystemParametersInfoA(UINT action, UINT uparam, LPVOID pvparam, UINT winini);

// Help: there is no help viewer, so every request fails with
// ERROR_FILE_NOT_FOUND and shows nothing.
constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_KEY = 0x0101;
BOOL WinHelpA(HWND window, LPCSTR help_file, UINT command, ULONG_PTR data);

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_MODEMASK = 0x00003000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_NOFOCUS = 0x00008000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// A real modal window of class "#32770": its own message loop runs with the
// owner (or, without one, every top-level window of the task) disabled.
// Headless, the box is answered by the message-box responder, then by the
// input driver; when neither answers once its queue is empty, it takes its
// default button (IDOK for an OK box), as if Enter were pressed.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);

namespace msgbox {

enum class AnsweredBy { Open, Responder, Driver, Input, Default, Close, Quit };

// One line of the journal of every box shown.
struct Record {
    HWND box;   // the box's own window
    HWND owner; // as given (0 when none)
    std::string text;
    std::string caption;
    UINT flags;
    int result;          // 0 while open
    AnsweredBy answered; // Open while open
};

// The boxes shown since the start (or the last clear), oldest first, each
// numbered from 0 in the order shown. It keeps the last kKept of them and
// every box still open, so that a long run does not grow it for ever:
// size() counts every box shown, [i] reads box i while it is kept.
class Journal {
public:
    static constexpr std::size_t kKept = 1000;

    std::size_t size() const { return dropped_ + kept_.size(); }
    bool empty() const { return size() == 0; }
    // The number of the oldest box kept.
    std::size_t first() const { return dropped_; }
    // Box i; std::out_of_range for a box no longer kept or not shown yet.
    const Record& operator[](std::size_t i) const;
    Record& operator[](std::size_t i);
    const Record& back() const { return kept_.back(); }
    // The boxes kept, oldest first.
    auto begin() const { return kept_.begin(); }
    auto end() const { return kept_.end(); }
    auto rbegin() const { return kept_.rbegin(); }
    auto rend() const { return kept_.rend(); }

    // Adds a box and answers its number; the oldest go beyond kKept, never
    // box `keep_from` nor a later one (the boxes still open).
    std::size_t add(Record record, std::size_t keep_from);
    void clear();

private:
    std::deque<Record> kept_;
    std::size_t dropped_ = 0;
};

const Journal& journal();
void clear_journal();

// The buttons of a box type, in order, and the default answer.
std::vector<int> buttons(UINT flags);
int default_answer(UINT flags);

// Called when an open box's queue is empty, before the input driver;
// answers 0 to leave the box open (the default path then goes on).
using Responder = std::function<int(const Record& box)>;
void set_responder(Responder responder);

// Records the box of a fatal end (FatalAppExitA), which shows no window:
// no owner, caption "Fatal Application Exit", MB_OK | MB_ICONHAND |
// MB_SYSTEMMODAL, answered IDOK by default.
void record_fatal(LPCSTR text);

// Ends the innermost open box with an answer, as a click on that button
// would; FALSE when no box is open or the box has no such button.
BOOL answer(int result);
// The innermost open box's window, or 0.
HWND open_box();

} // namespace msgbox

// Number of records the system control of a class ("Edit", "ListBox"...;
// any case) keeps for its windows, alive now. Each goes with its window.
int live_control_records(LPCSTR class_name);

// Number of MessageBeep calls since the start, and the last type.
int message_beep_count();
UINT last_message_beep();

} // namespace win
