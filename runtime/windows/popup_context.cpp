// The pop-up context of the pop-up edit menu (popup_context.h).
#include "windows/popup_context.h"

namespace qx {

namespace {
struct Contexte {
    CHAMPOBJET* field;
    int flag, x, y;
} context{};
} // namespace

void MENU_vSetContexte(CHAMPOBJET* field, int flag, int x, int y) {
    context = {field, flag, x, y};
}

win::BOOL MENU_bGetContexte(CHAMPOBJET** field, int* flag, int* x, int* y) {
    *field = context.field;
    *flag = context.flag;
    *x = context.x;
    *y = context.y;
    return context.field ? win::TRUE : win::FALSE;
}

} // namespace qx
