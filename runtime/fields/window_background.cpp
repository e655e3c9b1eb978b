// The window's own background: its picture over the client area, the rest
// in its background colour.
#include "fields/field_painting.h"

#include "drawing/image_draw.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_record.h"

namespace qx {

win::BOOL CHAMP_bRedessineImage(win::HDC dc, FENCONTEXTE* w, const win::RECT* clip, win::BOOL background) {
    if (!w || !w->handle) return win::FALSE;
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    COULEURCHAMP colour = w->aspect.background;
    if (!background) colour.b[5] = 0;
    return IMAGE_bAffiche(dc, w->handle, &w->aspect.picture, &client, clip ? clip : &client, &colour, 0, 0);
}

} // namespace qx
