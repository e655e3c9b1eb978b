// Animated images of fields (field_animation.h).
#include "fields/field_animation.h"

#include "drawing/image_animation.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "fields/field_painting.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

namespace d = imagedesc;
namespace a = animation;

// A field that shows nothing now: invisible, greyed, inactive or 0x40.
constexpr std::uint8_t kEtatsSansAnimation = 0x47;

bool shows_image(const CHAMPOBJET* f) {
    return f->type == genre_champ::Bouton || f->type == genre_champ::BoutonImage || f->type == genre_champ::Image;
}

// The field drawn off screen: the window's background under it, then the
// field itself, copied to its control in one piece.
void redraw(win::HWND control, CHAMPOBJET* f) {
    // The picture is composed in a memory bitmap and reaches the screen with a single BitBlt, so
    // the erased background is never visible between two frames. A failed GDI call drops this
    // frame only; what was already created is still released below.
    const win::HDC dc = win::GetDC(control);
    if (!dc) return;
    const win::HDC memory = win::CreateCompatibleDC(dc);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and one made
    // from it would have no colours.
    const win::HBITMAP bitmap = memory ? win::CreateCompatibleBitmap(dc, f->width, f->height) : 0;
    if (bitmap) {
        const win::HGDIOBJ held = win::SelectObject(memory, bitmap);
        // Background drawing works in window coordinates. For a field at (40, 25) this origin
        // makes the point (40, 25) land on pixel (0, 0) of the bitmap.
        win::SetViewportOrgEx(memory, -f->x, -f->y, nullptr);
        const win::RECT under{f->x, f->y, f->x + f->width, f->y + f->height};
        CHAMP_bRedessineImage(memory, f->window, &under, win::TRUE);
        // The field is drawn by its control's client rectangle, which starts at (0, 0), so the
        // shift must be gone by now.
        win::SetViewportOrgEx(memory, 0, 0, nullptr);
        win::RECT client{};
        win::GetClientRect(control, &client);
        CHAMP_vDessineStatique(memory, f, &client, win::FALSE);
        win::BitBlt(dc, 0, 0, f->width, f->height, memory, 0, 0, win::SRCCOPY);
        // A bitmap cannot be deleted while it is selected in a DC.
        win::SelectObject(memory, held);
        win::DeleteObject(bitmap);
    }
    if (memory) win::DeleteDC(memory);
    win::ReleaseDC(control, dc);
}

} // namespace

int IMAGE_nImageSuivante(std::uint16_t* flags, int index, int count) {
    if (count < 1) count = 1;
    if (index < 0 || index >= count) index = 0;
    const int last = count - 1;
    const bool after_click = (*flags & a::ApresClic) != 0;
    // Coming back to frame 0 ends an animation started by a click: the clicked bit goes, and the
    // timer step then stops until it is set again.
    auto settle = [&](int i) {
        if (i == 0 && after_click) *flags = std::uint16_t(*flags & ~a::Clique);
        return i;
    };
    if ((*flags & a::Mode) == a::Cycle) return index >= last ? settle(0) : index + 1;
    // Back and forth.
    if (!(*flags & a::Arriere)) {
        // With three frames the indices run 0, 1, 2, 1, 0, 1; the end frames are not shown twice.
        if (index < last) return index + 1;
        *flags = std::uint16_t(*flags | a::Arriere);
        return index > 0 ? settle(index - 1) : 0;
    }
    // Arriving at 0 leaves the backward bit set; the next call finds index 0, clears the bit and
    // answers 1.
    if (index > 0) return settle(index - 1);
    *flags = std::uint16_t(*flags & ~a::Arriere);
    return last > 0 ? 1 : 0;
}

win::BOOL CHAMP_bDemarreImage(win::HWND control, CHAMPOBJET* f) {
    // TRUE here means nothing to start. CHAMP_hCreeFenetre takes FALSE for a failed creation.
    if (!f || !shows_image(f) || FEN_bEstCree(f->window)) return win::TRUE;
    return IMAGE_bDemarreAnimation(control, CHAMP_pGetZoneImage(f));
}

void wRUN_TimerImage(win::HWND window, win::UINT, win::UINT_PTR, win::DWORD) {
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* f = FEN_pTrouveChampControle(window, &w);
    if (!f || (f->state & kEtatsSansAnimation)) return;
    IMAGEDESC* image = CHAMP_pGetZoneImage(f);
    if (!image) return;
    std::uint16_t flags = bytes::get_u16(image->b, d::Animation);
    const std::uint16_t mode = flags & a::Mode;
    if (mode != a::Cycle && mode != a::AllerRetour) return;
    if ((flags & a::ApresClic) && !(flags & a::Clique)) return;
    const int count = int(bytes::get_u16(image->b, d::Lignes)) * int(bytes::get_u16(image->b, d::Colonnes));
    const int next = IMAGE_nImageSuivante(&flags, bytes::get_i16(image->b, d::Indice), count);
    // The frame and the flags were changed in local copies; both go back to the descriptor so that
    // the next tick knows its position, direction and click state.
    bytes::put_i16(image->b, d::Indice, std::int16_t(next));
    bytes::put_u16(image->b, d::Animation, flags);
    if (IMAGE_pChargee(image))
        redraw(window, f);
    else
        win::InvalidateRect(f->main_window, nullptr, win::TRUE);
}

} // namespace qx
