// A window rendered into bitmap files (window_bitmaps.h).
#include "drawing/window_bitmaps.h"

#include "drawing/colours.h"
#include "drawing/image_saving.h"
#include "drawing/window_parts.h"
#include "fields/button_faces.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/field_properties.h"
#include "fields/option_drawing.h"
#include "fields/pending.h"
#include "fields/status_bar_painting.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "lists/tab_descriptor.h"
#include "win/gdi.h"
#include "win/gdi_dc.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/owner_draw.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_links.h"
#include "windows/window.h"
#include "windows/window_planes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Renders a window, with its frame and menu, into an off-screen bitmap and saves it as a BMP file,
// once for each pane or tab item. IMAGE_nImageFenetre counts the images and then, for each index,
// draws into the same bitmap, builds a file name and saves. Drawing first brings the pane and tab
// items of that index to the front in the live window, because the test of which fields to draw
// reads their current state. For each field the viewport origin is moved to its place and put back
// afterwards, so field painters work from 0, 0.
constexpr std::size_t kMaxChemin = 260;
// The colour record of a scroll bar's track.
constexpr std::size_t kFondAscenseur = descascenseur::Fond;

// Calls `visit` for each field of the window's creation ring.
template <typename Visit> void each_created(FENCONTEXTE* w, Visit visit) {
    // The head of the ring is only its anchor and is not visited. The next link is read after the
    // visit, so a visitor must not free or unlink the field it receives.
    CHAMPOBJET* head = w->fields;
    if (!head) return;
    for (CHAMPOBJET* f = head->creation_next; f && f != head; f = f->creation_next)
        visit(f);
}

int tab_items(const CHAMPOBJET* f) {
    return f->descriptor ? bytes::get_u16(static_cast<const std::uint8_t*>(f->descriptor),
                                          desconglet::NbItems)
                         : 0;
}

win::RECT window_rect(win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    return r;
}

// A button's face as the field engine paints it for an image (its
// released face), at its control's place.
void button(win::HDC dc, CHAMPOBJET* f) {
    const win::HWND control = CHAMP_hGetHwnd(f);
    if (!control) return;
    // Both rectangles are in screen coordinates, so their difference is the control's place inside
    // the field's main window. It is added to the current origin, which the caller has already set
    // to that main window.
    const win::RECT r = window_rect(control), base = window_rect(f->main_window);
    win::POINT old{};
    win::OffsetViewportOrgEx(dc, r.left - base.left, r.top - base.top, &old);
    win::DRAWITEMSTRUCT di{};
    di.CtlType = win::ODT_BUTTON;
    di.itemState = win::ODS_SELECTED;
    di.hwndItem = control;
    di.hDC = dc;
    di.rcItem = {0, 0, r.right - r.left, r.bottom - r.top};
    CHAMP_nDessineEtatFocus(f->window, &di, f);
    win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Each option of a group at its place, in its check state, (ox, oy) being
// the group's origin in the image.
void options(win::HDC dc, CHAMPOBJET* f, int ox, int oy) {
    const auto* d = static_cast<const std::uint8_t*>(f->descriptor);
    const int count = d ? bytes::get_i16(d, option_champ::NbOptions) : 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* o = CHAMP_pOption(f, i);
        if (!o) break;
        win::POINT old{};
        // This sets an absolute origin, unlike the offset used for buttons, so the group's own
        // origin has to be added to the option's position.
        win::SetViewportOrgEx(dc, ox + static_cast<std::int32_t>(bytes::get_u32(o, descoption::X)),
                              oy + static_cast<std::int32_t>(bytes::get_u32(o, descoption::Y)), &old);
        // Only the value 1 is drawn as checked; any other value is passed as 0.
        LISTE_bDessineLigne(dc, f, d, o, o[descoption::Valeur] == 1 ? 1 : 0, 0);
        win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
}

// What the field's kind draws over what the field engine painted.
void by_kind(win::HDC dc, CHAMPOBJET* f, const win::RECT& rect, int ox, int oy) {
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    switch (f->type) {
    case genre_champ::Saisie:
        IMAGE_vDessineSaisie(dc, f);
        break;
    case genre_champ::Bouton:
        button(dc, f);
        break;
    case genre_champ::Ascenseur:
        if (d)
            IMAGE_vDessineAscenseur(dc, CHAMP_hGetHwnd(f),
                                    IMAGE_dwCouleurChamp(d + kFondAscenseur, win::COLOR_SCROLLBAR),
                                    0, 0);
        break;
    case genre_champ::Liste:
    case genre_champ::Arbre:
        if (d)
            IMAGE_vDessineCadreControle(
                dc, f, IMAGE_dwCouleurChamp(d + kFondChamp, win::COLOR_WINDOW), 0, 0);
        break;
    case genre_champ::Combo:
        IMAGE_vDessineCombo(dc, f);
        // The static part is drawn again here, after the combo, because the caller's first static
        // pass came before it.
        CHAMP_vDessineStatique(dc, f, &rect, win::FALSE);
        break;
    case genre_champ::GroupeOptions:
        options(dc, f, ox, oy);
        break;
    case genre_champ::BarreMessage:
        JAUGE_DessineBarreFenetre(dc, f->window->handle, f);
        break;
    // Spins, sliders and soft shadows paint themselves into the DC given
    // with WM_PAINT.
    case genre_champ::Spin:
    case genre_champ::Potar:
    case genre_champ::Ombre:
        // SendMessageA returns only once the message has been handled, so the painting is done
        // before the caller moves the viewport origin back.
        if (f->handle) win::SendMessageA(f->handle, win::WM_PAINT, static_cast<win::WPARAM>(dc), 0);
        break;
    default:
        break;
    }
}

} // namespace

// Takes the larger of the pane count and the longest tab strip, not their sum, because one index
// selects a pane and a tab item together: 3 panes and a strip of 5 items make 5 images. A window
// with neither gives 0.
int IMAGE_nNbPlans(FENCONTEXTE* w) {
    if (!w) return 0;
    int panes = 0;
    if (CHAMPOBJET* ring = w->pane_fields)
        for (CHAMPOBJET* p = ring->next; p && p != ring; p = p->next)
            ++panes;
    int items = 0;
    each_created(w, [&](CHAMPOBJET* f) {
        if (f->type == genre_champ::Onglet) items = std::max(items, tab_items(f));
    });
    return std::max(panes, items);
}

// For image 0 of 3, the base C:\a.b\plan.txt gives C:\a.b\plan.B01; for a single image it gives
// C:\a.b\plan.BMP. On FALSE, out holds an empty string, provided it has room for one.
win::BOOL IMAGE_NomFichierPlan(char* out, std::size_t size, const char* base, int image,
                               int images) {
    if (!out || !size) return win::FALSE;
    *out = 0;
    if (!base) return win::FALSE;
    // Only the last component loses its extension: a dot in a folder's name
    // stays (cutting there would write into another folder).
    const char* last = base;
    for (const char* p = base; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
    // The search finds the first dot of the last component, so report.v2.txt is cut to report.
    const char* dot = std::strchr(last, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    char extension[16];
    if (images != 1)
        std::snprintf(extension, sizeof extension, ".B%02d", image + 1);
    else
        std::snprintf(extension, sizeof extension, ".BMP");
    // The path is held to 260 characters with its terminator, even in a larger buffer. snprintf
    // returns the length it wanted to write, so a result of room or more means the name was cut,
    // and it is refused rather than used shortened.
    const std::size_t room = std::min(size, kMaxChemin);
    const int n = std::snprintf(out, room, "%.*s%s", static_cast<int>(stem), base, extension);
    if (n < 0 || static_cast<std::size_t>(n) >= room) {
        *out = 0;
        return win::FALSE;
    }
    return win::TRUE;
}

win::BOOL IMAGE_bSauveBmp(win::HBITMAP bitmap, const char* name) {
    const win::HGLOBAL dib = IMAGE_hBitmapVersDIB24(bitmap, 0, 0);
    if (!dib) return win::FALSE;
    const win::BOOL written = IMAGE_bConvertit(dib, name, format_image::Bmp, 100);
    // The memory is freed whether or not the file was written; only the writing result is
    // returned.
    win::GlobalFree(dib);
    return written;
}

// Decides whether a field belongs in the image being drawn. A visible field always does; for an
// invisible one the answer depends on its owner. It reads the current pane and tab states, so
// IMAGE_vSelectionnePlan must have run for this image first.
win::BOOL IMAGE_bChampDuPlan(CHAMPOBJET* f, win::BOOL hidden) {
    if (!f) return win::FALSE;
    CHAMPOBJET* holder = f->owner;
    // A field placed on a tab strip is hidden off the front item, though its
    // own state and its item's say it is shown.
    std::uint8_t state = CHAMP_nGetEtat(f, 0);
    if (holder && holder->type == genre_champ::Onglet) state |= ONGLET_nGetEtatChampPlace(f) & etat_champ::Invisible;
    if (!(state & etat_champ::Invisible)) return win::TRUE;
    if (!holder) return hidden;
    // An invisible field on a pane follows the pane's visibility, and `hidden` plays no part.
    if (holder->type == pseudo_champ::Volet)
        return (CHAMP_nGetEtat(holder, 0) & etat_champ::Invisible) ? win::FALSE : win::TRUE;
    // On a tab strip an invisible field needs all three conditions: hidden fields are wanted, it
    // belongs to the current item, and ONGLET_bItemSurvole accepts it.
    if (holder->type == genre_champ::Onglet)
        return hidden && f->pane_item == ONGLET_nGetItemCourant(holder) && ONGLET_bItemSurvole(f)
                   ? win::TRUE
                   : win::FALSE;
    return win::FALSE;
}

// Panes are counted from 0, starting after the ring's anchor. An index beyond the last pane
// activates none, and a strip with too few items keeps its current one: for image 3, a strip of 2
// items is left alone while one of 5 moves.
void IMAGE_vSelectionnePlan(FENCONTEXTE* w, int image) {
    if (!w) return;
    if (CHAMPOBJET* ring = w->pane_fields) {
        int n = 0;
        for (CHAMPOBJET* p = ring->next; p && p != ring; p = p->next, ++n)
            if (n == image) {
                FEN_bSetEtatGroupe(p, etat_vue::Actif, 0);
                break;
            }
    }
    each_created(w, [&](CHAMPOBJET* f) {
        if (f->type == genre_champ::Onglet && tab_items(f) > image) ONGLET_nActiveItem(f, image, 0);
    });
}

// The order is the stacking order: frame, menu and background first, then the fields over them,
// and a second frame pass last. The origin of the image is the outer corner of the window, not its
// client area.
void IMAGE_DessineFenetre(win::HDC dc, FENCONTEXTE* w, int image, win::BOOL hidden) {
    if (!dc || !w || !w->handle) return;
    const win::RECT outer = window_rect(w->handle);
    win::POINT client{0, 0};
    win::ClientToScreen(w->handle, &client);
    // The client area's offset within the image: a window at 100, 100 whose client area starts at
    // 108, 131 gives 8 and 31.
    const int dx = client.x - outer.left, dy = client.y - outer.top;

    win::POINT menu_at{};
    IMAGE_vDessineCadreFenetre(dc, w, win::TRUE, &menu_at);
    // The menu bar in the font the system's menus use, in which the menu
    // painter measures its items (the system font is wider: their texts
    // would be cut).
    win::NONCLIENTMETRICSA metrics{};
    // The size must be set before the call, since the system uses it to recognise the structure's
    // layout. If the call fails, the stock system font is used instead.
    metrics.cbSize = sizeof metrics;
    const win::HFONT menu_font =
        win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
            ? win::CreateFontIndirectA(&metrics.lfMenuFont)
            : 0;
    const win::HGDIOBJ old_font =
        win::SelectObject(dc, menu_font ? menu_font : win::GetStockObject(win::SYSTEM_FONT));
    IMAGE_vDessineMenu(dc, w, menu_at.x, menu_at.y);
    // The old font goes back first because a font must not be deleted while it is selected in a
    // device context. The stock font is not deleted.
    win::SelectObject(dc, old_font);
    if (menu_font) win::DeleteObject(menu_font);

    // The background as the window shows it: its picture, and its colour
    // where the picture leaves the client area uncovered.
    win::POINT old{};
    win::RECT area{};
    win::GetClientRect(w->handle, &area);
    win::SetViewportOrgEx(dc, dx, dy, &old);
    CHAMP_bRedessineImage(dc, w, &area, win::TRUE);
    win::SetViewportOrgEx(dc, old.x, old.y, nullptr);

    // This must come before the loop, whose visibility test depends on the pane and items now in
    // front.
    IMAGE_vSelectionnePlan(w, image);
    each_created(w, [&](CHAMPOBJET* f) {
        if (!f->main_window || !IMAGE_bChampDuPlan(f, hidden)) return;
        win::RECT r = window_rect(f->main_window);
        // Converts screen to image coordinates: with the client area at 108 and dx 8, a field at
        // screen 158 is drawn at 58.
        const int x = r.left - client.x + dx, y = r.top - client.y + dy;
        const win::RECT own{0, 0, r.right - r.left, r.bottom - r.top};
        win::SetViewportOrgEx(dc, x, y, &old);
        CHAMP_vDessineStatique(dc, f, &own, win::FALSE);
        by_kind(dc, f, own, x, y);
        win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    });

    IMAGE_vDessineCadreFenetre(dc, w, win::FALSE, nullptr);
}

// Returns the number of files written, which can be lower than the number of images: a name that
// does not fit or a failed save is skipped and the loop goes on. Missing arguments or a failure to
// create the drawing objects give 0.
std::int16_t IMAGE_nImageFenetre(FENCONTEXTE* w, const char* base, win::BOOL hidden) {
    if (!w || !w->handle || !base) return 0;
    const win::RECT outer = window_rect(w->handle);
    const win::HDC screen = win::GetDC(0);
    if (!screen) return 0;
    const win::HDC memory = win::CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context because a new memory context holds a monochrome
    // bitmap, and one compatible with it would have no colours.
    const win::HBITMAP bitmap = memory
                                    ? win::CreateCompatibleBitmap(screen, outer.right - outer.left,
                                                                  outer.bottom - outer.top)
                                    : 0;
    std::int16_t written = 0;
    if (bitmap) {
        // A window without panes or tab items still gives one image, which takes the plain .BMP
        // extension.
        const int images = std::max(1, IMAGE_nNbPlans(w));
        for (int i = 0; i < images; ++i) {
            const win::HGDIOBJ previous = win::SelectObject(memory, bitmap);
            IMAGE_DessineFenetre(memory, w, i, hidden);
            char name[kMaxChemin];
            const win::BOOL named = IMAGE_NomFichierPlan(name, sizeof name, base, i, images);
            // The bitmap is taken out of the context before saving, as GDI requires when the bits
            // of a bitmap are read; it is selected again for the next image.
            win::SelectObject(memory, previous);
            if (named && IMAGE_bSauveBmp(bitmap, name)) ++written;
        }
        win::DeleteObject(bitmap);
    }
    if (memory) win::DeleteDC(memory);
    win::ReleaseDC(0, screen);
    return written;
}

} // namespace qx
