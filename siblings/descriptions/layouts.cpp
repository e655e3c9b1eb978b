// The key tables of the description records (see layouts.h).
#include "layouts.h"

namespace qxw {

// A const at namespace scope is local to its file by default in C++, so these two tables are
// reachable from elsewhere only through an extern declaration. Positions are not shared between
// them: MOD is index 4 here and index 3 in kFieldEvents.
const std::string_view kWindowEvents[5] = {"INF", "FEF", "PRF", "PEF", "MOD"};
const std::string_view kFieldEvents[15] = {"INI", "ENT", "SOR", "MOD", "CLI", "LEN", "LSO", "AFF",
                                           "PRE", "SUI", "DEB", "FIN", "CLG", "DBL", "CLD"};

namespace {

using K = Kind;

constexpr Choice kFrames[] = {{"sizing", 0}, {"thin", 1}, {"dialog", 2}};
constexpr Choice kMdi[] = {{"none", 0}, {"frame", 1}, {"child", 2}};
// Both values are negative, so the key that uses them has to be signed: read as U16, -1 would be
// 65535 and match neither choice.
constexpr Choice kBackground[] = {{"default", -1}, {"rgb", -2}};
// The language names of multilingual texts (description.cpp), by number.
constexpr Choice kLanguages[] = {{"en", 1}, {"de", 2}, {"es", 3}, {"it", 4}, {"fr", 5}, {"nl", 6}, {"pt", 7}};
constexpr Choice kDatabaseModes[] = {{"none", 0}, {"shared", 1}, {"exclusive", 2}, {"local", 3}};

// For a Text key the number after the offset is its length in bytes, and the three texts here are
// back to back: 1048 + 261 = 1309 and 1309 + 261 = 1570. Changing one length or offset makes it
// overlap its neighbour or leave a gap.
constexpr Key kProject[] = {
    {"first_window", K::Text, 1048, 261},
    {"analysis", K::Text, 1309, 261},
    {"analysis_file", K::Text, 1570, 261},
    {"code_version", K::U16, project_at::CodeVersion, 0, 49},
    {"language", K::U8, project_at::Language, 0, 5, kLanguages},
    {"debug_stop_at_first_line", K::U8, 2481},
    {"report_analysis_as_none", K::U8, 4624},
    {"database_mode", K::U16, 4626, 0, 0, kDatabaseModes},
    {"database_option_1", K::U16, 4628},
    {"database_option_2", K::U16, 4630},
};

// The offsets can be checked by adding lengths: icon 263 + 261 = 524, user_text 524 + 261 = 785,
// first_field 785 + 31 = 816, analysis 816 + 261 = 1077, where title starts. The same holds from
// mdi_frame (1142 + 22 = 1164) through background_picture to x at 1425.
constexpr Key kWindow[] = {
    {"icon", K::Text, 263, 261},
    {"user_text", K::Text, 524, 261},
    {"first_field", K::Text, 785, 31},
    {"analysis", K::Text, 816, 261},
    {"title", K::Texts, 1077},
    {"status_bar", K::U8, 1083},
    {"system_menu", K::U8, 1084, 0, 1},
    {"minimize_box", K::U8, 1085, 0, 1},
    {"maximize_box", K::U8, 1086, 0, 1},
    {"title_bar", K::U8, 1087, 0, 1},
    {"frame", K::I16, 1088, 0, 0, kFrames},
    {"variable_record_size", K::U16, window_at::VariableSize, 0, 49},
    {"create_fields", K::U8, 1104, 0, 1},
    {"non_blocking", K::U8, 1135},
    {"aspect_bit_10", K::U8, 1136},
    {"background_transparent_magenta", K::U8, 1138},
    {"background_button_face", K::U8, 1139},
    {"mdi", K::I16, 1140, 0, 0, kMdi},
    {"mdi_frame", K::Text, 1142, 22},
    {"background_picture", K::Text, 1164, 261},
    {"x", K::I16, 1425},
    {"y", K::I16, 1427},
    {"height", K::I16, 1429, 0, 200},
    {"width", K::I16, 1431, 0, 300},
    {"placement", K::I16, 1433, 0, 1},
    {"picture_mode", K::U16, 1435},
    {"background_colour", K::I16, 1437, 0, -1, kBackground},
    {"aspect_bit_100", K::U8, 1439},
    {"background_rgb", K::U32, 1440},
    {"menu", K::Menu, window_at::Menu},
    {"user_word", K::U16, 1450},
    {"user_long", K::U32, 1490},
    {"user_word_2", K::U16, 1498},
    {"uses_ole", K::U8, 1541},
    {"popup_menu", K::Menu, 1932},
    {"context_menu_caption", K::Text, 1934, 261},
};

// These offsets must not be mixed with those of kCommon: column at 51 would fall inside the
// user_words there, which cover bytes 48 to 53.
constexpr Key kField[] = {
    {"column", K::U8, 51},
    {"x", K::I16, 66},
    {"y", K::I16, 68},
    {"width", K::I16, 70, 0, 80},
    {"height", K::I16, 72, 0, 20},
    {"picture_size_1", K::Size, 78},
    {"picture_size_2", K::Size, 86},
    {"picture_size_3", K::Size, 94},
};

// For a Words key the length counts 16-bit words, not bytes: user_words is 48 + 3 * 2 = 54, where
// short_caption starts, and geometry is 84 + 12 * 2 = 108, where user_name starts. From there the
// texts run on without a gap to style at 301.
constexpr Key kCommon[] = {
    {"caption", K::Texts, 0},
    {"user_word", K::U16, 4},
    {"state", K::U8, 6},
    {"active", K::U8, 10, 0, 1},
    {"shortcut", K::U16, 11},
    {"user_long", K::U32, 13},
    {"plane", K::I16, 17},
    {"user_words", K::Words, 48, 3},
    {"short_caption", K::Texts, 54},
    {"binding", K::Texts, 56},
    {"binding_words", K::Words, 58, 3},
    {"edit_options", K::U16, 74},
    {"geometry", K::Words, 84, 12},
    {"user_name", K::Text, 108, 31},
    {"previous_in_order", K::Text, 139, 31},
    {"next_in_order", K::Text, 170, 31},
    {"tab_pane", K::Text, 201, 100},
    {"style", K::Style, 301},
    {"drag_source", K::U8, 303},
    {"drop_target", K::U8, 304},
    {"euro", K::Euro, 309},
    {"cursor", K::Texts, 313},
    {"context_menu", K::Text, 315, 261},
};

// Style objects (text store): the look that the aspect functions apply.
constexpr Key kStyle[] = {
    {"font", K::Text, 0, 32},
    {"font_size", K::I16, 32},
    {"bold", K::U8, 34},
    {"italic", K::U8, 35},
    {"underline", K::U8, 36},
    {"text_rgb", K::U32, 37},
    {"text_system_colour", K::U8, 41},
    {"background_rgb", K::U32, 42},
    {"background_system_colour", K::U8, 46},
    {"frame", K::U8, 47},
    {"alignment", K::U8, 48},
};

// Euro links (text store).
constexpr Key kEuro[] = {
    {"mode", K::U16, 0},
    {"currency", K::U16, 2},
    {"option_1", K::U8, 4},
    {"option_2", K::U8, 5},
    {"option_3", K::U8, 6},
    {"companion", K::Text, 7, 31},
    {"digits", K::U8, 38},
};

// One menu entry.
constexpr Key kMenu[] = {
    {"number", K::U16, menu_at::Number},
    {"caption", K::Texts, menu_at::Caption},
    {"level", K::U8, menu_at::Level},
    {"code", K::Proc, menu_at::Code},
    {"separator", K::U16, menu_at::Separator},
    {"name", K::Text, menu_at::Name, 21},
    {"accelerator", K::I16, menu_at::Accelerator},
    {"window_list", K::Texts, menu_at::WindowList},
    {"window_list_mark", K::U16, menu_at::WindowListMark},
    {"image", K::Texts, menu_at::Image},
    {"display", K::I16, menu_at::Display},
    {"checked", K::U16, menu_at::Checked},
};

// Kind objects, by reader.
constexpr Key kLabel[] = {
    {"flags", K::U16, 0},
    {"option_1", K::U8, 2},
    {"option_2", K::U8, 4},
};
// Serves both radio (2) and check (3) fields, so a change here affects the two kinds alike.
constexpr Key kOptions[] = {
    {"items", K::Texts, 0},
    {"items_dynamic", K::U16, 2},
    {"option_1", K::U16, 6},
    {"option_2", K::U16, 8},
    {"value", K::U16, 12},
};
// Shared by button (6) and picture_button (7). The picture name fills bytes 20 to 280, and the
// magenta flag follows directly at 281.
constexpr Key kButton[] = {
    {"button_style", K::U16, 2, 0, 7},
    {"option_1", K::U8, 6},
    {"picture_states", K::U16, 14},
    {"picture", K::Text, 20, 261},
    {"picture_transparent_magenta", K::U8, 281},
};
// The option numbers are local to each table and tell nothing about position: the word at 23 is
// option_7 here and option_9 in kCombo. The items text is at 20 in both.
constexpr Key kList[] = {
    {"option_1", K::U16, 6},
    {"option_2", K::U16, 8},
    {"multiple", K::U8, 10},
    {"option_3", K::U8, 13},
    {"option_4", K::U16, 16, 0, 1},
    {"items", K::Texts, 20},
    {"option_6", K::U8, 22},
    {"option_7", K::U16, 23},
    {"option_8", K::U8, 25},
    {"option_9", K::U8, 30},
};
constexpr Key kCombo[] = {
    {"option_1", K::U8, 0},
    {"option_2", K::U8, 3},
    {"option_3", K::U16, 6},
    {"option_4", K::U8, 10},
    {"option_5", K::U8, 13},
    {"option_6", K::U8, 18},
    {"option_7", K::U8, 19},
    {"items", K::Texts, 20},
    {"option_9", K::U16, 23},
    {"option_10", K::U8, 25},
    {"option_11", K::U16, 26},
    {"option_12", K::U8, 28},
    {"option_13", K::U8, 29},
    {"option_14", K::U8, 30},
    {"option_15", K::U8, 31},
};
// The records are packed, so words may start at odd offsets, as here at 7, 9 and 11. They have to
// be read byte by byte at the offset, not through an ordinary aligned struct.
constexpr Key kScrollBar[] = {
    {"vertical", K::U8, 2},
    {"minimum", K::U16, 7},
    {"maximum", K::U16, 9, 0, 100},
    {"page", K::U16, 11, 0, 10},
    {"option_1", K::U8, 13},
};
// The text at 0 is the column list, not the caption, which is at 11; in kCommon the caption is the
// text at 0.
constexpr Key kTable[] = {
    {"columns", K::Texts, 0},
    {"option_1", K::U16, 4},
    {"option_2", K::U8, 6},
    {"option_3", K::U16, 7},
    {"caption", K::Texts, 11},
    {"option_4", K::U8, 13},
    {"option_5", K::U8, 15},
    {"option_6", K::U8, 215},
};
// QXQXW_GEON_vMiseAJourOnglet uses this layout with literal offsets: it reads a 16-bit text number
// at 0 for items and, when byte 289 is zero, writes the first item's name into the 11 bytes of
// current_pane, ten characters and the zero. Moving or resizing either key means changing that
// function too.
constexpr Key kTab[] = {
    {"items", K::Texts, 0},
    {"option_1", K::U8, 282},
    {"current_pane", K::Text, 289, 11},
    {"option_2", K::U16, 300},
    {"option_3", K::U16, 302},
};
constexpr Key kPicture[] = {
    {"display_mode", K::U16, 0},
    {"frame_delay", K::U16, 4},
    {"animation", K::U16, 6},
    {"columns", K::U16, 8, 0, 1},
    {"rows", K::U16, 10, 0, 1},
    {"file", K::Text, 141, 261},
    {"transparent_magenta", K::U8, 402},
};
// Has every row of kPicture at the same offset, plus initial_text and control_name. The name ends
// where the file begins (12 + 129 = 141), and the file ends at the flag (141 + 261 = 402).
constexpr Key kVbx[] = {
    {"display_mode", K::U16, 0},
    {"initial_text", K::Texts, 2},
    {"frame_delay", K::U16, 4},
    {"animation", K::U16, 6},
    {"columns", K::U16, 8, 0, 1},
    {"rows", K::U16, 10, 0, 1},
    {"control_name", K::Text, 12, 129},
    {"file", K::Text, 141, 261},
    {"transparent_magenta", K::U8, 402},
};
// Offsets 2 and 141 are initial_text and file in kVbx but mean something else here, so a record
// can be read only once its field kind is known.
constexpr Key kActiveX[] = {
    {"stored_data", K::Texts, 2},
    {"class", K::Text, 141, 261},
};
// The limits exist twice, as 16-bit words at 7 and 9 and as 32-bit values at 14 and 18; they are
// separate keys, and setting one pair does not touch the other.
constexpr Key kSpin[] = {
    {"option_1", K::U8, 2},
    {"minimum", K::U16, 7},
    {"maximum", K::U16, 9, 0, 100},
    {"step", K::U16, 11, 0, 1},
    {"long_minimum", K::U32, 14},
    {"long_maximum", K::U32, 18},
    {"option_2", K::U8, 22},
};
// The rows of kSpin plus the pictures text, whose two bytes at 5 end just before minimum at 7.
constexpr Key kSlider[] = {
    {"option_1", K::U8, 2},
    {"pictures", K::Texts, 5},
    {"minimum", K::U16, 7},
    {"maximum", K::U16, 9, 0, 100},
    {"step", K::U16, 11, 0, 1},
    {"long_minimum", K::U32, 14},
    {"long_maximum", K::U32, 18},
    {"option_2", K::U8, 22},
};
// The picture starts at the odd offset 1 and ends at 262, where option_1 follows.
constexpr Key kShadow[] = {
    {"picture", K::Text, 1, 261},
    {"option_1", K::U8, 262},
    {"option_2", K::U16, 263},
    {"option_3", K::U16, 265},
};
// One table for edit, numeric, date, time and currency fields. The limits are texts rather than
// numbers, which lets them serve all five; they are adjacent but differ in length: 27 + 24 = 51
// and 51 + 25 = 76.
constexpr Key kEdit[] = {
    {"value_class", K::U16, 0},
    {"value_type", K::U16, 2},
    {"option_1", K::U8, 4},
    {"password", K::U8, 5},
    {"mask", K::I16, 6},
    {"own_mask", K::Texts, 8},
    {"option_3", K::U16, 10},
    {"option_4", K::U16, 14},
    {"lines", K::U16, 16, 0, 1},
    {"style_bits", K::U16, 18},
    {"option_7", K::U8, 20},
    {"option_8", K::U8, 21},
    {"option_9", K::U8, 22},
    {"option_10", K::U8, 23},
    {"option_11", K::U8, 24},
    {"option_12", K::U8, 25},
    {"option_13", K::U8, 26},
    {"minimum", K::Text, 27, 24},
    {"maximum", K::Text, 51, 25},
    {"option_14", K::U8, 76},
};

// The numbers have gaps: 1, 4, 5, 14 and 17 have no name. Each number listed here also has a case
// in kind_keys, and a new kind needs both, or it ends up with a name and no keys, or keys and no
// name.
constexpr Choice kKinds[] = {
    {"label", 0},        {"radio", 2},      {"check", 3},   {"button", 6},     {"picture_button", 7},
    {"edit", 8},         {"numeric", 9},    {"date", 10},   {"time", 11},      {"list", 12},
    {"combo", 13},       {"image", 15},     {"scroll_bar", 16}, {"image_button", 18}, {"table", 19},
    {"currency", 20},    {"ole", 21},       {"vbx", 22},    {"tab", 23},       {"activex", 24},
    {"tree", 25},        {"spin", 26},      {"slider", 27}, {"shadow", 28},
};

} // namespace

// Each span takes its length from the array, so a new row needs no count changed here. The arrays
// are static, so a caller may keep the span for the life of the program.
std::span<const Key> project_keys() { return kProject; }
std::span<const Key> window_keys() { return kWindow; }
std::span<const Key> field_keys() { return kField; }
std::span<const Key> common_keys() { return kCommon; }
std::span<const Key> style_keys() { return kStyle; }
std::span<const Key> euro_keys() { return kEuro; }
std::span<const Key> menu_keys() { return kMenu; }
std::span<const Choice> field_kinds() { return kKinds; }
std::span<const Choice> languages() { return kLanguages; }

// Linear search by number: 18 gives "image_button", while 17, which is in no row, gives an empty
// name rather than an error.
std::string_view field_kind_name(int field_kind) {
    for (const Choice& c : kKinds)
        if (c.value == field_kind) return c.name;
    return "";
}

// Picks the layout of a kind object by field kind, since the same offset means different things in
// different kinds. For example, 20 (currency) gives kEdit and 25 (tree) gives kList.
std::span<const Key> kind_keys(int field_kind) {
    switch (field_kind) {
    case 0: return kLabel;
    case 2: case 3: return kOptions;
    case 6: case 7: return kButton;
    case 8: case 9: case 10: case 11: case 20: return kEdit;
    case 12: case 25: return kList;
    case 13: return kCombo;
    // An ole field (21) is read with the plain picture layout; vbx (22) needs its own table for
    // the two extra texts.
    case 15: case 18: case 21: return kPicture;
    case 16: return kScrollBar;
    case 19: return kTable;
    case 22: return kVbx;
    case 23: return kTab;
    case 24: return kActiveX;
    case 26: return kSpin;
    case 27: return kSlider;
    case 28: return kShadow;
    // An unknown kind gives an empty span, so a loop over its keys does nothing.
    default: return {};
    }
}

} // namespace qxw
