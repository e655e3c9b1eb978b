// Window titles with their graphic captions and backgrounds.

#include "windows/window_titles.h"

#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "layer/bytes.h"
#include "lists/graphic_string.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {

// Turns title text into one of three effects according to its first character: a parsed caption
// kept in the window object, a background colour or image, or plain title text handed to Windows.
// FEN_bSetTitre chooses the path and passes on the text after the command character. A graphic
// string is only analysed and stored at that point; FEN_bDessineTitre interprets it again to draw
// it, inside the area FEN_bRectangleTitre works out. The two steps share w->caption, whose drawing
// block holds a DC only for the length of one call.
constexpr std::size_t kCouleurDefinie = 5, kCouleurIndex = 4;
constexpr std::int32_t kSansCouleur = -1, kCouleurFenetre = -2;

// Display modes of a background image by their letter; 0 for a letter
// that is part of the name.
int display_mode(char letter) {
    // -1 tells set_background that the letter belongs to the file name. 0 is a real mode, chosen
    // by N, and that letter is removed from the name like the others.
    switch (letter) {
    case 'C': return 2;
    case 'E':
    case 'S': return 3;
    case 'H': return 6;
    case 'M': return 1;
    case 'N': return 0;
    default: return -1;
    }
}

void invalidate_background(FENCONTEXTE* w) {
    if (win::IsWindowVisible(w->handle)) win::InvalidateRect(w->handle, nullptr, win::TRUE);
}

// Analyses the string against the window's own DC before storing it. A string the interpreter
// refuses leaves the previous caption text and its on flag as they were.
win::BOOL set_caption(FENCONTEXTE* w, const char* graphic) {
    char text[kTailleTitreFenetre + 1];
    // strncpy adds no terminator when the source fills the buffer, hence the explicit 0 below. It
    // zero-fills after a shorter source, so the whole-array copies further down read only
    // initialised bytes.
    std::strncpy(text, graphic, kTailleTitreFenetre);
    text[kTailleTitreFenetre] = 0;
    if (!text[0]) {
        w->caption.on = 0;
        return win::TRUE;
    }
    const win::HDC dc = win::GetDC(w->handle);
    w->caption.drawing.dc = dc;
    // The interpreter gets a writable copy, so the text stored afterwards is the one given,
    // whatever happens to the buffer during analysis.
    char measured[kTailleTitreFenetre + 1];
    std::memcpy(measured, text, sizeof measured);
    const bool accepted = GST_nInterprete(w, &w->caption.drawing, measured, kGstAnalyse) != -1;
    // The DC is released below, so the drawing block must not keep it.
    w->caption.drawing.dc = 0;
    if (accepted) {
        std::memcpy(w->caption.text, text, sizeof text);
        w->caption.on = 1;
        win::FlashWindow(w->handle, win::FALSE);
    }
    win::ReleaseDC(w->handle, dc);
    return accepted ? win::TRUE : win::FALSE;
}

// The text after ESC: an optional "D", digit and ESC, then "F" and a colour
// or an image (with its display-mode letter).
win::BOOL set_background(FENCONTEXTE* w, const char* p) {
    int shade = 0;
    if (*p == 'D') {
        // The prefix is exactly three characters, D, one digit and ESC; anything else refuses the
        // whole command before the window is changed.
        if (p[1] < '0' || p[1] > '9' || p[2] != kTitreFond) return win::FALSE;
        shade = p[1] - '0';
        p += 3;
    }
    // F is tested before image names, so a relative file name beginning with F needs a mode letter
    // in front, as in "NFOND.BMP".
    if (*p == 'F') {
        win::COLORREF colour = 0;
        int read = 0;
        if (GST_nLitCouleur(p + 1, &colour, &read) != 1) return win::FALSE;
        // The old picture is freed only once the colour has been read, so a malformed colour keeps
        // the present background.
        IMAGE_vLibere(&w->aspect.picture);
        const auto value = static_cast<std::int32_t>(colour);
        GDI_pCouleurDepuisValeur(&w->aspect.background, value);
        // D3 stores 4 in the defined byte. D0 leaves the 1 already written there, and "no colour"
        // keeps its 0 whatever the digit.
        if (shade && value != kSansCouleur) w->aspect.background.b[kCouleurDefinie] = static_cast<std::uint8_t>(shade + 1);
        invalidate_background(w);
        return win::TRUE;
    }
    int mode = 0;
    const char* name = p;
    // A colon in second place marks a drive letter: "C:\FOND.BMP" is kept whole with mode 0, while
    // "CFOND.BMP" gives mode 2 and the name "FOND.BMP".
    if (*p && p[1] != ':') {
        const int letter = display_mode(*p);
        if (letter >= 0) {
            mode = letter;
            ++name;
        }
    }
    const bool loaded = IMAGE_bRecharge(w->handle, &w->aspect.picture, name, -1, -1) != win::FALSE;
    if (loaded) bytes::put_u16(w->aspect.picture.b, imagedesc::Mode, static_cast<std::uint16_t>(mode));
    invalidate_background(w);
    return loaded ? win::TRUE : win::FALSE;
}

} // namespace

// Clears the record first, so the system colour index stays 0 for an RGB value and the RGB bytes
// stay 0 for the window colour. The index is stored plus one, which keeps 0 free to mean that no
// system colour is used.
COULEURCHAMP* GDI_pCouleurDepuisValeur(COULEURCHAMP* record, std::int32_t value) {
    std::memset(record->b, 0, sizeof record->b);
    record->b[kCouleurDefinie] = 1;
    if (value == kSansCouleur)
        record->b[kCouleurDefinie] = 0;
    else if (value == kCouleurFenetre)
        record->b[kCouleurIndex] = static_cast<std::uint8_t>(win::COLOR_WINDOW + 1);
    else
        bytes::put_u32(record->b, 0, static_cast<std::uint32_t>(value));
    return record;
}

win::BOOL FEN_bSetTitre(FENCONTEXTE* w, const char* text) {
    if (!w || !w->handle) return win::FALSE;
    // The null default applies the title held in the aspect block, which may itself be a command,
    // so it goes through the same tests below.
    if (!text) text = w->aspect.title;
    if (text[0] == kTitreGraphique) return set_caption(w, text + 1);
    if (text[0] == kTitreFond) return set_background(w, text + 1);
    return win::SetWindowTextA(w->handle, text);
}

win::BOOL FEN_bRectangleTitre(win::HWND hwnd, win::RECT* area) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLongA(hwnd, win::GWL_STYLE));
    const auto ex_style = static_cast<win::DWORD>(win::GetWindowLongA(hwnd, win::GWL_EXSTYLE));
    *area = {};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Testing for non-zero would accept
    // a window that has a border but no title bar.
    if ((style & win::WS_CAPTION) != win::WS_CAPTION) return win::FALSE;
    const bool thin = (ex_style & win::WS_EX_DLGMODALFRAME) || !(style & win::WS_THICKFRAME);
    const int fx = win::GetSystemMetrics(thin ? win::SM_CXDLGFRAME : win::SM_CXFRAME);
    const int fy = win::GetSystemMetrics(thin ? win::SM_CYDLGFRAME : win::SM_CYFRAME);
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    *area = {fx, fy, (r.right - r.left) - fx, fy + win::GetSystemMetrics(win::SM_CYCAPTION)};
    const bool menu = (style & win::WS_SYSMENU) != 0;
    const bool boxes = (style & (win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX)) != 0;
    if (GDI_bAspect3D()) {
        // With a 4-pixel frame, a width of 300 and SM_CXSIZE 18, b is 16. A system menu with boxes
        // takes 2 + 4 + 48 from the right edge, 296 to 242. Either box alone reserves the room of
        // all three buttons.
        const int b = win::GetSystemMetrics(win::SM_CXSIZE) - 2;
        if (menu || boxes) area->right -= 2;
        if (boxes)
            area->right -= 4 + 3 * b;
        else if (menu)
            area->right -= 2 + b;
    } else {
        int b = win::GetSystemMetrics(win::SM_CXSIZE) + 1;
        if (menu) area->left += b;
        // Comes after the left edge has moved, so the narrower width applies only to the boxes on
        // the right.
        if (GDI_bGrandesPolices()) b -= 2;
        if (style & win::WS_MAXIMIZEBOX) area->right -= b;
        if (style & win::WS_MINIMIZEBOX) area->right -= b;
    }
    if (menu && boxes) area->left += win::GetSystemMetrics(win::SM_CXSIZE);
    return area->left < area->right && area->top < area->bottom ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bDessineTitre(FENCONTEXTE* w, win::HDC dc) {
    // In editor mode nothing is drawn, even when a caption is set.
    if (!w || !w->caption.on || FEN_bModeEditeur(w)) return win::FALSE;
    win::RECT area{};
    if (!FEN_bRectangleTitre(w->handle, &area)) return win::FALSE;
    w->caption.drawing.dc = dc;
    w->caption.drawing.rect = area;
    char text[kTailleTitreFenetre + 1];
    // Drawing also works on a copy, because the stored text must serve again at the next paint.
    std::memcpy(text, w->caption.text, sizeof text);
    GST_nInterprete(w, &w->caption.drawing, text, kGstDessine);
    w->caption.drawing.dc = 0;
    return win::TRUE;
}

} // namespace qx
