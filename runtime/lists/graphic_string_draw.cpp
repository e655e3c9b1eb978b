// Putting graphic strings on the screen: text runs, frame placement, figures,
// images, the extent reached, and the image-file cache of a drawing context.

#include "lists/graphic_string_state.h"

#include "drawing/gdi_utils.h"
#include "drawing/images.h"
#include "drawing/pending.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "win/gdi.h"
#include "win/memory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr std::uint32_t kMsgDessinImage = 123, kMsgImageAbsente = 128, kMsgComposante = 136;

// An empty run (n of 0) counts as blank too. The focus rectangle is therefore not tied to a run of
// spaces and tabs, but to the first run that shows something.
bool blank_only(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != ' ' && text[i] != '\t') return false;
    return true;
}

// A box wholly outside the limit becomes empty instead of inverted: left 10, right 20 against a
// limit of 30 to 50 gives left 30, right 20, and right is then raised to 30.
win::RECT clip_to(win::RECT box, const win::RECT& limit) {
    box.left = std::max(box.left, limit.left);
    box.top = std::max(box.top, limit.top);
    box.right = std::min(box.right, limit.right);
    box.bottom = std::min(box.bottom, limit.bottom);
    if (box.right < box.left) box.right = box.left;
    if (box.bottom < box.top) box.bottom = box.top;
    return box;
}

// `out` needs 261 bytes: at most 260 characters are copied, then the terminator. Loading, drawing
// and releasing all pass their names through here, so the same name gives the same cache key. The
// cast to unsigned char keeps accented characters from reaching toupper as negative values.
void upper_name(const char* name, char* out) {
    std::size_t n = 0;
    for (; name[n] && n < 260; ++n) out[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n])));
    out[n] = 0;
}

// The image not found among the cached files. Its resource text is of the
// fatal kind, but a missing or unreadable image must not end the application:
// it is recorded as an ordinary error.
void report_absent() {
    MSG_nSetDernier(MSG_pszFormate(EXE_pGetBibContexte(), kMsgImageAbsente) + 0, kMsgImageAbsente);
}

} // namespace

bool GST_bModeDessin(std::uint16_t mode) {
    return mode == kGstDessine || mode == kGstDessineSel || mode == kGstDessineSelSans;
}

// Characters past kGstLongueurMax are dropped silently, which leaves room for the terminator in
// the buffer. An ESC is dropped at the start of the output or right after another ESC, so a run
// never begins with one or holds two in a row.
void GST_vAjouteSortie(GSTETAT& s, char c) {
    if (s.out_len >= kGstLongueurMax) return;
    if (c == kGstEsc && (s.out_len == 0 || s.out[s.out_len - 1] == kGstEsc)) return;
    s.out[s.out_len++] = c;
    s.out[s.out_len] = 0;
}

// Moves the cursor right by `width` and widens the extent to take in both its old and new
// positions; y stays where it is. From x 10, y 5, a piece of 40 by 16 leaves x at 50 and raises
// max_x to at least 50 and max_y to at least 21.
void GST_vEtendZone(GSTETAT& s, int width, int height) {
    const int x0 = s.x;
    s.x = static_cast<std::int16_t>(std::clamp(s.x + width, -32768, 32767));
    s.min_x = std::min({s.min_x, x0, int(s.x)});
    s.max_x = std::max({s.max_x, x0, int(s.x)});
    s.min_y = std::min(s.min_y, int(s.y));
    s.max_y = std::max(s.max_y, s.y + height);
}

// Sets the cursor for a text of tw by th in the frame. With a frame from 10 to 110 and tw 40, 'C'
// starts at 40, 'D' at 70, any other letter at 10. A frame without width or height changes
// nothing.
void GST_vAligneCadre(GSTETAT& s, int tw, int th) {
    const int w = s.frame.right - s.frame.left, h = s.frame.bottom - s.frame.top;
    if (w <= 0 || h <= 0) return;
    int x = s.frame.left;
    if (s.halign == 'C') x += (w - tw) / 2;
    else if (s.halign == 'D') x += w - tw;
    int y;
    if (s.valign == 'B') {
        y = s.frame.top + h - th;
        // The baseline is absolute and marks the bottom, top or middle of the frame, not the top
        // of the text; GST_vDessineTexte subtracts the line height, or half of it, from this
        // value. s.y, in contrast, is made relative to the rectangle below.
        s.baseline = s.frame.top + h;
    } else if (s.valign == 'H') {
        y = s.frame.top;
        s.baseline = s.frame.top;
    } else {
        y = s.frame.top + (h - th) / 2;
        s.baseline = s.frame.top + h / 2;
    }
    s.x = static_cast<std::int16_t>(std::clamp(x, -32768, 32767));
    s.y = static_cast<std::int16_t>(std::clamp(y - int(s.context->rect.top), -32768, 32767));
}

// Flushes the collected output as one run: measures it, draws it in the drawing modes, then
// empties the buffer and advances the cursor. The text colour, background and position are those
// in the state at this moment, so a change to them affects text still waiting in the buffer.
void GST_vDessineTexte(GSTETAT& s) {
    if (s.out_len == 0) return;
    const std::uint16_t mode = s.mode;
    GSTCONTEXTE* c = s.context;
    std::uint16_t w = 0, h = 0;
    if (mode != kGstValeur && mode != kGstTexte) GDI_TailleTexte(c->dc, s.out, s.out_len, &w, &h);
    if (GST_bModeDessin(mode)) {
        ++s.runs;
        const win::COLORREF old_text = win::SetTextColor(c->dc, s.text);
        const win::COLORREF old_back = win::GetBkColor(c->dc);
        const int old_mode = win::GetBkMode(c->dc);
        win::UINT options = win::ETO_CLIPPED;
        if (s.back == kGstTransparent) {
            win::SetBkMode(c->dc, win::TRANSPARENT);
        } else {
            win::SetBkMode(c->dc, win::OPAQUE);
            win::SetBkColor(c->dc, s.back);
            options |= win::ETO_OPAQUE;
        }
        int y;
        win::RECT box;
        // Outside a frame the box covers just the run, at the cursor. Inside one, y comes from the
        // baseline: for 'B' with a baseline of 100 and lines of 16, the text starts at 84.
        if (s.baseline < 0) {
            y = c->rect.top + s.y;
            box = {s.x, y, s.x + w, y + s.line_height};
        } else {
            box = s.frame;
            y = s.baseline;
            if (s.valign == 'B') y -= s.line_height;
            else if (s.valign == 'V') y -= s.line_height / 2;
            // The runs of a frame share its background without gaps or overlap: the first fills
            // from the frame's left edge, the last up to its right edge, those between only their
            // own width. In a frame from 0 to 100, three runs of 30 starting at x 5 fill 0-35,
            // 35-65 and 65-100. A single run fills the whole frame.
            if (s.runs == 1 && s.runs_measured > 1) box.right = s.x + w;
            if (s.runs > 1) {
                box.left = s.x;
                if (s.runs < s.runs_measured) box.right = s.x + w;
            }
        }
        box.left += c->shift;
        box.right += c->shift;
        box = clip_to(box, c->rect);
        win::ExtTextOutA(c->dc, s.x + c->shift, y, options, &box, s.out, win::UINT(s.out_len), nullptr);
        // The mnemonic is a position within this run. The width of the characters before it gives
        // the start of the underline, which is drawn in the text colour.
        if (s.mnemonic >= 0 && s.mnemonic < s.out_len) {
            std::uint16_t before = 0, cw = 0, ch = 0, dummy = 0;
            if (s.mnemonic > 0) GDI_TailleTexte(c->dc, s.out, s.mnemonic, &before, &dummy);
            GDI_TailleTexte(c->dc, s.out + s.mnemonic, 1, &cw, &ch);
            win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, s.text);
            win::HGDIOBJ old = win::SelectObject(c->dc, pen);
            const int ux = s.x + c->shift + before, uy = y + ch - 1;
            win::MoveToEx(c->dc, ux, uy, nullptr);
            win::LineTo(c->dc, ux + cw - 1, uy);
            win::SelectObject(c->dc, old);
            win::DeleteObject(pen);
        }
        if (mode == kGstDessineSel && !s.focus_recorded && !blank_only(s.out, s.out_len)) {
            // Only recorded here, not drawn. The margin is 3 pixels on each side: a run at x 20
            // and 40 wide gives 17 to 63.
            const int fx = s.x + c->shift - 3;
            s.focus = {fx, y, fx + w + 6, y + h + 2};
            s.focus_recorded = true;
        }
        win::SetTextColor(c->dc, old_text);
        win::SetBkColor(c->dc, old_back);
        win::SetBkMode(c->dc, old_mode);
    } else if (mode == kGstAnalyse) {
        // Measuring counts runs just as drawing does, since the box choice above compares the two
        // counts.
        ++s.runs;
    }
    s.mnemonic = -1;
    s.out_len = 0;
    s.out[0] = 0;
    // This must come after the drawing, which takes s.x as the start of the run. In the two
    // extraction modes the width is 0, so x does not move.
    GST_vEtendZone(s, w, s.line_height);
}

// The new pen stays selected and the one it replaces is not deleted here; the caller must restore
// its own pen and delete this one. The same holds for GST_vChoisitBrosse.
void GST_vChoisitPlume(win::HDC dc, win::COLORREF colour) {
    win::HGDIOBJ pen;
    if (colour == kGstTransparent) pen = win::GetStockObject(win::NULL_PEN);
    else if (colour == kGstSysteme) pen = win::CreatePen(win::PS_SOLID, 1, win::GetSysColor(win::COLOR_WINDOWTEXT));
    else pen = win::CreatePen(win::PS_SOLID, 1, colour);
    win::SelectObject(dc, pen);
}

void GST_vChoisitBrosse(win::HDC dc, win::COLORREF colour) {
    win::HGDIOBJ brush;
    if (colour == kGstTransparent) brush = win::GetStockObject(win::NULL_BRUSH);
    else if (colour == kGstSysteme) brush = win::CreateSolidBrush(win::GetSysColor(win::COLOR_BTNFACE));
    else brush = win::CreateSolidBrush(colour);
    win::SelectObject(dc, brush);
}

// Coordinates count from the rectangle's left and top. The extent grows in every mode, drawn or
// not. With depth0 the cursor goes one pixel past x2: a rectangle at left 100 and x2 50 give x
// 151.
void GST_vDessineFigure(GSTETAT& s, char letter, int x1, int y1, int x2, int y2, bool depth0) {
    GSTCONTEXTE* c = s.context;
    if (GST_bModeDessin(s.mode)) {
        const int left = c->rect.left + c->shift, top = c->rect.top;
        // Selecting stock objects first hands back the caller's pen and brush, kept for the end.
        // The two calls that follow then replace only stock objects, so nothing created is lost.
        win::HGDIOBJ old_pen = win::SelectObject(c->dc, win::GetStockObject(win::NULL_PEN));
        win::HGDIOBJ old_brush = win::SelectObject(c->dc, win::GetStockObject(win::NULL_BRUSH));
        GST_vChoisitPlume(c->dc, s.text);
        GST_vChoisitBrosse(c->dc, s.back);
        if (letter == 'D') {
            win::MoveToEx(c->dc, left + x1, top + y1, nullptr);
            win::LineTo(c->dc, left + x2, top + y2);
        } else if (letter == 'E') {
            win::Ellipse(c->dc, left + x1, top + y1, left + x2, top + y2);
        } else {
            win::Rectangle(c->dc, left + x1, top + y1, left + x2, top + y2);
        }
        // The stock objects are never deleted (DeleteObject ignores them).
        win::DeleteObject(win::SelectObject(c->dc, old_pen));
        win::DeleteObject(win::SelectObject(c->dc, old_brush));
    }
    s.max_x = std::max({s.max_x, int(c->rect.left) + x1, int(c->rect.left) + x2});
    s.max_y = std::max({s.max_y, y1, y2});
    if (depth0) s.x = static_cast<std::int16_t>(std::clamp(int(c->rect.left) + x2 + 1, -32768, 32767));
}

// `index` counts components from 0. Any failure is reported here and leaves the cursor and extent
// unchanged.
win::BOOL GST_bDessineImage(IMAGEDESC* image, GSTETAT& s, int index, win::BOOL transparent) {
    int count = 0, w = 0, h = 0;
    if (!IMAGE_bComposantes(image, &count, &w, &h)) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgDessinImage, "");
        return win::FALSE;
    }
    if (index < 0 || index >= count) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgComposante, count);
        return win::FALSE;
    }
    IMAGE_vSetIndice(image, transparent ? 0x00FF00FF : kGstTransparent, index);
    GSTCONTEXTE* c = s.context;
    if (GST_bModeDessin(s.mode)) {
        const win::RECT want{s.x + c->shift, c->rect.top + s.y, s.x + c->shift + w, c->rect.top + s.y + h};
        // `want` is the full place of the image, `dest` its visible part. The differences passed
        // below tell how much was cut at the left and top: wanted at 4 with the rectangle starting
        // at 10 gives 6.
        const win::RECT dest = clip_to(want, c->rect);
        COULEURCHAMP back{};
        // The special colour values lie above the 24-bit range and are not converted; `back` then
        // stays zeroed.
        if (s.back != kGstTransparent && s.back < 0x01000000) back = COULEUR_Rgb(s.back);
        if (!IMAGE_bAffiche(c->dc, 0, image, &dest, &dest, &back, dest.left - want.left, dest.top - want.top)) {
            MSG_bErreur(EXE_pGetBibContexte(), kMsgDessinImage, "");
            return win::FALSE;
        }
    }
    GST_vEtendZone(s, w, h);
    return win::TRUE;
}

// ---- Image-file cache ------------------------------------------------------------

IMAGEDESC* GST_pChercheFichierImage(GSTCONTEXTE* c, const char* name, int* place) {
    // A binary search by strcmp, so `name` must already be upper-cased. When it is absent, `place`
    // gets the index that keeps the order: looking for B among A and C gives 1.
    int lo = 0, hi = c->cache ? c->cache_count : 0;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int cmp = std::strcmp(c->cache[mid].name, name);
        if (cmp == 0) {
            if (place) *place = mid;
            return c->cache[mid].image;
        }
        if (cmp < 0) lo = mid + 1;
        else hi = mid;
    }
    if (place) *place = lo;
    return nullptr;
}

// A name already cached only gains a reference; otherwise the file is loaded and a new entry
// starts with one. On failure the existing entries stay as they were.
win::BOOL GST_bChargeFichierImage(GSTCONTEXTE* c, const char* name) {
    char upper[261];
    upper_name(name, upper);
    int place = 0;
    if (GST_pChercheFichierImage(c, upper, &place)) {
        ++c->cache[place].references;
        return win::TRUE;
    }
    auto* image = static_cast<IMAGEDESC*>(std::calloc(1, sizeof(IMAGEDESC)));
    if (!image) return win::FALSE;
    if (!IMAGE_bChargeFichier(image, upper)) {
        std::free(image);
        return win::FALSE;
    }
    if (c->cache_count >= c->cache_capacity) {
        const int capacity = c->cache_capacity + 2;
        auto* grown = static_cast<GSTFICHIERIMAGE*>(std::realloc(c->cache, sizeof(GSTFICHIERIMAGE) * capacity));
        if (!grown) {
            IMAGE_vLibere(image);
            std::free(image);
            return win::FALSE;
        }
        // Growing and shifting the array moves the entries, so pointers to entries do not survive
        // a load. The images are allocated separately and keep their addresses.
        c->cache = grown;
        c->cache_capacity = static_cast<std::int16_t>(capacity);
    }
    std::memmove(c->cache + place + 1, c->cache + place, sizeof(GSTFICHIERIMAGE) * (c->cache_count - place));
    GSTFICHIERIMAGE& e = c->cache[place];
    e.references = 1;
    std::memcpy(e.name, upper, sizeof e.name);
    e.image = image;
    ++c->cache_count;
    return win::TRUE;
}

// Never loads a file: the name must have been cached by an earlier GST_bChargeFichierImage, or the
// absence is recorded and FALSE returned. Component 0 is the one drawn.
win::BOOL GST_bDessineFichierImage(GSTCONTEXTE* c, GSTETAT& s, const char* name) {
    char upper[261];
    upper_name(name, upper);
    IMAGEDESC* image = GST_pChercheFichierImage(c, upper, nullptr);
    if (!image) {
        report_absent();
        return win::FALSE;
    }
    return GST_bDessineImage(image, s, 0, (c->flags & kGstTransparenceMagenta) ? win::TRUE : win::FALSE);
}

win::BOOL GST_bLibereFichierImage(GSTCONTEXTE* c, const char* name) {
    char upper[261];
    upper_name(name, upper);
    int place = 0;
    if (!GST_pChercheFichierImage(c, upper, &place)) {
        report_absent();
        return win::FALSE;
    }
    GSTFICHIERIMAGE& e = c->cache[place];
    if (--e.references == 0) {
        // The image must be freed before the entries close up, because `e` refers to the slot and
        // would then name the next entry.
        IMAGE_vLibere(e.image);
        std::free(e.image);
        std::memmove(c->cache + place, c->cache + place + 1, sizeof(GSTFICHIERIMAGE) * (c->cache_count - place - 1));
        --c->cache_count;
    }
    return win::TRUE;
}

// Reference counts are ignored here: each image is freed whatever its count. The fields are reset,
// so a second call does nothing and the context can cache images again.
void GST_vLibereCache(GSTCONTEXTE* c) {
    for (int i = 0; c->cache && i < c->cache_count; ++i) {
        IMAGE_vLibere(c->cache[i].image);
        std::free(c->cache[i].image);
    }
    std::free(c->cache);
    c->cache = nullptr;
    c->cache_count = c->cache_capacity = 0;
}

} // namespace qx
