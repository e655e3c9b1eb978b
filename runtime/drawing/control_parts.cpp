// Parts of the runtime's own controls (control_parts.h).
#include "drawing/control_parts.h"

#include "drawing/image_saving.h"
#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// Draws 3-D boxes, arrow buttons and movable masked sprites with plain GDI calls. A bitmap
// resource is recoloured through its palette while it loads; the sprite takes the result, builds a
// mask from its magenta pixels when first drawn, and combines both with the target in two blits.
// Each draw saves the background at the new position, so the next one can erase the sprite after a
// move. When system colours change, MajCouleurs frees the mask and its DCs before reloading, since
// a bitmap cannot be deleted while a DC holds it.
constexpr win::COLORREF kMagenta = win::RGB(255, 0, 255);
// The three channels are equal in each value, so red-first and blue-first byte orders compare
// alike.
constexpr std::uint32_t kGris = 0x808080, kBlanc = 0xFFFFFF, kGrisClair = 0xC0C0C0;

// LineTo leaves out the end point: from 4 to 7 it paints 4, 5 and 6. Callers pass one pixel beyond
// the last.
void line(win::HDC dc, int x1, int y1, int x2, int y2) {
    win::MoveToEx(dc, x1, y1, nullptr);
    win::LineTo(dc, x2, y2);
}

// Palette entries store blue first, while a COLORREF has red in its low byte. A negative entry
// means the colour was not found, and nothing is written.
void put_entry(std::uint8_t* table, int entry, win::COLORREF c) {
    if (entry < 0) return;
    std::uint8_t* e = table + 4 * entry;
    e[0] = win::GetBValue(c), e[1] = win::GetGValue(c), e[2] = win::GetRValue(c), e[3] = 0;
}

// A memory DC made like `dc` holding `bitmap`; the previous object in `old`.
win::HDC holding(win::HDC dc, win::HBITMAP bitmap, win::HGDIOBJ* old) {
    const win::HDC m = win::CreateCompatibleDC(dc);
    if (m) *old = win::SelectObject(m, bitmap);
    return m;
}

// Putting the old object back frees the bitmap, so the caller can delete it afterwards. Both
// handles are cleared, which makes a second call harmless.
void release_dc(win::HDC* dc, win::HGDIOBJ* old) {
    if (!*dc) return;
    win::SelectObject(*dc, *old);
    win::DeleteDC(*dc);
    *dc = 0, *old = 0;
}

} // namespace

// ---- CZoneRect -----------------------------------------------------------------

win::BOOL CZoneRect::bContient(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height ? win::TRUE : win::FALSE;
}

void CZoneRect::Dessine3D(win::HDC dc, win::BOOL sunken, const CCouleur& face, const CCouleur& light,
                          const CCouleur& shadow) const {
    win::HPEN light_pen = light.hCreeCrayon(win::PS_SOLID, 1);
    win::HPEN shadow_pen = shadow.hCreeCrayon(win::PS_SOLID, 1);
    win::HBRUSH brush = face.hCreePinceau();
    const bool made = light_pen && shadow_pen && brush;
    // One failed creation switches all three objects to stock ones, and those that were created
    // are deleted here. The final cleanup then skips the stock objects because made is false.
    if (!made) {
        for (win::HGDIOBJ o : {win::HGDIOBJ(light_pen), win::HGDIOBJ(shadow_pen), win::HGDIOBJ(brush)})
            if (o) win::DeleteObject(o);
        light_pen = win::GetStockObject(win::WHITE_PEN);
        shadow_pen = win::GetStockObject(win::BLACK_PEN);
        brush = win::GetStockObject(win::LTGRAY_BRUSH);
    }
    const win::HGDIOBJ old_pen = win::SelectObject(dc, light_pen);
    const win::HGDIOBJ old_brush = win::SelectObject(dc, brush);
    // Rectangle excludes its right and bottom edges: with x = 0 and width = 20 the light frame
    // ends at column 18, and column 19 is left for the black line of the raised look.
    win::Rectangle(dc, x, y, x + width - 1, y + height - 1);
    const win::HGDIOBJ black = win::GetStockObject(win::BLACK_PEN);
    win::SelectObject(dc, shadow_pen);
    if (sunken) {
        // The shadow covers the frame's top and left and the black line runs one pixel inside it,
        // so light remains at the right and bottom.
        win::MoveToEx(dc, x + width - 1, y, nullptr);
        win::LineTo(dc, x, y);
        win::LineTo(dc, x, y + height - 1);
        win::SelectObject(dc, black);
        win::MoveToEx(dc, x + width - 2, y + 1, nullptr);
        win::LineTo(dc, x + 1, y + 1);
        win::LineTo(dc, x + 1, y + height - 2);
    } else {
        // The shadow line stops short of column x, keeping the light left edge whole; the black
        // line below aims at x - 1 so that column x is painted.
        win::MoveToEx(dc, x + width - 2, y + 1, nullptr);
        win::LineTo(dc, x + width - 2, y + height - 2);
        win::LineTo(dc, x, y + height - 2);
        win::SelectObject(dc, black);
        win::MoveToEx(dc, x + width - 1, y, nullptr);
        win::LineTo(dc, x + width - 1, y + height - 1);
        win::LineTo(dc, x - 1, y + height - 1);
    }
    // The DC must let go of the pen and brush before they can be deleted.
    win::SelectObject(dc, old_pen);
    win::SelectObject(dc, old_brush);
    if (made) {
        win::DeleteObject(light_pen);
        win::DeleteObject(shadow_pen);
        win::DeleteObject(brush);
    }
}

// ---- CBitmapSys ----------------------------------------------------------------

CBitmapSys::CBitmapSys(win::HMODULE module, const char* resource) : module_(module), resource_(resource) {
    // The resource pointer is kept, not its text, so a name must outlive any later Recharge.
    bitmap_ = bCharge(module, resource);
}

CBitmapSys::~CBitmapSys() {
    if (bitmap_) win::DeleteObject(bitmap_);
}

// The handle changes here, so users of hBitmap must fetch it again, and no DC may still hold the
// old bitmap.
void CBitmapSys::Recharge() {
    if (bitmap_) win::DeleteObject(bitmap_);
    bitmap_ = bCharge(module_, resource_);
}

unsigned CBitmapSys::nNbCouleurs(const std::uint8_t* header) {
    return IMAGE_nCouleursDIB(header);
}

void CBitmapSys::AppliqueCouleursSys(std::uint8_t* table) const {
    put_entry(table, shadow_, win::GetSysColor(win::COLOR_BTNSHADOW));
    put_entry(table, highlight_, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    put_entry(table, face_, win::GetSysColor(win::COLOR_BTNFACE));
}

win::HBITMAP CBitmapSys::bCharge(win::HMODULE module, const char* resource) {
    // Cleared first, so a failed reload does not keep the entries of the previous bitmap.
    shadow_ = highlight_ = face_ = -1;
    const win::HRSRC found = win::FindResourceA(module, resource, win::RT_BITMAP);
    const win::HGLOBAL loaded = found ? win::LoadResource(module, found) : 0;
    const auto* dib = loaded ? static_cast<const std::uint8_t*>(win::LockResource(loaded)) : nullptr;
    const std::uint32_t held = found ? win::SizeofResource(module, found) : 0;
    // The length is tested before the header is read. Only the 40-byte header is accepted, as the
    // offsets below depend on it.
    if (!dib || held < 40 || bytes::get_u32(dib, 0) != 40) {
        if (loaded) win::FreeResource(loaded);
        return 0;
    }
    // A header without image size gets it from its rows; a resource shorter
    // than its header says is not read.
    std::uint32_t image = bytes::get_u32(dib, 20);
    const std::int32_t w = bytes::get_i32(dib, 4), h = bytes::get_i32(dib, 8);
    const unsigned depth = bytes::get_u16(dib, 14);
    if (!image && w > 0 && h > 0) image = std::uint32_t(BMP_nTailleLigne(std::uint32_t(w), depth, 1) * std::uint32_t(h));
    // The cap matches the 256 entries of info below, so copying the palette cannot overrun it.
    const unsigned colours = std::min(nNbCouleurs(dib), 256u);
    // Computed in 64 bits so that a huge image size cannot wrap past the check. With 16 colours
    // and 512 image bytes it is 40 + 64 + 512 = 616.
    const std::uint64_t size = 40 + 4ull * colours + image;
    if (w <= 0 || h <= 0 || size > held) {
        win::FreeResource(loaded);
        return 0;
    }
    // Resource memory is not meant to be written, so the recolouring works on a copy.
    std::vector<std::uint8_t> copy(dib, dib + size);
    win::FreeResource(loaded);
    bytes::put_u32(copy.data(), 20, image);
    std::uint8_t* table = copy.data() + 40;
    for (int i = 0; i < int(std::min(colours, 16u)); ++i) {
        const std::uint32_t rgb = std::uint32_t(table[4 * i + 2]) << 16 | std::uint32_t(table[4 * i + 1]) << 8 |
                                  table[4 * i];
        if (rgb == kGris) shadow_ = i;
        if (rgb == kBlanc) highlight_ = i;
        if (rgb == kGrisClair) face_ = i;
    }
    // Must follow the scan, because the colours written here replace the greys and white it looks
    // for.
    AppliqueCouleursSys(table);
    struct {
        win::BITMAPINFOHEADER header;
        win::RGBQUAD entries[256];
    } info{};
    std::memcpy(&info, copy.data(), 40 + 4 * colours);
    const win::HDC screen = win::GetDC(0);
    // The pixels start right after the palette. The result is a device bitmap without that
    // palette, so new system colours require a full reload.
    const win::HBITMAP bm = win::CreateDIBitmap(screen, &info.header, win::CBM_INIT, copy.data() + 40 + 4 * colours,
                                                reinterpret_cast<const win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS);
    win::ReleaseDC(0, screen);
    return bm;
}

// ---- CSpriteMasque -------------------------------------------------------------

CSpriteMasque::~CSpriteMasque() {
    // The mask's DCs release the bitmap first, then system_ deletes it. A bitmap given directly to
    // SetBitmap is not deleted by the sprite.
    LibereMasque();
    delete system_;
    libere_fond();
}

void CSpriteMasque::libere_fond() {
    release_dc(&back_dc_, &back_old_);
    if (back_) win::DeleteObject(back_);
    back_ = 0;
    saved_ = win::FALSE;
}

void CSpriteMasque::ChargeBitmap(int id) {
    resource_id_ = id;
    const EXECONTEXTE* context = EXE_pGetContexte();
    // With no context the module is 0, which FindResource takes as the program's executable.
    bChargeRessource(context ? context->runtime_module : 0, id);
}

win::BOOL CSpriteMasque::bChargeRessource(win::HMODULE module, int id) {
    resource_id_ = id;
    LibereMasque();
    delete system_;
    system_ = new CBitmapSys(module, win::MAKEINTRESOURCEA(win::WORD(id)));
    SetBitmap(system_->hBitmap());
    return bitmap_ ? win::TRUE : win::FALSE;
}

// An existing mask is left as it is, so the loading methods call LibereMasque beforehand.
// double_image must already be set, since it decides the width: a 32-pixel bitmap gives 16 when
// double.
void CSpriteMasque::SetBitmap(win::HBITMAP bitmap) {
    bitmap_ = bitmap;
    has_bitmap = bitmap ? win::TRUE : win::FALSE;
    win::BITMAP bm{};
    if (bitmap && win::GetObjectA(bitmap, sizeof bm, &bm) == int(sizeof bm)) {
        width = double_image ? bm.bmWidth / 2 : bm.bmWidth;
        height = bm.bmHeight;
    }
}

void CSpriteMasque::MajCouleurs() {
    if (!system_) return;
    // The mask and image DCs hold the old bitmap: they are made again.
    LibereMasque();
    system_->Recharge();
    SetBitmap(system_->hBitmap());
}

void CSpriteMasque::LibereMasque() {
    if (!mask_built_) return;
    release_dc(&image_dc_, &image_old_);
    release_dc(&mask_dc_, &mask_old_);
    if (mask_) win::DeleteObject(mask_);
    mask_ = 0;
    mask_built_ = win::FALSE;
}

win::BOOL CSpriteMasque::ConstruitMasque(win::HDC dc) {
    LibereMasque();
    win::BITMAP bm{};
    if (!bitmap_ || win::GetObjectA(bitmap_, sizeof bm, &bm) != int(sizeof bm)) return win::FALSE;
    image_dc_ = holding(dc, bitmap_, &image_old_);
    mask_ = win::CreateCompatibleBitmap(dc, bm.bmWidth, bm.bmHeight);
    mask_dc_ = mask_ ? holding(dc, mask_, &mask_old_) : 0;
    // Set before the check because LibereMasque returns at once while it is false, and a half-made
    // mask would then leak.
    mask_built_ = win::TRUE;
    if (!image_dc_ || !mask_dc_) {
        LibereMasque();
        return win::FALSE;
    }
    for (int py = bm.bmHeight - 1; py >= 0; --py)
        for (int px = bm.bmWidth - 1; px >= 0; --px) {
            const bool key = win::GetPixel(image_dc_, px, py) == kMagenta;
            // Black is needed because the image is later combined by OR, where 0 keeps the
            // background. The change goes into bitmap_ itself.
            if (key) win::SetPixel(image_dc_, px, py, win::RGB(0, 0, 0));
            win::SetPixel(mask_dc_, px, py, key ? win::RGB(255, 255, 255) : win::RGB(0, 0, 0));
        }
    return win::TRUE;
}

void CSpriteMasque::SauveFond(win::HDC dc) {
    if (!back_dc_) {
        back_ = win::CreateCompatibleBitmap(dc, width, height);
        back_dc_ = back_ ? holding(dc, back_, &back_old_) : 0;
        if (!back_dc_) {
            libere_fond();
            return;
        }
    }
    // Remembers where the pixels came from, since the sprite may move before they are restored:
    // saved at x = 10 and moved to 14, they still return to 10.
    saved_rect_ = {x, y, x + width, y + height};
    saved_ = win::BitBlt(back_dc_, 0, 0, width, height, dc, x, y, win::SRCCOPY);
}

void CSpriteMasque::RestaureFond(win::HDC dc) {
    if (!saved_ || !back_dc_) return;
    win::BitBlt(dc, saved_rect_.left, saved_rect_.top, saved_rect_.right - saved_rect_.left,
                saved_rect_.bottom - saved_rect_.top, back_dc_, 0, 0, win::SRCCOPY);
}

win::BOOL CSpriteMasque::Dessine(win::HDC dc, win::BOOL second, win::BOOL restore) {
    // Restoring comes before saving; otherwise, where the two positions overlap, the old sprite
    // would be saved as background.
    if (restore) RestaureFond(dc);
    SauveFond(dc);
    if (!has_bitmap || !bitmap_) {
        Dessine3D(dc, win::FALSE, COULEUR_Face(), COULEUR_Surbrillance(), COULEUR_Ombre());
        return win::TRUE;
    }
    if (!mask_built_ && !ConstruitMasque(dc)) return win::FALSE;
    const int sx = double_image && second ? width : 0;
    // AND keeps the background under white mask pixels and clears it under black ones; OR then
    // adds the image. Over 0x123456 a magenta pixel leaves 0x123456, while a green one gives 0,
    // then green.
    win::BitBlt(dc, x, y, width, height, mask_dc_, sx, 0, win::SRCAND);
    return win::BitBlt(dc, x, y, width, height, image_dc_, sx, 0, win::SRCPAINT);
}

// ---- CBoutonFleche -------------------------------------------------------------

void CBoutonFleche::DessineSymbole(win::HDC dc, int direction, int m, const CCouleur& colour) const {
    const int cx = x + width / 2, cy = y + height / 2;
    const bool vertical = direction == Haut || direction == Bas;
    // The arrow's base is about twice its depth, so the depth counts double. For an up arrow of 16
    // by 16 with m = 4, s = min(16, 8) = 8 and n = 4 lines.
    const int s = vertical ? std::min(2 * (height - 2 * m), width - 2 * m) : std::min(2 * (width - 2 * m), height - 2 * m);
    // Raising 2 to 3 gives two lines instead of a single dot. Without room n is 0 or less, and the
    // method leaves before creating a pen.
    const int n = ((s == 2 && m >= 1 ? 3 : s) + 1) / 2;
    if (n <= 0) return;
    const win::HPEN pen = colour.hCreeCrayon(win::PS_SOLID, 1);
    const win::HGDIOBJ old_pen = win::SelectObject(dc, pen);
    if (mode == 0) {
        // Line k is 2k + 1 pixels long, so n = 4 gives 1, 3, 5 and 7. The tip is drawn first, and
        // the y or x term centres the n lines in the box.
        for (int k = 0; k < n; ++k) {
            switch (direction) {
            case Haut: line(dc, cx - k - 1, y + (height - n) / 2 + k, cx + k, y + (height - n) / 2 + k); break;
            case Bas: line(dc, cx - k - 1, y + (height + n) / 2 - 1 - k, cx + k, y + (height + n) / 2 - 1 - k); break;
            case Gauche: line(dc, x + (width - n) / 2 + k, cy - k - 1, x + (width - n) / 2 + k, cy + k); break;
            default: line(dc, x + (width + n) / 2 - 1 - k, cy - k - 1, x + (width + n) / 2 - 1 - k, cy + k); break;
            }
        }
    } else {
        const win::HBRUSH brush = colour.hCreePinceau();
        const win::HGDIOBJ old_brush = win::SelectObject(dc, brush);
        // With n = 6 the bar is 7 pixels wide and 3 high, as Rectangle excludes its right and
        // bottom edges. The plus adds the same bar with its sides exchanged.
        win::Rectangle(dc, cx - 1 - n / 2, cy - 1 - n / 6, cx + n / 2, cy + n / 6);
        if (direction == Haut || direction == Droite) win::Rectangle(dc, cx - 1 - n / 6, cy - 1 - n / 2, cx + n / 6, cy + n / 2);
        win::SelectObject(dc, old_brush);
        win::DeleteObject(brush);
    }
    win::SelectObject(dc, old_pen);
    win::DeleteObject(pen);
}

void CBoutonFleche::Dessine(win::HDC dc, int direction, win::BOOL pressed, win::BOOL disabled, int margin) const {
    Dessine3D(dc, pressed, face, highlight, shadow);
    // Shifting a copy leaves the button's own position unchanged, and the copy also carries the
    // mode.
    CBoutonFleche symbol = *this;
    if (pressed) symbol.Decale(1, 1);
    if (disabled) {
        CBoutonFleche lower = symbol;
        lower.Decale(1, 1);
        // The highlight goes first, so the shadow symbol covers it and only a lower-right rim
        // shows.
        lower.DessineSymbole(dc, direction, margin, highlight);
        symbol.DessineSymbole(dc, direction, margin, shadow);
    } else {
        symbol.DessineSymbole(dc, direction, margin, arrow);
    }
}

} // namespace qx
