// Message flush and message box.
#include "foundation/message_pump.h"

#include "foundation/instance.h"
#include "win/user.h"
#include "windows/pending.h"
#include "windows/timers.h"
#include "windows/window_table.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

struct MessagePump {
    win::BOOL flush_off = win::FALSE;
};
MessagePump pump;

constexpr std::size_t kLongestBoxText = 4096;

} // namespace

void UTIL_vAutoriseVideMessages(win::BOOL off) { pump.flush_off = off; }

void UTIL_vVideMessages() {
    if (pump.flush_off)
        return;
    win::MSG msg{};
    while (win::PeekMessageA(&msg, 0, 0, 0, win::PM_REMOVE)) {
        // A quit request is not a message to let through: it stays for the
        // loop that ends on it.
        if (msg.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessageA(&msg);
        if (msg.message == win::WM_TIMER)
            break;
    }
}

int UTIL_nMessageBox(const char* text, const char* caption, win::UINT flags) {
    win::HWND owner = win::GetActiveWindow();
    EXECONTEXTE* context = EXE_pGetContexte();
    if (owner && !(context && FEN_pTrouveCle(context->window_table, owner)))
        owner = 0;
    if (!owner)
        flags |= win::MB_TASKMODAL;
    // The caller's text is left as it is: a long one is cut in a copy.
    std::string cut;
    if (text && std::strlen(text) > kLongestBoxText) {
        cut.assign(text, kLongestBoxText);
        text = cut.c_str();
    }
    TIMER_bDebutFermetureAuto((flags & win::MB_TYPEMASK) == win::MB_OK);
    int result = win::MessageBoxA(owner, text, caption, flags);
    TIMER_FinFermetureAuto();
    return result;
}

} // namespace qx
