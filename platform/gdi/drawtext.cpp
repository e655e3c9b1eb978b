// DrawTextA: lines, word breaks, alignment, "&" prefixes, end ellipsis,
// expanded tabs and the calculated rectangle.
#include "gdi/recorder.h"
#include "gdi/text_layout.h"
#include "win/gdi_dc.h"
#include "win/gdi_text.h"
#include "win/last_error.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win {
namespace gdi {
namespace {

// Lays out a string in a rectangle, then either draws it or only measures it. The text is split
// into paragraphs, stripped of prefixes, wrapped and shortened; the lines passed along carry the
// index of their underlined character, which has to be shifted or dropped whenever text moves.
// Widths come from one Layout object, so measuring and drawing agree. The work is done in surface
// coordinates, and results go back to the caller in logical units.
struct Line {
    std::string text;
    int underline = -1; // index of the prefixed character
};

// Removes the "&" prefixes of one line: "&&" is a plain "&".
Line strip_prefix(const std::string& s, UINT fmt) {
    // "Save && E&xit" becomes "Save & Exit" with underline 8. Of several prefixed characters the
    // last one wins. A lone "&" at the very end is dropped, so an index that is set has a
    // character behind it.
    Line l;
    if (fmt & DT_NOPREFIX) {
        l.text = s;
        return l;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&')
                l.underline = int(l.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        l.text += s[i];
    }
    return l;
}

class Layout {
public:
    Layout(Dc& dc, FontFace& f, UINT fmt, int tab_chars) : dc_(dc), f_(f), fmt_(fmt) {
        // At least 1, because advances() takes a remainder by it.
        tab_ = std::max(1, tab_chars) * std::max<int>(1, int(f.tm.tmAveCharWidth));
    }
    // Advances of each character of a line, in pixels.
    std::vector<int> advances(const std::string& s) const {
        std::vector<int> a;
        // A tab reaches the next multiple of tab_ from the line's start: with tab_ 56 and x 60 it
        // is 56 - 4 = 52 wide and ends at 112.
        int x = 0, extra = extra_px(dc_);
        for (char c : s) {
            int w;
            if (c == '\t' && (fmt_ & DT_EXPANDTABS))
                w = tab_ - x % tab_;
            else
                w = f_.advance(static_cast<unsigned char>(c)) + extra;
            a.push_back(w);
            x += w;
        }
        return a;
    }
    int width(const std::string& s) const {
        int w = 0;
        for (int a : advances(s))
            w += a;
        return w;
    }

private:
    Dc& dc_;
    FontFace& f_;
    UINT fmt_;
    int tab_;
};

// Breaks one paragraph into lines no wider than `limit` at spaces; a word
// longer than the limit stays whole on its own line.
void wrap(const Layout& lay, const Line& para, int limit, std::vector<Line>& out) {
    // Each pass emits one line and moves start behind it. With equal advances and room for seven
    // characters, "one two three" gives "one two" and "three".
    const std::string& s = para.text;
    std::size_t start = 0;
    while (true) {
        if (lay.width(s.substr(start)) <= limit) {
            Line l{s.substr(start), para.underline >= int(start) ? para.underline - int(start) : -1};
            out.push_back(l);
            return;
        }
        // The last space at which the line still fits.
        std::size_t cut = std::string::npos;
        for (std::size_t i = start; i < s.size(); ++i)
            if (s[i] == ' ' && lay.width(s.substr(start, i - start)) <= limit)
                cut = i;
        // Either no space fits, or the last that does is at start and would give an empty line.
        // Searching from start + 1 keeps cut above start, so the loop advances.
        if (cut == std::string::npos || cut == start) {
            cut = s.find(' ', start + 1);
            if (cut == std::string::npos) {
                out.push_back(Line{s.substr(start),
                                   para.underline >= int(start) ? para.underline - int(start) : -1});
                return;
            }
        }
        int ul = para.underline >= int(start) && para.underline < int(cut) ? para.underline - int(start) : -1;
        out.push_back(Line{s.substr(start, cut - start), ul});
        start = cut;
        // Spaces at the break belong to neither line, and a paragraph ending in them gets no empty
        // line.
        while (start < s.size() && s[start] == ' ')
            ++start;
        if (start >= s.size())
            return;
    }
}

// Cuts a line to fit `limit` with "..." at its end.
void end_ellipsis(const Layout& lay, Line& l, int limit) {
    if (lay.width(l.text) <= limit)
        return;
    std::string t = l.text;
    // The dots stay even when all the text has gone, so the result can still be wider than the
    // limit.
    while (!t.empty() && lay.width(t + "...") > limit)
        t.pop_back();
    l.text = t + "...";
    if (l.underline >= int(t.size()))
        l.underline = -1;
}

} // namespace
} // namespace gdi

using namespace gdi;

int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* lrect, UINT fmt) {
    DrawScope scope(hdc);
    if (!scope || !lrect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Dc& dc = *scope.dc();
    FontFace* f = face_of(dc);
    if (!f)
        return 0;
    std::string s = count < 0 ? std::string(text) : std::string(text, std::size_t(count));
    note_text_call(TextCall::DrawText, dc, s.data(), int(s.size()), POINT{0, 0}, lrect, fmt);
    RECT box = dc.rect_to_surface(lrect->left, lrect->top, lrect->right, lrect->bottom);
    POINT tl = dc.to_surface(POINT{lrect->left, lrect->top});
    int tab_chars = 8;
    if (fmt & DT_TABSTOP) {
        // The tab size sits in bits 8 to 15, which also hold flags such as DT_CALCRECT. With 0x480
        // the tab is 4 characters, and without the clearing 0x400 would turn the call into a
        // measurement.
        tab_chars = int((fmt >> 8) & 0xFF);
        fmt &= ~UINT(0xFF00);
        fmt |= DT_TABSTOP;
    }
    Layout lay(dc, *f, fmt, tab_chars);
    int limit = box.right - box.left;

    // Paragraphs, then lines.
    std::vector<Line> lines;
    std::vector<std::string> paras;
    if (fmt & DT_SINGLELINE) {
        std::string one;
        for (char c : s)
            if (c != '\r' && c != '\n')
                one += c;
        paras.push_back(one);
    } else {
        std::string cur;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // "\r\n" counts as one break. A break at the end leaves an empty last paragraph, which
            // adds a line to the height.
            if (s[i] == '\r' || s[i] == '\n') {
                paras.push_back(cur);
                cur.clear();
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
            } else {
                cur += s[i];
            }
        }
        paras.push_back(cur);
    }
    for (const std::string& p : paras) {
        // Prefixes go before wrapping, so that widths are measured on the text as drawn.
        Line l = strip_prefix(p, fmt);
        if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE))
            wrap(lay, l, limit, lines);
        else
            lines.push_back(l);
    }
    if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines)
            end_ellipsis(lay, l, limit);

    int line_h = int(f->tm.tmHeight) + ((fmt & DT_EXTERNALLEADING) ? int(f->tm.tmExternalLeading) : 0);
    int total = line_h * int(lines.size());
    int widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, lay.width(l.text));

    // Measuring returns before anything is drawn. Wrapping has already used the incoming width as
    // its limit.
    if (fmt & DT_CALCRECT) {
        // The rectangle grows or shrinks to the text from its top-left corner.
        POINT br = dc.to_logical(POINT{tl.x - dc.origin.x + widest, tl.y - dc.origin.y + total});
        lrect->right = br.x;
        lrect->bottom = br.y;
        return to_logical_y(dc, total);
    }

    int y = box.top;
    if (fmt & DT_SINGLELINE) {
        // With a box from 10 to 40 and a total of 16, y is 10 + 14 / 2 = 17.
        if (fmt & DT_VCENTER)
            y = box.top + (box.bottom - box.top - total) / 2;
        else if (fmt & DT_BOTTOM)
            y = box.bottom - total;
    }
    const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : &box;
    std::uint32_t color = dc_pixel(dc, dc.st.text);
    for (const Line& l : lines) {
        std::vector<int> adv = lay.advances(l.text);
        int w = 0;
        for (int a : adv)
            w += a;
        int x = box.left;
        if (fmt & DT_CENTER)
            x = box.left + (limit - w) / 2;
        else if (fmt & DT_RIGHT)
            x = box.right - w;
        // DT_PREFIXONLY leaves out text and background, but the underline below is still drawn.
        if (!(fmt & DT_PREFIXONLY)) {
            if (dc.st.bkmode == OPAQUE && w > 0)
                fill_box(dc, RECT{x, y, x + w, y + int(f->tm.tmHeight)}, clip);
            draw_run(dc, *f, x, y + f->tm.tmAscent, l.text.data(), int(l.text.size()), adv.data(),
                     clip);
        }
        if (l.underline >= 0 && !(fmt & DT_HIDEPREFIX)) {
            int ux = x;
            for (int i = 0; i < l.underline; ++i)
                ux += adv[std::size_t(i)];
            // The extra spacing after the character is not underlined.
            int uw = adv[std::size_t(l.underline)] - extra_px(dc);
            int uy = y + f->tm.tmAscent + f->underline_pos;
            ink_span(SpanTarget(dc), uy, ux, ux + uw, color, clip);
        }
        y += line_h;
    }
    // Counts from the top of the box, so a vertical alignment offset is included.
    return to_logical_y(dc, y - box.top);
}

} // namespace win
