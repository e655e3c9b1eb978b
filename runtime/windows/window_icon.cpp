// The window icon from the description's icon file or the runtime's own.
#include "windows/window_icon.h"

#include "drawing/icon_reader.h"
#include "drawing/loaded_image.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_icon.h"
#include "win/gdi_objects.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <algorithm>
#include <vector>

namespace qx {

namespace {

constexpr win::WPARAM kIconeGrande = 1; // ICON_BIG
constexpr std::uint16_t kSansIconeRuntime = 0x2000;
constexpr const char* kIconeRuntime = "TOPICONE";

// An icon from the first image of an icon file: its colour image as a
// bitmap of the screen, its mask turned top-down. 0 when the file cannot be
// read.
win::HICON icon_from_file(FENCONTEXTE* w, const char* name) {
    std::uint8_t* image = ICO_hLitImages(name, -1, 0, -1);
    if (!image) return 0;
    win::HICON icon = 0;
    INFOIMAGE info{};
    IMAGE_vLitInfo(image, &info);
    const int width = info.header.biWidth, height = info.header.biHeight;
    const std::uint8_t* colours = IMAGE_pBits(image);
    const std::uint8_t* mask = IMAGE_pMasque(image);
    if (colours && mask && width > 0 && height > 0) {
        // The mask's rows, bottom-up and aligned on 4 bytes in the file,
        // top-down and aligned on 2 bytes for the icon.
        const std::size_t from_row = BMP_nTailleLigne(width, 1, 1);
        const std::size_t to_row = ((width + 15) / 16) * 2;
        std::vector<std::uint8_t> and_bits(to_row * height);
        for (int y = 0; y < height; ++y)
            std::copy_n(mask + from_row * (height - 1 - y), to_row, and_bits.begin() + to_row * y);

        const win::HDC screen = win::GetDC(0);
        const win::HBITMAP bitmap =
            win::CreateDIBitmap(screen, &info.header, win::CBM_INIT, colours, info.info(), win::DIB_RGB_COLORS);
        win::ReleaseDC(0, screen);
        win::BITMAP bm{};
        if (bitmap && win::GetObjectA(bitmap, sizeof bm, &bm)) {
            std::vector<std::uint8_t> xor_bits(static_cast<std::size_t>(bm.bmWidthBytes) * bm.bmHeight);
            win::GetBitmapBits(bitmap, static_cast<win::LONG>(xor_bits.size()), xor_bits.data());
            icon = win::CreateIcon(w->instance, width, height, static_cast<win::BYTE>(bm.bmPlanes),
                                   static_cast<win::BYTE>(bm.bmBitsPixel), and_bits.data(), xor_bits.data());
        }
        if (bitmap) win::DeleteObject(bitmap);
    }
    IMAGE_vLibereChargee(image);
    return icon;
}

// A system menu with a minimise or maximise box.
bool has_box(win::HWND h) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLongA(h, win::GWL_STYLE));
    return (style & win::WS_SYSMENU) && (style & (win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX));
}

} // namespace

win::HICON FEN_hChargeIcone(win::HINSTANCE instance, const char* name) {
    return name && *name ? win::LoadIconA(instance, name) : 0;
}

void FEN_vIconeFenetre(FENCONTEXTE* w) {
    if (!w || !w->handle) return;
    win::HICON icon = 0;
    const char* file = w->aspect.icon;
    if (file[0] && BIB_bExiste(EXE_pGetBibContexte(), file)) {
        icon = icon_from_file(w, file);
        if (icon) w->state |= etat_icone::IconePropre;
    }
    if (!icon && !(w->open_options & kSansIconeRuntime)) {
        if (!has_box(w->handle)) return;
        icon = FEN_hChargeIcone(EXE_pGetContexte3(), kIconeRuntime);
    }
    w->icon = icon;
    win::SendMessageA(w->handle, win::WM_SETICON, kIconeGrande, static_cast<win::LPARAM>(icon));
}

} // namespace qx
