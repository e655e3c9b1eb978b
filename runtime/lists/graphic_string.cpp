// The graphic-string interpreter: one pass over the text, commands introduced
// by ESC, in the seven modes of GST_nInterprete.
//
// Where the format leaves a corner open, this interpreter:
// - takes "B" n "[" i "]" as component i counted from 1 ("[]" is 1, "[0]" is
//   out of range); a missing "[" is message 137, anything but digits and
//   blanks before "]" is 135;
// - ends an image file name at "[" (end of text first: 137);
// - loads images (window slots and files) only in the drawing and measuring
//   modes; extraction and release never open files, and a frame's text is
//   measured outside mode 2 without taking image references;
// - removes "&" marks and character 31 from extracted text, as from drawn text;
// - treats D (default) as the context's default colour;
// - drops a cursor number that runs to the end of the text;
// - reads frame offsets as plain digits, a given left offset applying from
//   the left edge.

#include "lists/graphic_string.h"
#include "lists/graphic_string_state.h"

#include "drawing/gdi_utils.h"
#include "drawing/pending.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "win/gdi.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

enum : std::uint32_t {
    kMsgCurseur = 114, kMsgCadreImbrique = 115, kMsgCadreSyntaxe = 116, kMsgChargeImage = 117,
    kMsgColonnesNul = 118, kMsgInconnue = 119, kMsgFond = 120, kMsgForme = 121,
    kMsgBitmapGlobale = 122, kMsgCrochetFermant = 124, kMsgFigurePeu = 125,
    kMsgFigureSyntaxe = 126, kMsgFigureParenthese = 127, kMsgIncomplete = 129,
    kMsgIndiceBitmap = 130, kMsgLignesNul = 131, kMsgTropLongue = 132, kMsgFigureTrop = 133,
    kMsgChiffre = 134, kMsgNumCrochet = 135, kMsgCrochetOuvrant = 137,
};

// The interpreter signals an ended interpretation from inside a command.
constexpr std::int32_t kFin = 0x7FFFFFFF;

// The extra byte holds the terminating 0 of a full buffer.
char g_out[kGstLongueurMax + 1];
// The one state of the interpreter: the passes of a frame work on it in place, and a call at depth
// 0 resets position, colours, marks and output.
GSTETAT g_state{};

// One pass over a stretch of text. The command methods move the read position past what they
// consume and answer 0 to go on; another answer ends the pass: -1 for a failure, -2 and -3 for the
// ESC ESC commands B and X, kFin for a quiet end. State and output are shared with the passes of a
// frame, while separator belongs to the single pass.
struct Call {
    GSTETAT& s;
    const char* whole; // the text of the outermost call, for message 119
    // In extraction, makes text_char put one ESC before the next character, so that texts parted
    // by a picture or a cursor move stay apart.
    bool separator = false;

    // Answers -1 so that a command can report and fail in one return.
    std::int32_t error(std::uint32_t id) {
        MSG_bErreur(EXE_pGetBibContexte(), id);
        return -1;
    }
    template <typename A> std::int32_t error(std::uint32_t id, A arg) {
        MSG_bErreur(EXE_pGetBibContexte(), id, arg);
        return -1;
    }

    bool extracting() const { return s.mode == kGstValeur || s.mode == kGstTexte; }
    // A frame is measured before it is drawn; measure_only keeps that first pass from loading what
    // the drawing pass loads.
    bool loads() const { return (GST_bModeDessin(s.mode) || s.mode == kGstAnalyse) && !s.measure_only; }

    void text_char(char c) {
        if (extracting()) {
            // State 2 is the stretch between a closing and an opening V, which extraction leaves
            // out.
            if (s.value_state == 2) return;
            if (separator) GST_vAjouteSortie(s, kGstEsc);
            separator = false;
        }
        // Characters beyond the limit are dropped without a message.
        if (s.out_len < kGstLongueurMax) {
            s.out[s.out_len++] = c;
            s.out[s.out_len] = 0;
        }
    }

    // Ends a run of text. Extraction keeps gathering in the buffer, release only empties it, and
    // the other modes pass the run to GST_vDessineTexte.
    void flush() {
        if (extracting()) return;
        if (s.mode == kGstLibere) {
            s.out_len = 0;
            s.mnemonic = -1;
            return;
        }
        GST_vDessineTexte(s);
    }

    static void skip_blanks(const char*& p, const char* end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
    }
    // An image file name without its surrounding blanks, at most 260 characters.
    static std::size_t copy_name(const char* name, const char* name_end, char* out) {
        while (name < name_end && *name == ' ') ++name;
        while (name_end > name && name_end[-1] == ' ') --name_end;
        // The callers' buffers have 261 bytes, which leaves room for the 0.
        const std::size_t len = std::min<std::size_t>(name_end - name, 260);
        std::memcpy(out, name, len);
        out[len] = 0;
        return len;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    // Decimal digits capped at 32767; false when there were none.
    static bool number(const char*& p, const char* end, int* out) {
        // Neither p nor out has changed here, so a caller can preset a default and ignore the
        // answer.
        if (p >= end || !digit(*p)) return false;
        // With the cap applied at each digit the largest step is 32767 * 10 + 9 = 327679, so a
        // long row of digits cannot overflow.
        int n = 0;
        while (p < end && digit(*p)) n = std::min(n * 10 + (*p++ - '0'), 32767);
        *out = n;
        return true;
    }

    // Replaces the two symbolic colours: kGstDefaut by the context's colour, kGstSysteme by a
    // system colour that depends on whether the mode draws a selected item. Other values pass
    // unchanged.
    win::COLORREF resolve(win::COLORREF c, bool background) const {
        if (c == kGstDefaut) return background ? s.context->back_colour : s.context->text_colour;
        if (c != kGstSysteme) return c;
        const bool selected = s.mode == kGstDessineSel || s.mode == kGstDessineSelSans;
        if (background) return win::GetSysColor(selected ? win::COLOR_HIGHLIGHT : win::COLOR_BTNFACE);
        return win::GetSysColor(selected ? win::COLOR_HIGHLIGHTTEXT : win::COLOR_WINDOWTEXT);
    }

    std::int32_t run(const char* p, const char* end);
    std::int32_t command(const char*& p, const char* end);
    std::int32_t escape_escape(const char*& p, const char* end);
    std::int32_t image(const char*& p, const char* end);
    std::int32_t image_file(const char*& p, const char* end);
    std::int32_t frame(const char*& p, const char* end);
    std::int32_t figure(char letter, const char*& p, const char* end);
    std::int32_t cursor(char axis, const char*& p, const char* end);
};

std::int32_t Call::run(const char* p, const char* end) {
    while (p < end) {
        const char c = *p;
        // The character after a quote is plain text, even an ESC or an "&"; a quote that ends the
        // text is dropped.
        if (c == kGstQuote) {
            if (++p < end) text_char(*p++);
            continue;
        }
        // An "&" at the very end or right before an ESC marks nothing and is written as text.
        if (c == '&' && p + 1 < end && p[1] != kGstEsc) {
            if (p[1] == '&') {
                text_char('&');
                p += 2;
            } else {
                // Only the place in the gathered text is kept: from an empty buffer, "a&bc"
                // gathers "abc" with mnemonic 1. A later mark replaces it.
                s.mnemonic = s.out_len;
                ++p;
            }
            continue;
        }
        if (c != kGstEsc) {
            text_char(c);
            ++p;
            continue;
        }
        ++p;
        const std::int32_t r = command(p, end);
        if (r != 0) return r;
    }
    return 0;
}

std::int32_t Call::command(const char*& p, const char* end) {
    if (p >= end) return error(kMsgIncomplete);
    const char k = *p++;
    // Text gathered so far must go out before a command changes colour or position, or it would be
    // drawn with the new ones. V and K change neither, so the run continues across them.
    if (k != 'V' && k != 'K') flush();
    switch (k) {
    case kGstEsc: return escape_escape(p, end);
    case 'B': return image(p, end);
    case 'C': return frame(p, end);
    case 'D': case 'E': case 'R': return figure(k, p, end);
    case 'F': case 'T': {
        win::COLORREF colour = 0;
        int read = 0;
        const int r = GST_nLitCouleur(p, &colour, &read);
        // GST_nLitCouleur stops at the terminating 0 and knows nothing of end. Inside a frame it
        // could read on into the outer text, which is refused here.
        if (p + read > end) return error(k == 'F' ? kMsgFond : kMsgForme);
        if (r == 0) return error(k == 'F' ? kMsgFond : kMsgForme);
        p += read;
        // Answer 2 is an omitted colour: the current one stays, and the comma itself is left in
        // the text.
        if (r == 1) {
            if (k == 'F') s.back = colour == kGstTransparent ? kGstTransparent : resolve(colour, true);
            else s.text = resolve(colour, false);
        }
        return 0;
    }
    case 'G':
        s.text = s.context->text_colour;
        s.back = s.context->back_colour;
        return 0;
    case 'X': case 'Y': return cursor(k, p, end);
    case 'M': {
        if (p >= end || !digit(*p)) return error(kMsgIncomplete);
        s.marks[*p++ - '0'] = {true, s.x, s.y};
        return 0;
    }
    case 'N': {
        char axis = 0;
        if (p < end && (*p == 'X' || *p == 'Y')) axis = *p++;
        if (p >= end || !digit(*p)) return error(kMsgIncomplete);
        const GSTMARQUE& m = s.marks[*p++ - '0'];
        // A mark that was not set leaves the position alone; with X or Y only that coordinate is
        // taken back.
        if (m.set) {
            if (axis != 'Y') s.x = m.x;
            if (axis != 'X') s.y = m.y;
        }
        separator = true;
        return 0;
    }
    // Skips everything up to and including the next ESC K, commands too; without a second one the
    // rest of the text is skipped.
    case 'K':
        while (p < end && !(p[0] == kGstEsc && p + 1 < end && p[1] == 'K')) ++p;
        if (p < end) p += 2;
        return 0;
    case 'V':
        if (extracting()) {
            // The first V discards what was extracted before it, and later ones switch taking off
            // and on. With ESC V at each bar, "a|b|c|d" yields "bd".
            if (s.value_state == 0) {
                s.out_len = 0;
                s.out[0] = 0;
                s.value_state = 1;
                separator = false;
            } else {
                s.value_state = s.value_state == 1 ? 2 : 1;
            }
        }
        return 0;
    case 'W':
        if (!extracting()) return 0;
        // p - 2 is the ESC of this command: the rest of the text is copied raw from there,
        // commands included, and kFin ends the pass.
        for (const char* q = p - 2; q < end && s.out_len < kGstLongueurMax; ++q) s.out[s.out_len++] = *q;
        s.out[s.out_len] = 0;
        p = end;
        return kFin;
    // These letters have a meaning only among the parameters of a frame.
    case 'H': case 'L': return 0;
    default: return error(kMsgInconnue, whole);
    }
}

std::int32_t Call::escape_escape(const char*& p, const char* end) {
    if (p >= end) return error(kMsgIncomplete);
    const char k = *p++;
    // The one character after T or F is consumed with it, so it does not appear as text.
    if (k == 'T' || k == 'F') {
        if (p < end) ++p;
        return 0;
    }
    if (k == 'X') {
        bool absolute = false;
        int sign = 0, n = 0;
        if (p < end && *p == 'A') absolute = (++p, true);
        if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '-' ? -1 : 1;
        if (p >= end) return error(kMsgIncomplete);
        if (!number(p, end, &n)) return error(kMsgChiffre);
        const int v = sign < 0 ? -n : n;
        // A signed number without A is added to the current shift, otherwise it replaces it: from
        // a shift of 10, "+5" gives 15, while "5" and "A+5" give 5.
        const int shift = (sign == 0 || absolute) ? v : s.context->shift + v;
        s.context->shift = static_cast<std::int16_t>(std::clamp(shift, -32768, 32767));
        // Ends the interpretation: text after the number is not read.
        return -3;
    }
    if (k != 'B') return 0;
    if (p >= end) return error(kMsgIncomplete);
    if (*p < '1' || *p > '9') return error(kMsgIndiceBitmap);
    const int slot = *p++ - '0';
    const char* name = p;
    while (p < end && *p != '[') ++p;
    if (p >= end) return error(kMsgCrochetOuvrant);
    char file[261];
    copy_name(name, p, file);
    int counts[2] = {0, 0};
    // Two bracketed counts follow the file name, as in "[2][4]"; blanks are allowed around the
    // brackets and the numbers.
    for (int i = 0; i < 2; ++i) {
        skip_blanks(p, end);
        if (p >= end) return error(kMsgIncomplete);
        if (*p != '[') return error(kMsgCrochetOuvrant);
        ++p;
        skip_blanks(p, end);
        if (p >= end) return error(kMsgIncomplete);
        if (!number(p, end, &counts[i])) return error(kMsgChiffre);
        skip_blanks(p, end);
        if (p >= end) return error(kMsgIncomplete);
        if (*p != ']') return error(kMsgNumCrochet);
        ++p;
    }
    if (counts[0] == 0) return error(kMsgLignesNul);
    if (counts[1] == 0) return error(kMsgColonnesNul);
    // The ",C" is only looked at, not consumed, since the command ends the interpretation anyway.
    const bool option = end - p >= 2 && p[0] == ',' && p[1] == 'C';
    // The text numbers slots from 1, the window from 0. In the modes that load nothing, the syntax
    // has still been checked in full.
    if (loads() && !IMAGE_nChargeImageFenetre(s.window, slot - 1, file, counts[0], counts[1],
                                              option ? win::TRUE : win::FALSE, -1))
        return error(kMsgChargeImage, static_cast<const char*>(file));
    return -2;
}

std::int32_t Call::image(const char*& p, const char* end) {
    if (p >= end) return error(kMsgIncomplete);
    if (*p == 'N') {
        ++p;
        return image_file(p, end);
    }
    if (*p < '1' || *p > '9') return error(kMsgInconnue, whole);
    const int slot = *p++ - '0';
    skip_blanks(p, end);
    if (p < end && *p == ',') ++p;
    skip_blanks(p, end);
    if (p >= end || *p != '[') return error(kMsgCrochetOuvrant);
    ++p;
    skip_blanks(p, end);
    int index = 1;
    // Without digits the preset 1 stays. The index is handed on less one, so "[1]" draws component
    // 0.
    number(p, end, &index);
    skip_blanks(p, end);
    if (p >= end || *p != ']') return error(kMsgNumCrochet);
    ++p;
    if (extracting()) {
        // The picture is kept as a reference: slot 2, component 3 is written as ESC and "2,3". One
        // digit, a comma and at most five digits fit the 16 bytes easily.
        if (s.value_state == 2) return 0;
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%d,%d", slot, index);
        GST_vAjouteSortie(s, kGstEsc);
        for (const char* q = numbers; *q; ++q) GST_vAjouteSortie(s, *q);
        separator = true;
        return 0;
    }
    // Release concerns image files only; pictures in window slots are left alone.
    if (s.mode == kGstLibere) return 0;
    IMAGEDESC* picture = IMAGE_pGetImageFenetre(s.window, slot - 1);
    if (!picture) return error(kMsgBitmapGlobale);
    const win::BOOL transparent = (s.context->flags & kGstTransparenceMagenta) ? win::TRUE : win::FALSE;
    return GST_bDessineImage(picture, s, index - 1, transparent) ? 0 : -1;
}

// Reads "name[]": the brackets end the name and must be empty but for blanks. The checks come
// before the mode is looked at, so a malformed reference fails in extraction and release as well.
std::int32_t Call::image_file(const char*& p, const char* end) {
    const char* name = p;
    while (p < end && *p != '[') ++p;
    if (p >= end) return error(kMsgCrochetOuvrant);
    const char* name_end = p;
    ++p;
    skip_blanks(p, end);
    if (p >= end || *p != ']') return error(kMsgCrochetFermant);
    ++p;
    char file[261];
    const std::size_t len = copy_name(name, name_end, file);
    if (extracting()) {
        if (s.value_state == 2) return 0;
        GST_vAjouteSortie(s, kGstEsc);
        for (const char* q = file; *q; ++q) GST_vAjouteSortie(s, *q);
        separator = true;
        return 0;
    }
    GSTCONTEXTE* c = s.context;
    if (s.mode == kGstLibere) return GST_bLibereFichierImage(c, file) ? 0 : -1;
    if (s.measure_only) {
        // Measuring a frame's text while drawing: the size of a cached image only.
        char upper[261];
        // The loop includes index len, so the terminating 0 is copied too.
        for (std::size_t i = 0; i <= len; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(file[i])));
        // An image that is not cached adds nothing to the measured size and is no failure.
        if (!GST_pChercheFichierImage(c, upper, nullptr)) return 0;
        return GST_bDessineFichierImage(c, s, file) ? 0 : -1;
    }
    if (s.mode == kGstAnalyse && !GST_bChargeFichierImage(c, file))
        return error(kMsgChargeImage, static_cast<const char*>(file));
    return GST_bDessineFichierImage(c, s, file) ? 0 : -1;
}

// A frame is alignment letters, "(", a stretch up to the first kGstRs that is skipped, the framed
// text up to the next one, then up to four parameters and ")". Drawing runs the framed text twice:
// once to learn its size, once at the aligned place.
std::int32_t Call::frame(const char*& p, const char* end) {
    GSTCONTEXTE* c = s.context;
    // Frames do not nest: depth is above 0 while a framed text is being run.
    if (c->depth > 0) return error(kMsgCadreImbrique);
    char halign = 0, valign = 0;
    // C, D and G align horizontally, B, H and V vertically; the last letter of each kind counts.
    for (; p < end && *p != '('; ++p) {
        if (*p == ' ') continue;
        if (*p == 'C' || *p == 'D' || *p == 'G') halign = *p;
        else if (*p == 'B' || *p == 'H' || *p == 'V') valign = *p;
        else return error(kMsgCadreSyntaxe);
    }
    // A frame cut off by the end of the text ends the pass without a message.
    if (p >= end) return kFin;
    ++p;
    while (p < end && *p != kGstRs) ++p;
    if (p >= end) return kFin;
    const char* inner = ++p;
    while (p < end && *p != kGstRs) ++p;
    if (p >= end) return kFin;
    const char* inner_end = p++;

    int offsets[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};
    int place = 0;
    const int width = c->rect.right - c->rect.left, height = c->rect.bottom - c->rect.top;
    for (;;) {
        skip_blanks(p, end);
        if (p >= end) return kFin; // unfinished parameters: the frame is dropped
        if (*p == ')') {
            ++p;
            break;
        }
        if (*p == ',') {
            // Commas move through left, top, right and bottom, and an empty place keeps its
            // default: "10,,200)" sets left and right only.
            if (++place >= 4) return error(kMsgCadreSyntaxe);
            ++p;
            continue;
        }
        int v = 0;
        if (number(p, end, &v)) {
            offsets[place] = v;
            given[place] = true;
            continue;
        }
        if (*p != kGstEsc || p + 1 >= end) return error(kMsgCadreSyntaxe);
        const char k = p[1];
        p += 2;
        if (k == 'H' || k == 'L') {
            // The letter alone chooses height or width, whatever the place it stands in.
            offsets[place] = k == 'H' ? height : width;
            given[place] = true;
            continue;
        }
        if (k != 'N') return error(kMsgCadreSyntaxe);
        // Without an explicit axis the place decides: left and right take the mark's x, top and
        // bottom its y.
        char axis = (place == 0 || place == 2) ? 'X' : 'Y';
        if (p < end && (*p == 'X' || *p == 'Y')) axis = *p++;
        if (p >= end) return kFin;
        if (!digit(*p)) return error(kMsgCadreSyntaxe);
        const GSTMARQUE& m = s.marks[*p++ - '0'];
        if (m.set) {
            // A mark's x already contains rect.left, which the box adds again below; its y counts
            // from 0 and is used as it is.
            offsets[place] = axis == 'X' ? m.x - c->rect.left : m.y;
            given[place] = true;
        }
    }

    win::RECT box;
    // With a horizontal letter the frame starts from the left edge; with neither letter nor left
    // offset it starts at the current x.
    if (halign) box.left = c->rect.left + offsets[0];
    else box.left = given[0] ? c->rect.left + offsets[0] : s.x;
    // Filled in only now, because the left edge above depends on whether a letter was given.
    if (!halign) halign = 'G';
    if (!valign) valign = 'V';
    box.top = c->rect.top + offsets[1];
    box.right = given[2] ? c->rect.left + offsets[2] : c->rect.right;
    box.bottom = given[3] ? c->rect.top + offsets[3] : c->rect.bottom;

    // Measure the framed text one level deeper (only drawing and measuring
    // need its size; extraction and release keep their output).
    int tw = 0, th = 0, runs = 0;
    std::int32_t r = 0;
    if (GST_bModeDessin(s.mode) || s.mode == kGstAnalyse) {
        // The trial pass moves position, extents and run count, so the state is put back before
        // the real pass.
        const GSTETAT saved = s;
        s.mode = kGstAnalyse;
        // When the caller is itself measuring, this is the only pass over the framed text, so
        // images may be loaded in it.
        s.measure_only = saved.mode != kGstAnalyse || saved.measure_only;
        s.x = static_cast<std::int16_t>(box.left);
        s.y = 0;
        s.runs = 0;
        // The extents start at the box's left edge and at 0, so that the differences taken below
        // are the text's own width and height.
        s.min_x = s.max_x = box.left;
        s.min_y = s.max_y = 0;
        s.baseline = -1;
        ++c->depth;
        Call nested{s, whole};
        r = nested.run(inner, inner_end);
        // The last run has no command after it that would flush it.
        if (r == 0) nested.flush();
        --c->depth;
        tw = s.max_x - box.left;
        th = s.max_y;
        runs = s.runs;
        s = saved;
    }
    // Only a failure ends the whole text; -2, -3 and kFin end no more than the framed part.
    if (r == -1) return -1;
    if (s.mode == kGstAnalyse) {
        // Even an empty frame counts for at least the height of a line.
        GST_vEtendZone(s, tw, std::max(th, s.line_height));
        return 0;
    }
    s.frame = box;
    s.halign = halign;
    s.valign = valign;
    s.runs_measured = runs;
    s.runs = 0;
    // The size from the first pass is needed here, before the second one draws.
    if (GST_bModeDessin(s.mode)) GST_vAligneCadre(s, tw, th);
    ++c->depth;
    Call drawn{s, whole};
    r = drawn.run(inner, inner_end);
    if (r == 0) drawn.flush();
    // Lowered before the failure test: a depth left above 0 would make later calls refuse frames
    // and skip the reset of the state.
    --c->depth;
    s.baseline = -1;
    if (r == -1) return -1;
    // One ESC closes the framed text in the output. Clearing separator keeps a pending one from
    // adding a second.
    if (extracting()) GST_vAjouteSortie(s, kGstEsc);
    separator = false;
    return 0;
}

// Reads "(n,n,n,n,colours)" and draws one figure. Its colours hold for this figure only; those of
// the text come back afterwards.
std::int32_t Call::figure(char letter, const char*& p, const char* end) {
    GSTCONTEXTE* c = s.context;
    skip_blanks(p, end);
    if (p >= end) return kFin;
    if (*p != '(') return error(kMsgFigureParenthese);
    ++p;
    // Omitted numbers take these defaults: 0, 0 and the full width and height of the rectangle.
    int v[4] = {0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top};
    win::COLORREF colours[2] = {0, 0};
    bool coloured[2] = {false, false};
    int place = 0;
    for (;;) {
        skip_blanks(p, end);
        if (p >= end) return kFin;
        if (place < 4) {
            int n = 0;
            if (number(p, end, &n)) v[place] = n;
            skip_blanks(p, end);
        } else {
            const int k = place - 4;
            // D takes one colour, used as the text colour; E and R take two, first the background,
            // then the text colour.
            if (k >= 2 || (k == 1 && letter == 'D')) return error(kMsgFigureTrop);
            win::COLORREF colour = 0;
            int read = 0;
            const int r = GST_nLitCouleur(p, &colour, &read);
            const bool fill = k == 0 && letter != 'D';
            if (r == 0 || p + read > end) return error(fill ? kMsgFond : kMsgForme);
            p += read;
            // An omitted colour leaves coloured[k] false, so "(0,0,10,10,,R)" replaces the text
            // colour and keeps the background.
            if (r == 1) {
                coloured[k] = true;
                // Unlike in resolve, kGstSysteme stands for the context's colour here, just as
                // kGstDefaut does.
                colours[k] = (colour == kGstSysteme || colour == kGstDefaut)
                                 ? (fill ? c->back_colour : c->text_colour)
                                 : colour;
            }
            skip_blanks(p, end);
        }
        if (p >= end) return kFin;
        if (*p == ')') {
            ++p;
            break;
        }
        if (*p != ',') return error(kMsgFigureSyntaxe);
        ++p;
        ++place;
    }
    // place counts the commas: "(,,,)" is accepted with all defaults, "(5,5)" is not.
    if (place < 3) return error(kMsgFigurePeu);
    const win::COLORREF text = s.text, back = s.back;
    if (letter == 'D') {
        if (coloured[0]) s.text = colours[0];
    } else {
        if (coloured[0]) s.back = colours[0];
        if (coloured[1]) s.text = colours[1];
    }
    GST_vDessineFigure(s, letter, v[0], v[1], v[2], v[3], c->depth == 0);
    s.text = text;
    s.back = back;
    return 0;
}

std::int32_t Call::cursor(char axis, const char*& p, const char* end) {
    bool absolute = false;
    int sign = 0;
    if (p < end && *p == 'A') absolute = (++p, true);
    if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '-' ? -1 : 1;
    if (p >= end) return error(kMsgIncomplete);
    if (!digit(*p)) return error(kMsgChiffre);
    int n = 0, digits = 0;
    // At most four digits belong to the number: in "X00001" it is 0 and the last 1 stays in the
    // text.
    while (p < end && digits < 4 && digit(*p)) {
        n = n * 10 + (*p++ - '0');
        ++digits;
    }
    if (n > kGstCurseurMax) return error(kMsgCurseur, kGstCurseurMax);
    if (p >= end) return 0; // a number left pending at the end is dropped
    const int v = sign < 0 ? -n : n;
    GSTCONTEXTE* c = s.context;
    int to;
    // An unsigned or A number counts x from the left edge and y from 0; a signed one starts from
    // the current place. With rect.left at 20, "X30" goes to 50, and "X+30" from there to 80.
    if (sign == 0 || absolute) to = axis == 'X' ? c->rect.left + v : v;
    else to = (axis == 'X' ? s.x : s.y) + v;
    // Keeps the sum within 16 bits, so the casts below cannot wrap.
    to = std::clamp(to, -32768, 32767);
    if (axis == 'X') s.x = static_cast<std::int16_t>(to);
    else s.y = static_cast<std::int16_t>(to);
    separator = true;
    return 0;
}

// Mode 3 with ESC "K" sections: the sections between the first and second,
// third and fourth... marks, joined by tabs.
bool value_sections(char* text) {
    // Without a mark the text stays untouched and the caller goes on with the normal
    // interpretation.
    if (!std::strstr(text, "\x1bK")) return false;
    const std::size_t len = std::strlen(text);
    std::size_t w = 0;
    int marks = 0;
    for (std::size_t i = 0; i < len; ++i) {
        if (text[i] == kGstEsc && i + 1 < len && text[i + 1] == 'K') {
            ++marks;
            // Rewriting in place works because a tab replaces a two-character mark, so w cannot
            // overtake i. With ESC K at each bar, "a|b|c|d" becomes b, a tab and d.
            if (marks % 2 == 1 && marks > 1) text[w++] = '\t';
            ++i;
            continue;
        }
        if (marks % 2 == 1) text[w++] = text[i];
    }
    text[w] = 0;
    return true;
}

} // namespace

GSTETAT& GST_etat() {
    return g_state;
}

win::BOOL GST_bInitTampon() {
    g_out[0] = 0;
    g_state.out = g_out;
    g_state.out_len = 0;
    return win::TRUE;
}

// The buffer is static, so releasing it only empties it.
void GST_LibereTampon() {
    g_out[0] = 0;
    g_state.out_len = 0;
}

// Answers the measured height in the high word and the width in the low word, -1 on failure, -2 or
// -3 when an ESC ESC command ended the text. The two extraction modes rewrite text in place.
std::int32_t GST_nInterprete(FENCONTEXTE* window, GSTCONTEXTE* context, char* text, std::uint16_t mode) {
    if (!context || !text || mode < kGstDessine || mode > kGstTexte) return -1;
    GSTETAT& s = g_state;
    s.out = g_out;
    const std::size_t length = std::strlen(text);
    // Only measuring refuses a long text; in the other modes text_char drops what exceeds the
    // buffer.
    if (mode == kGstAnalyse && length > std::size_t(kGstLongueurMax)) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgTropLongue, kGstLongueurMax);
        return -1;
    }
    const bool top = context->depth == 0;
    // The sections are cut out directly in the caller's text, without a pass; no size is given
    // then.
    if (mode == kGstValeur && top && value_sections(text)) return 0;
    s.mode = mode;
    s.context = context;
    s.window = window;
    s.measure_only = false;
    // A call made while a frame is being run keeps the position, colours, marks and output reached
    // so far.
    if (top) {
        s.out_len = 0;
        s.out[0] = 0;
        s.value_state = 0;
        s.x = static_cast<std::int16_t>(context->rect.left);
        s.y = 0;
        s.baseline = -1;
        s.focus_wanted = mode == kGstDessineSel;
        s.focus_recorded = false;
        s.text = context->text_colour;
        s.back = context->back_colour;
        for (GSTMARQUE& m : s.marks) m = {};
        s.line_height = 0;
        // A sample text gives the height of a line; without a device context it stays 0.
        if (context->dc) {
            std::uint16_t w = 0, h = 0;
            GDI_TailleTexte(context->dc, "Ep\xe9W\xfc", 5, &w, &h);
            s.line_height = h;
        }
    }
    s.mnemonic = -1;
    s.min_x = s.max_x = 0;
    s.min_y = s.max_y = 0;
    Call call{s, text};
    const std::int32_t r = call.run(text, text + length);
    // kFin is not among these: after a quiet end the output is still flushed, copied back and
    // measured.
    if (r == -1 || r == -2 || r == -3) return r;
    call.flush();
    if (call.extracting() && top) {
        // A closing ESC separates nothing when no text follows it.
        if (s.out_len > 0 && s.out[s.out_len - 1] == kGstEsc) s.out[--s.out_len] = 0;
        // The caller's buffer is known to hold only the original length and its 0, so the result
        // is cut to that.
        const std::size_t n = std::min<std::size_t>(s.out_len, length);
        std::memcpy(text, s.out, n);
        text[n] = 0;
    }
    // DrawFocusRect inverts pixels, so it comes once, after the text has been drawn.
    if (mode == kGstDessineSel && top && s.focus_recorded) win::DrawFocusRect(context->dc, &s.focus);
    const int width = std::clamp(s.max_x, 0, 0xFFFF), height = std::clamp(s.max_y, 0, 0xFFFF);
    // A width of 100 and a height of 20 give 20 * 65536 + 100 = 1310820.
    return static_cast<std::int32_t>((std::uint32_t(height) << 16) | std::uint32_t(width));
}

// Answers 1 with a colour read, 2 for an omitted one (a comma comes first) and 0 when there is
// none. For 1 and 2, read is the count of characters consumed, leading blanks included; the comma
// is not counted.
int GST_nLitCouleur(const char* text, win::COLORREF* colour, int* read) {
    static constexpr struct { char letter; win::COLORREF value; } kTable[] = {
        {'W', 0x00FFFFFF}, {'N', 0x00000000}, {'b', 0x00800000}, {'j', 0x00008080},
        {'v', 0x00008000}, {'m', 0x00800080}, {'r', 0x00000080}, {'o', 0x00000080},
        {'c', 0x00808000}, {'g', 0x00808080}, {'B', 0x00FF0000}, {'J', 0x0000FFFF},
        {'V', 0x0000FF00}, {'M', 0x00FF00FF}, {'R', 0x000000FF}, {'O', 0x000000FF},
        {'C', 0x00FFFF00}, {'G', 0x00C0C0C0}, {'T', kGstTransparent}, {'S', kGstSysteme},
        {'D', kGstDefaut},
    };
    const char* p = text;
    *read = 0;
    while (*p == ' ') ++p;
    if (*p == ',') {
        *read = int(p - text);
        return 2;
    }
    // Tested before the table, where a single R is a colour of its own.
    if ((p[0] == 'R' && p[1] == 'V' && p[2] == 'B') || (p[0] == 'R' && p[1] == 'G' && p[2] == 'B')) {
        p += 3;
        while (*p == ' ') ++p;
        if (*p != '(') return 0;
        ++p;
        unsigned parts[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            while (*p == ' ') ++p;
            if (*p < '0' || *p > '9') return 0;
            unsigned n = 0;
            while (*p >= '0' && *p <= '9') n = (n * 10 + unsigned(*p++ - '0')) & 0xFFFFu;
            // Components are taken modulo 256, so 300 becomes 44. The 16-bit mask above prevents
            // overflow and leaves the low byte intact.
            parts[i] = n & 0xFF;
            while (*p == ' ') ++p;
            if (*p != (i < 2 ? ',' : ')')) return 0;
            ++p;
        }
        *colour = parts[0] | (parts[1] << 8) | (parts[2] << 16);
        *read = int(p - text);
        return 1;
    }
    // Letters are case-sensitive: 'b' and 'B' are different colours.
    for (const auto& e : kTable)
        if (*p && *p == e.letter) {
            *colour = e.value;
            *read = int(p + 1 - text);
            return 1;
        }
    return 0;
}

// Checks a text by measuring it against the screen, without a window; images it names may be
// loaded on the way.
win::BOOL GST_bAnalyseEcran(const char* text) {
    if (!text) return win::FALSE;
    char copy[kGstLongueurMax + 2];
    const std::size_t n = std::strlen(text);
    // Must precede the copy, which needs n + 1 bytes of the local buffer.
    if (n > std::size_t(kGstLongueurMax)) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgTropLongue, kGstLongueurMax);
        return win::FALSE;
    }
    std::memcpy(copy, text, n + 1);
    GSTCONTEXTE context{};
    context.dc = win::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // A rectangle this large gives the measuring the widest room that 16-bit positions allow.
    context.rect = {0, 0, 32767, 32767};
    context.back_colour = kGstTransparent;
    const std::int32_t r = GST_nInterprete(nullptr, &context, copy, kGstAnalyse);
    win::DeleteDC(context.dc);
    // The context is local, so images cached in it during the check have to be released here.
    GST_vLibereCache(&context);
    // A text ended by an ESC ESC command (-2 or -3) counts as valid.
    return r != -1 ? win::TRUE : win::FALSE;
}

} // namespace qx
