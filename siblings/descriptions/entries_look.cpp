// Styles, aspect functions, tab descriptions, the column-list tokenizer,
// file bindings, colours and the picture search.
#include "export.h"
#include "layouts.h"
#include "state.h"

#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/codepage.h"
#include "layer/drive_map.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

using namespace qxw;

namespace {
constexpr std::size_t kStyleSize = 50;
// The style tables handed out by number; a style remembers its table.
std::int32_t tables[32];

// The current-language text of a number of a text store ("" when none).
std::string text_in(u32 store, u16 number) {
    Store* s = store_of(store);
    const std::uint8_t* o = s ? s->get(number) : nullptr;
    if (!o) return "";
    return text_of(o, s->size(number), static_cast<std::uint16_t>(state().language), false);
}
} // namespace

// ---- Styles ------------------------------------------------------------------------

QXW_EXPORT void* QXQXW_STY_pTableauInit(void*, std::int32_t table) {
    const std::size_t i = table < 0 ? 0 : static_cast<std::size_t>(table) % 32;
    tables[i] = table;
    return &tables[i];
}

QXW_EXPORT void* QXQXW_STY_pCreeStyle(const char*, std::int32_t, void*) {
    auto* style = new std::uint8_t[kStyleSize]();
    state().styles.insert(style);
    return style;
}

// Loads a style object of a text store into a style made by STY_pCreeStyle.
QXW_EXPORT BOOL QXQXW_STY_bChargeStyle(void* style, const void* object) {
    const ObjectRef* o = object_at(object);
    if (!state().styles.count(style) || !o || o->size != kStyleSize) return 0;
    std::memcpy(style, object, kStyleSize);
    return 1;
}

QXW_EXPORT void QXQXW_STY_SupprimeStyle(void* style) {
    if (state().styles.erase(style)) delete[] static_cast<std::uint8_t*>(style);
}

// ---- Aspect functions ----------------------------------------------------------------
// The look of a field in the runtime's descriptor block: its caption, the
// font, text and background colours of its style. What a block points at
// is a low-memory copy kept by the library until the next call for that
// block. Edits, lists and combos get a frame without borders in their
// background; caption layouts are the runtime's defaults.

using Rect = std::int16_t*;
using Block = std::uint8_t*;

namespace {

constexpr std::size_t kLogFont = 60, kFace = 28;

// A low-memory copy of `size` bytes for the block's slot at `at`, written
// into the slot (0 for no data).
void put_copy(Block block, std::size_t at, const void* data, std::size_t size) {
    void*& kept = state().looks[{block, at}];
    if (kept) win::arena::free(kept);
    kept = nullptr;
    if (data) {
        kept = win::arena::alloc(size);
        if (kept) std::memcpy(kept, data, size);
    }
    bytes::put_u32(block, at, kept ? win::arena::slot_of(kept) : 0);
}

void put_caption(Block block, std::size_t at, const char* caption) {
    put_copy(block, at, caption, caption ? std::strlen(caption) + 1 : 0);
}

const std::uint8_t* style_bytes(const void* style) {
    return style && state().styles.count(const_cast<void*>(style)) ? static_cast<const std::uint8_t*>(style)
                                                                     : nullptr;
}

// The style's font as a stored font description; none without a face.
void put_font(Block block, std::size_t at, const std::uint8_t* style) {
    if (!style || !style[0]) {
        put_copy(block, at, nullptr, 0);
        return;
    }
    std::uint8_t font[kLogFont] = {};
    bytes::put_u32(font, 0, static_cast<std::uint32_t>(bytes::get_i16(style, 32)));
    bytes::put_u32(font, 16, style[34] ? 700 : 400);
    font[20] = style[35];
    font[21] = style[36];
    std::memcpy(font + kFace, style, 31);
    put_copy(block, at, font, sizeof font);
}

// The background of a field (6 bytes, defined): the style's when it gives
// one, else the system's window colour (index 5, kept as 6).
void background_of(const std::uint8_t* style, std::uint8_t out[6]) {
    std::memset(out, 0, 6);
    if (style && (bytes::get_u32(style, 42) || style[46]))
        std::memcpy(out, style + 42, 5);
    else
        out[4] = 6;
    out[5] = 1;
}

// The style's text colour (5 bytes) and the field's background.
void put_colours(Block block, std::size_t text, std::size_t background, const std::uint8_t* style) {
    if (style) std::memcpy(block + text, style + 37, 5);
    if (background) background_of(style, block + background);
}

// The frame of a field (93 bytes): without borders, or with the style's
// frame byte set one sunken border 2 pixels wide (button shadow above and
// left, button highlight below and right); its background (at 79, and the
// border's at 33) is the field's.
void put_frame(Block block, std::size_t at, const std::uint8_t* style) {
    std::uint8_t frame[93] = {};
    background_of(style, frame + 79);
    if (style && style[47]) {
        frame[8] = 1;
        frame[9 + 4] = 16 + 1;  // light edge: COLOR_BTNSHADOW
        frame[9 + 9] = 20 + 1;  // dark edge: COLOR_BTNHIGHLIGHT
        bytes::put_u16(frame, 9 + 10, 2);
        background_of(style, frame + 9 + 24);
    }
    put_copy(block, at, frame, sizeof frame);
}

// The editor's handle mask of a field: every side and corner can be
// dragged, so the field takes any size the code gives it (its creator
// keeps the sides its kind allows).
void put_handles(Block block, std::size_t at) {
    block[at] = 0xFF;
}

} // namespace

QXW_EXPORT void QXQXW_CASP_InitAspectLibelle(void*, const char* caption, Rect, u16, std::uint8_t, Block b,
                                             void* style) {
    put_caption(b, 12, caption);
    put_font(b, 18, style_bytes(style));
    put_colours(b, 22, 0, style_bytes(style));
    put_handles(b, 61);
}
namespace {

// An option group: its caption as a label's, its items one a line (LF, a CR
// before it dropped) laid out down the columns the kind word 8 asks for,
// 20 pixels apart, below the caption when it has one.
void put_options(const char* caption, Rect rect, const char* items, const u16* columns_word, Block b,
                 void* style) {
    // A frame without borders or background: the group and its options
    // show the window under them.
    const std::uint8_t frame[93] = {};
    put_copy(b, 8, frame, sizeof frame);
    put_caption(b, 12, caption);
    put_font(b, 18, style_bytes(style));
    put_colours(b, 22, 0, style_bytes(style));
    std::string texts;
    for (const char* p = items ? items : ""; *p; ++p)
        if (*p != '\r') texts += *p;
    while (!texts.empty() && texts.back() == '\n') texts.pop_back();
    const int count = texts.empty() ? 0 : 1 + static_cast<int>(std::count(texts.begin(), texts.end(), '\n'));
    put_copy(b, 146, texts.c_str(), texts.size() + 1);
    const int columns = std::max<int>(1, columns_word ? *columns_word : 1);
    const int width = rect ? rect[2] : 0;
    bytes::put_u16(b, 156, static_cast<u16>(count));
    bytes::put_u16(b, 158, static_cast<u16>(columns));
    bytes::put_u16(b, 160, static_cast<u16>((count + columns - 1) / columns));
    bytes::put_u16(b, 164, 16);
    bytes::put_u16(b, 166, static_cast<u16>(std::max(0, width / columns)));
    bytes::put_u16(b, 168, 20);
    bytes::put_u16(b, 170, 4);
    bytes::put_u16(b, 172, static_cast<u16>(caption && *caption ? 18 : 2));
    b[53] = 13; // the box or circle
    b[57] = 4;  // and the room after it
    put_handles(b, 176);
}

// A colour of 5 bytes naming a system colour.
void put_system_colour(Block b, std::size_t at, int index) {
    std::memset(b + at, 0, 5);
    b[at + 4] = static_cast<std::uint8_t>(index + 1);
}

constexpr int kBtnFace = 15, kBtnShadow = 16, kBtnHighlight = 20, kWindowFrame = 6, kWindow = 5, kWindowText = 8;

// The face of a text button: a raised 2-pixel bevel in the button colours,
// outlined in the window frame colour, its corners dotted in the window
// colour, on the button face; the caption centred inside insets of the
// border's thickness (bevel and outline: 3).
void put_button_face(Block b) {
    put_system_colour(b, 0, kBtnHighlight);
    put_system_colour(b, 5, kBtnShadow);
    bytes::put_u16(b, 10, 2);
    b[12] = 1;
    put_system_colour(b, 13, kWindowFrame);
    b[18] = 1;
    put_system_colour(b, 19, kWindow);
    put_system_colour(b, 24, kBtnFace);
    b[29] = 1;
    for (std::size_t at : {69u, 71u, 73u, 75u}) bytes::put_u16(b, at, 3);
    bytes::put_u16(b, 81, 8);
}

// The check glyph of an option group: a round box for radio buttons, a
// square one for check boxes, 3-D under the 3-D look, centred on the
// option's height, its text after the indicator.
constexpr std::int16_t kRound = 0, kSquare = 1;
void put_glyph(Block b, std::int16_t shape) {
    const u16 indicator = static_cast<u16>(b[53] + b[57]);
    bytes::put_u16(b, 59, indicator); // text margins: left
    constexpr std::size_t style = 79;
    bytes::put_u16(b, style + 0, static_cast<u16>(shape));
    bytes::put_u16(b, style + 2, static_cast<u16>(shape == kRound ? 0 : 2));
    put_system_colour(b, style + 4, kBtnShadow);
    put_system_colour(b, style + 9, kBtnHighlight);
    put_system_colour(b, style + 16, kWindowText);
    put_system_colour(b, style + 21, kWindowText);
    put_system_colour(b, style + 26, kBtnFace);
    bytes::put_u16(b, 118, static_cast<u16>(std::max(0, (bytes::get_i16(b, 164) - 13) / 2))); // glyph margin: top
    bytes::put_u16(b, 130, 2);
    b[132] = static_cast<std::uint8_t>(indicator);
}

} // namespace

QXW_EXPORT void QXQXW_CASP_InitAspectSelect(void*, const char* caption, Rect rect, u16*, u16, const char* items,
                                            u16* columns, Block b, void* style) {
    put_options(caption, rect, items, columns, b, style);
    put_glyph(b, kRound);
}
QXW_EXPORT void QXQXW_CASP_InitAspectInter(void*, const char* caption, Rect rect, u16*, u16, const char* items,
                                           u16* columns, Block b, void* style) {
    put_options(caption, rect, items, columns, b, style);
    put_glyph(b, kSquare);
}
QXW_EXPORT void QXQXW_CASP_InitAspectBtnTxt(void*, const char* caption, Rect, Block b, void* style) {
    put_button_face(b);
    put_caption(b, 77, caption);
    put_font(b, 38, style_bytes(style));
    put_colours(b, 42, 0, style_bytes(style));
    put_handles(b, 95);
}
QXW_EXPORT void QXQXW_CASP_InitAspectBtnGra(void*, const char* caption, Rect, std::int32_t, Block b, void* style) {
    put_caption(b, 77, caption);
    put_font(b, 38, style_bytes(style));
    put_handles(b, 95);
}
QXW_EXPORT void QXQXW_CASP_InitAspectChamp(void*, const char* caption, Rect, u16, u16, Block b, void* style) {
    put_caption(b, 12, caption);
    put_font(b, 18, style_bytes(style));
    put_font(b, 57, style_bytes(style));
    put_colours(b, 61, 66, style_bytes(style));
    put_frame(b, 8, style_bytes(style));
    put_handles(b, 108);
}
QXW_EXPORT void QXQXW_CASP_InitAspectListe(void*, const char* caption, Rect, u16, u16, Block b, void* style) {
    put_caption(b, 12, caption);
    put_font(b, 57, style_bytes(style));
    put_colours(b, 61, 66, style_bytes(style));
    put_frame(b, 8, style_bytes(style));
    put_handles(b, 102);
}
QXW_EXPORT void QXQXW_CASP_InitAspectCombo(void*, const char* caption, Rect, u16*, Block b, void* style) {
    put_caption(b, 12, caption);
    put_font(b, 57, style_bytes(style));
    put_colours(b, 61, 66, style_bytes(style));
    put_frame(b, 8, style_bytes(style));
    put_handles(b, 100);
}
QXW_EXPORT void QXQXW_CASP_InitAspectBarDef(void*, Rect, Block b, void*) {
    put_handles(b, 25);
}
QXW_EXPORT void QXQXW_CASP_InitAspectTable(void*, const char*, std::int16_t*, std::int16_t*, Block, void*) {}
QXW_EXPORT void QXQXW_CASP_InitAspectOnglet(void*, Rect, Block) {}
QXW_EXPORT void QXQXW_CASP_InitAspectImage(void*, Rect, Block b, void*) {
    put_handles(b, 100);
}
QXW_EXPORT void QXQXW_CASP_InitAspectFlou(void*, const char*, Block, void*) {}

// ---- Tabs ------------------------------------------------------------------------------
// A tab's items text holds its items separated by tabs, each item's parts
// (its name first) separated by line ends; a tab without a current pane
// gets the first item's name.

QXW_EXPORT void QXQXW_GEON_vMiseAJourOnglet(u32 record_store, u16 kind_number, u32 text_store, const void*, u32) {
    Store* s = store_of(record_store);
    std::uint8_t* k = s ? s->get(kind_number) : nullptr;
    if (!k || s->size(kind_number) < kKindSize || k[289] != 0) return;
    const std::string items = text_in(text_store, bytes::get_u16(k, 0));
    const std::string first = items.substr(0, items.find_first_of("\t\r\n"));
    copy_text(reinterpret_cast<char*>(k + 289), 11, first);
}

QXW_EXPORT const char* QXQXW_GEON_pszRecupDescOng(u32 text_store, u16 number, const void*) {
    Store* s = store_of(text_store);
    const std::uint8_t* o = s ? s->get(number) : nullptr;
    if (!o) return "";
    return text_of(o, s->size(number), static_cast<std::uint16_t>(state().language), false);
}

// ---- Columns -----------------------------------------------------------------------------
// A column list names columns separated by ";", "," , tabs or line ends;
// blanks around a name are dropped.

QXW_EXPORT const char* QXQXW_FENCHP_pszGetCol(char* name, const char* rest) {
    if (name) name[0] = 0;
    if (!rest) return nullptr;
    auto sep = [](char c) { return c == ';' || c == ',' || c == '\t' || c == '\r' || c == '\n'; };
    while (*rest == ' ' || sep(*rest))
        ++rest;
    if (!*rest) return nullptr;
    const char* end = rest;
    while (*end && !sep(*end))
        ++end;
    std::string_view n(rest, static_cast<std::size_t>(end - rest));
    while (!n.empty() && n.back() == ' ')
        n.remove_suffix(1);
    copy_text(name, 31, n);
    return end;
}

// ---- File bindings -----------------------------------------------------------------------
// A binding text: "FILE.ITEM", then up to two links "FILE.ITEM" after commas;
// a text beginning with "#" binds nothing.

namespace {
std::vector<std::string> binding_parts(u32 store, u16 binding) {
    const std::string text = text_in(store, binding);
    std::vector<std::string> parts;
    if (text.empty() || text[0] == '#') return parts;
    std::size_t at = 0;
    while (at <= text.size() && parts.size() < 3) {
        const std::size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return parts;
}
} // namespace

QXW_EXPORT const char* QXQXW_LIEN_RecupLien(u32 text_store, u16 binding, std::int32_t element, std::int32_t) {
    static std::string out;
    const auto parts = binding_parts(text_store, binding);
    out.clear();
    if (parts.empty()) return "";
    const std::string& main = parts[0];
    const std::size_t dot = main.find('.');
    if (element == 1) out = main.substr(0, dot);
    if (element == 2 && dot != std::string::npos) out = main.substr(dot + 1);
    if ((element == 3 || element == 4) && parts.size() > std::size_t(element - 2)) {
        const std::string& link = parts[static_cast<std::size_t>(element - 2)];
        const std::size_t d = link.find('.');
        out = link.substr(0, d) + "\t" + (d == std::string::npos ? "" : link.substr(d + 1));
    }
    return out.c_str();
}

QXW_EXPORT std::int32_t QXQXW_LIEN_nIndiceLiaison(u32 text_store, u16 binding) {
    const auto parts = binding_parts(text_store, binding);
    return parts.empty() ? 0 : static_cast<std::int32_t>(parts.size()) + 1;
}

QXW_EXPORT BOOL QXQXW_LIEN_bLiaisonSimple(u32 text_store, u16 binding) {
    const auto parts = binding_parts(text_store, binding);
    return parts.size() == 1 && !parts[0].empty() ? 1 : 0;
}

// ---- Colours -------------------------------------------------------------------------------
// Colour numbers 0 to 15 of the sixteen-colour palette; other numbers black.

QXW_EXPORT u32 QXQXW_FEN_nDonneCouleurs(std::int32_t colour) {
    static const u32 palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (colour < 0 || colour > 15) return 0;
    const u32 rgb = palette[colour]; // 0xRRGGBB, answered as a COLORREF
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// ---- Pictures --------------------------------------------------------------------------------
// A picture is found as a file, as a member of the window's description
// file, or as a member of a library opened through FEN_OuvreBibli.

QXW_EXPORT void QXQXW_FEN_vRechercheImg(u32, const char* name, BOOL* found, const void* window_record, u32) {
    if (!found) return;
    *found = 0;
    if (!name || !*name) return;
    const std::string linux = win::linux_path_of(name);
    struct stat st;
    if (!linux.empty() && ::stat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        *found = 1;
        return;
    }
    std::string_view base(name);
    if (auto cut = base.find_last_of("\\/:|"); cut != std::string_view::npos) base.remove_prefix(cut + 1);
    const std::string member = upper(base);
    if (const Loaded* l = loaded_of_record(window_record); l && l->members.count(member)) {
        *found = 1;
        return;
    }
    if (library_member(base)) *found = 1;
}
