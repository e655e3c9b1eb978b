/*
 * Routes a message to the window itself when it has message bars or no owner, otherwise to its
 * owner.
 */
#include "links/message_bar.h"

#include "fields/status_bar_texts.h"
#include "windows/window.h"

namespace qx {

namespace {
constexpr int kServi = 3;
}

int QRBIB3_nAfficheMessageBarre(FENCONTEXTE* w, const char* text) {
    if (!w) return kServi;
    FENCONTEXTE* target = w->message_bars.count || !w->owner ? w : w->owner;
    FEN_bAfficheMessageBarre(target, 0, 0, text);
    return kServi;
}

} // namespace qx
