// Owner-drawn menus and the menu bar's hot item (menu_drawing.h).
#include "windows/menu_drawing.h"

#include "drawing/image_desc.h"
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "foundation/system_utils.h"
#include "foundation/text_measure.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/menus.h"
#include "windows/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qx {

namespace {

// Measures and paints owner-drawn menu items and frames the menu bar item under the pointer.
// Windows hands the MENUOPTION back in itemData; MENU_MesureOption answers with its size, then
// MENU_bDessineOption paints it and keeps its rectangle in the option. Images come from the
// DessinMenu list hung on the window, made by MENU_bCreeDessin and freed by MENU_LibereDessin;
// without that list, items are drawn without images. The pointer functions share the bar's hot
// option and the kMenuOuvert bit of the window state, which chooses a sunken or a raised frame.
constexpr std::uint32_t kMenuOuvert = 0x10;
// The margins follow from the layout in MENU_bDessineOption and must change with it: 25 is the
// 22-pixel box plus a gap of 3, and 47 is 2 + 22 + 3 on the left plus 20 on the right.
constexpr int kBoite = 22, kImageLargeur = 18, kImageHauteur = 16, kMargeImageBarre = 25, kMargePopup = 47;
constexpr int kFamillePlate = 2;
// Both are negative because 0 and up are positions in the window's image list. The -1 must stay
// equal to the image_index that create_option gives a new option.
constexpr std::int32_t kNonCherche = -1, kSansImage = -2;
constexpr win::COLORREF kMagenta = 0xFF00FF;
enum Cadre { Releve = 0, Enfonce = 1, Plat = 2 };

// The check mark, relative to the image box.
constexpr win::POINT kCoche[9] = {{6, 8}, {8, 10}, {12, 6}, {12, 8}, {8, 12}, {6, 10}, {6, 9}, {8, 11}, {12, 7}};

// The descriptor sits behind a pointer, so an IMAGEDESC* returned by image_of stays valid when the
// vector grows and moves its entries.
struct ImageMenu {
    std::string name;
    std::unique_ptr<IMAGEDESC> image;
};
// An option's image_index is a position in this vector, so entries may only be added at the end
// while the list lives; removing or sorting them would give options the wrong image.
struct DessinMenu {
    int width, height;
    std::vector<ImageMenu> images;
};

DessinMenu* list_of(FENCONTEXTE* w) {
    return static_cast<DessinMenu*>(w ? w->menu_drawing : nullptr);
}

void line(win::HDC dc, int x1, int y1, int x2, int y2, int colour) {
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, win::GetSysColor(colour));
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::MoveToEx(dc, x1, y1, nullptr);
    win::LineTo(dc, x2, y2);
    // The old pen goes back first: GDI does not delete a pen that is still selected into a DC.
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

void polyline(win::HDC dc, const win::POINT* points, int count, int colour) {
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, win::GetSysColor(colour));
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::Polyline(dc, points, count);
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

// Two three-point lines over the item: top-left, then bottom-right.
void frame(win::HDC dc, const win::RECT& r, Cadre kind) {
    // The right and bottom of a RECT lie outside it, so the last pixel is one less: an item from
    // 10 to 60 has its right edge drawn at 59.
    const int right = r.right - 1, bottom = r.bottom - 1;
    const win::POINT top_left[3] = {{r.left, bottom}, {r.left, r.top}, {right, r.top}};
    const win::POINT bottom_right[3] = {{right, r.top}, {right, bottom}, {r.left, bottom}};
    // Plat draws both lines in the menu colour, which wipes an earlier frame without repainting
    // the item. Enfonce swaps the two colours of Releve, so the light seems to come from below.
    const int light = kind == Plat ? win::COLOR_MENU : kind == Releve ? win::COLOR_BTNHIGHLIGHT : win::COLOR_BTNSHADOW;
    const int dark = kind == Plat ? win::COLOR_MENU : kind == Releve ? win::COLOR_BTNSHADOW : win::COLOR_BTNHIGHLIGHT;
    polyline(dc, top_left, 3, light);
    polyline(dc, bottom_right, 3, dark);
}

void check_mark(win::HDC dc, int x, int y, bool greyed, bool selected) {
    // The nine points follow the tick down and up, back, and down and up again, one pixel lower or
    // higher each time, which gives a stroke three pixels thick.
    win::POINT p[9];
    const auto draw = [&](int dx, int dy, int colour) {
        for (int i = 0; i < 9; ++i) p[i] = {x + kCoche[i].x + dx, y + kCoche[i].y + dy};
        polyline(dc, p, 9, colour);
    };
    // A greyed mark is drawn twice for an engraved look. The highlight copy, one pixel right and
    // down, must come first so that the shadow copy covers it.
    if (greyed) {
        draw(1, 1, win::COLOR_BTNHIGHLIGHT);
        draw(0, 0, win::COLOR_BTNSHADOW);
    } else {
        draw(0, 0, selected ? win::COLOR_HIGHLIGHTTEXT : win::COLOR_MENUTEXT);
    }
}

// The option's image, loaded into the window's list the first time; null
// when it has none or it could not be loaded (not tried again).
IMAGEDESC* image_of(FENCONTEXTE* w, MENUOPTION* o) {
    DessinMenu* list = list_of(w);
    if (o->image_index == kSansImage || !list) return nullptr;
    if (o->image_index == kNonCherche) {
        // Marked as having no image before anything is tried, so each early return below leaves
        // that answer and later paints do not load again.
        o->image_index = kSansImage;
        if (!o->image || !o->image[0]) return nullptr;
        // An image already loaded for another option of the window is shared. Names are compared
        // exactly, case included.
        for (std::size_t i = 0; i < list->images.size(); ++i)
            if (list->images[i].name == o->image) o->image_index = static_cast<std::int32_t>(i);
        if (o->image_index == kSansImage) {
            auto image = std::make_unique<IMAGEDESC>();
            IMAGE_vInit(image.get(), o->image, -1, -1);
            IMAGE_vSetCouleurTransparente(image.get(), kMagenta);
            if (!IMAGE_bCharge(image.get(), -1, win::FALSE, -1)) return nullptr;
            list->images.push_back({o->image, std::move(image)});
            // The position is taken after the push: with two images already in the list, the new
            // one gets 2.
            o->image_index = static_cast<std::int32_t>(list->images.size() - 1);
        }
    }
    return list->images[static_cast<std::size_t>(o->image_index)].image.get();
}

void draw_image(win::HDC dc, FENCONTEXTE* w, MENUOPTION* o, const win::RECT& box) {
    IMAGEDESC* image = image_of(w, o);
    if (!image) return;
    // Centres the 18 x 16 image: in a box 22 wide and 20 high it starts 2 pixels in from the left
    // and 2 from the top.
    const int x = box.left + (box.right - box.left - kImageLargeur) / 2;
    const int y = box.top + (box.bottom - box.top - kImageHauteur) / 2;
    const win::RECT to{x, y, x + kImageLargeur, y + kImageHauteur};
    IMAGE_bAffiche(dc, w->handle, image, &to, nullptr, nullptr, 0, 0);
}

// The caption with a transparent background: after the right-align mark
// only; a tab splits it into a left and a right-aligned part.
void draw_caption(win::HDC dc, const char* caption, win::RECT r, win::COLORREF colour) {
    if (!caption) return;
    if (const char* mark = std::strchr(caption, '\b')) caption = mark + 1;
    win::SetTextColor(dc, colour);
    win::SetBkMode(dc, win::TRANSPARENT);
    const char* tab = std::strchr(caption, '\t');
    // A length of -1 makes DrawTextA read up to the terminating zero. For "Open", a tab and "F3"
    // the length is 4, so "Open" is drawn at the left and "F3" then at the right of the same
    // rectangle.
    const int left = tab ? static_cast<int>(tab - caption) : -1;
    win::DrawTextA(dc, caption, left, &r, win::DT_SINGLELINE | win::DT_VCENTER);
    if (tab) win::DrawTextA(dc, tab + 1, -1, &r, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_RIGHT);
}

// The item's state in its menu: a pop-up item is found by its position, any
// other by its command; -1 for an item the menu does not have.
win::UINT item_state(const MENUOPTION* o) {
    // For a pop-up item GetMenuState puts the number of sub-menu items in the high byte, so test
    // the result with flag masks and do not compare it whole.
    if (o->submenu)
        return win::GetMenuState(o->container, static_cast<win::UINT>(MENU_nPositionOption(o)), win::MF_BYPOSITION);
    return win::GetMenuState(o->container, o->command_id, win::MF_BYCOMMAND);
}

// The bar is the menu object with id 0; MENU_nCreeMenu refuses a second one for a window. Null
// when the window has no menus or only pop-ups.
MENUOBJET* bar_object(win::HWND hwnd) {
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), hwnd);
    for (MENUOBJET* m = mf ? mf->first : nullptr; m; m = m->next)
        if (m->id == 0) return m;
    return nullptr;
}

// An item rectangle relative to the window rectangle.
win::RECT window_relative(win::HWND hwnd, win::RECT r) {
    // GetMenuItemRect answers in screen coordinates while a window DC starts at the window's
    // corner: an item at 110 in a window at 100 becomes 10.
    win::RECT outer{};
    win::GetWindowRect(hwnd, &outer);
    return {r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
}

} // namespace

win::BOOL MENU_bCreeDessin(FENCONTEXTE* w, int width, int height) {
    if (!w) return win::FALSE;
    // A list the window already has is freed first, otherwise overwriting the pointer would lose
    // it.
    MENU_LibereDessin(w);
    w->menu_drawing = new DessinMenu{width, height, {}};
    return win::TRUE;
}

void MENU_LibereDessin(FENCONTEXTE* w) {
    DessinMenu* list = list_of(w);
    if (!list) return;
    // Each descriptor is released through the image library before the delete, which frees only
    // the structures and names.
    for (ImageMenu& i : list->images) IMAGE_vLibere(i.image.get());
    delete list;
    w->menu_drawing = nullptr;
}

void MENU_MesureOption(FENCONTEXTE* w, win::MEASUREITEMSTRUCT* mi) {
    auto* o = reinterpret_cast<MENUOPTION*>(mi->itemData);
    if (!o || !w) return;
    if (item_state(o) == static_cast<win::UINT>(-1)) return;
    // Left beyond right and top beyond bottom make a rectangle that holds no point, until painting
    // stores the real one.
    o->rect[0] = o->rect[1] = 32767;
    o->rect[2] = o->rect[3] = 0;
    if ((o->state & etat_option::Separateur) && !o->submenu) {
        mi->itemHeight = static_cast<win::UINT>(win::GetSystemMetrics(win::SM_CYMENU) / 2);
        mi->itemWidth = 0;
        return;
    }
    int width = 0, height = 0;
    GDI_bMesureTexteMessage(o->caption ? o->caption : "", &width, &height);
    mi->itemHeight = static_cast<win::UINT>(std::max(height, win::GetSystemMetrics(win::SM_CYMENU)));
    const bool in_bar = o->container == win::GetMenu(w->handle);
    // A caption 60 pixels wide asks for 107 in a pop-up, 85 in the bar with an image and 60 in the
    // bar without one.
    mi->itemWidth = static_cast<win::UINT>(in_bar ? width + (o->image ? kMargeImageBarre : 0) : width + kMargePopup);
}

win::BOOL MENU_bDessineOption(FENCONTEXTE* w, win::DRAWITEMSTRUCT* di) {
    auto* o = reinterpret_cast<MENUOPTION*>(di->itemData);
    if (!o || !w) return win::FALSE;
    const win::HMENU menu = o->container;
    const win::UINT state = item_state(o);
    if (state == static_cast<win::UINT>(-1)) return win::FALSE;
    const win::HDC dc = di->hDC;
    const win::RECT r = di->rcItem;
    if ((o->state & etat_option::Separateur) && !o->submenu) {
        const int y = (r.top + r.bottom) / 2;
        line(dc, r.left, y, r.right, y, win::COLOR_BTNSHADOW);
        line(dc, r.left, y + 1, r.right, y + 1, win::COLOR_BTNHIGHLIGHT);
        return win::TRUE;
    }
    // Kept because MENU_DessineBarreMenu and MENU_vEffaceSurvol flatten the frame at this
    // rectangle later, outside any paint request.
    o->rect[0] = r.left, o->rect[1] = r.top, o->rect[2] = r.right, o->rect[3] = r.bottom;
    const bool in_bar = menu == win::GetMenu(w->handle);
    const bool selected = (di->itemState & win::ODS_SELECTED) != 0;
    const bool greyed = (state & win::MF_GRAYED) != 0;
    const bool inactive = win::GetActiveWindow() != w->handle;
    const int family = UTIL_nVersionWindows();
    // In the flat family a selected bar item keeps the menu background and gets a frame at the end
    // instead of the highlight colour.
    const bool highlighted = selected && (!in_bar || family != kFamillePlate);
    win::FillRect(dc, &r, win::GetSysColorBrush(highlighted ? win::COLOR_HIGHLIGHT : win::COLOR_MENU));
    win::RECT text = r;
    if (in_bar) {
        text.left = r.left + 6;
        if (o->image) {
            const win::RECT box{text.left, r.top, text.left + kBoite, r.bottom};
            draw_image(dc, w, o, box);
            text.left = box.right + 3;
        }
        text.right = r.right + 6;
    } else {
        const win::RECT box{r.left + 2, r.top, r.left + 2 + kBoite, r.bottom};
        // The check comes from the menu itself, not from the option's state, and takes the place
        // of the image in the box.
        if (state & win::MF_CHECKED)
            check_mark(dc, box.left, box.top + (box.bottom - box.top - kBoite) / 2, greyed, selected);
        else
            draw_image(dc, w, o, box);
        text.left = box.right + 3;
        text.right = r.right - 20;
    }
    int colour;
    if (in_bar && family == kFamillePlate)
        colour = greyed || inactive ? win::COLOR_GRAYTEXT : win::COLOR_MENUTEXT;
    else
        colour = greyed ? win::COLOR_GRAYTEXT : selected ? win::COLOR_HIGHLIGHTTEXT : win::COLOR_MENUTEXT;
    // The light copy goes down first, one pixel right and below, so that the grey caption lies
    // over it.
    if (greyed) {
        win::RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
        draw_caption(dc, o->caption, shadow, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    }
    draw_caption(dc, o->caption, text, win::GetSysColor(colour));
    if (in_bar && selected && family == kFamillePlate) frame(dc, r, (w->state & kMenuOuvert) ? Enfonce : Releve);
    return win::TRUE;
}

win::BOOL MENU_bBarreDessinee(win::HWND hwnd) {
    MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), hwnd);
    // The window's first menu object must be the menu attached to it now; a bar replaced through
    // SetMenu gives FALSE.
    if (!mf || !mf->first || mf->first->menu != win::GetMenu(hwnd)) return win::FALSE;
    const MENUOBJET* bar = bar_object(hwnd);
    return bar && bar->owner_drawn ? win::TRUE : win::FALSE;
}

void MENU_DessineBarreMenu(FENCONTEXTE* w, int x, int y) {
    MENUOBJET* bar = w ? bar_object(w->handle) : nullptr;
    if (!bar || bar->menu != win::GetMenu(w->handle)) return;
    // A maximised MDI child's system menu stands before the first option.
    int position = bar->first && bar->first->submenu && win::GetSubMenu(bar->menu, 0) != bar->first->submenu &&
                           win::GetSubMenu(bar->menu, 0)
                       ? 1
                       : 0;
    MENUOPTION* hot = nullptr;
    win::RECT hot_rect{};
    for (MENUOPTION* o = bar->first; o && !hot; o = o->next) {
        // A hidden option has no item in the bar, so it is passed over without advancing the
        // position: with the second of three hidden, the third is looked up at 1.
        if ((o->state & etat_option::Invisible) || !o->shown_here) continue;
        win::RECT r{};
        if (win::GetMenuItemRect(w->handle, bar->menu, static_cast<win::UINT>(position), &r)) {
            r = window_relative(w->handle, r);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                hot = o;
                hot_rect = r;
            }
        }
        ++position;
    }
    if (!hot) {
        MENU_vEffaceSurvol(w);
        return;
    }
    // Nothing is redrawn while the pointer stays on the same item.
    if (hot == bar->hot) return;
    // The bar lies outside the client area, which only a window DC reaches.
    const win::HDC dc = win::GetWindowDC(w->handle);
    if (bar->hot) {
        const win::RECT old{bar->hot->rect[0], bar->hot->rect[1], bar->hot->rect[2], bar->hot->rect[3]};
        frame(dc, old, Plat);
    }
    bar->hot = hot;
    hot->rect[0] = hot_rect.left, hot->rect[1] = hot_rect.top, hot->rect[2] = hot_rect.right,
    hot->rect[3] = hot_rect.bottom;
    frame(dc, hot_rect, (w->state & kMenuOuvert) ? Enfonce : Releve);
    win::ReleaseDC(w->handle, dc);
}

void MENU_vEffaceSurvol(FENCONTEXTE* w) {
    MENUOBJET* bar = w ? bar_object(w->handle) : nullptr;
    if (!bar || !bar->hot) return;
    const win::HDC dc = win::GetWindowDC(w->handle);
    const win::RECT r{bar->hot->rect[0], bar->hot->rect[1], bar->hot->rect[2], bar->hot->rect[3]};
    frame(dc, r, Plat);
    win::ReleaseDC(w->handle, dc);
    bar->hot = nullptr;
}

void MENU_vMenuOuvert(FENCONTEXTE* w, win::BOOL open) {
    if (!w) return;
    if (open) {
        w->state |= kMenuOuvert;
        return;
    }
    // The bit is cleared before the frame is wiped, so the next item under the pointer is framed
    // raised.
    w->state &= ~kMenuOuvert;
    MENU_vEffaceSurvol(w);
}

void MENU_SelectPolice(win::HDC dc, win::HGDIOBJ* slot, win::BOOL restore) {
    if (!dc || !slot) return;
    if (!restore) {
        *slot = win::SelectObject(dc, win::GetStockObject(win::SYSTEM_FONT));
    } else if (*slot) {
        // The slot must be the one filled by the earlier call without restore, on the same DC.
        win::SelectObject(dc, *slot);
        *slot = 0;
    }
}

} // namespace qx
