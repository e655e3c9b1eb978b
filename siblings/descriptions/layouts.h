// Byte layouts of the description records that the window-description library
// hands out, and the keys of the text format that fill them. One table per
// record drives the reader, the documentation (docs/descriptions.md) and the
// tests, so that a key and its offset are written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qxw {

// How a key's value is written into its record.
enum class Kind : std::uint8_t {
    U8,     // integer 0..255 (true/false accepted)
    U16,    // integer 0..65535
    I16,    // integer -32768..32767 (or a name of the key's choices)
    U32,    // integer 0..4294967295 (an RGB colour may be written "#RRGGBB")
    Text,   // text of at most size - 1 Windows-1252 characters
    Texts,  // multilingual text: u16 number of a text object in the text store
    Proc,   // procedure name: u16 number of its block in the code store
    Menu,   // menu name: u16 number of its menu object in the menu store
    Style,  // style name: u16 number of its style object in the text store
    Euro,   // euro link table: u16 number of its object in the text store
    Size,   // [width, height]: two i16
    Words,  // array of `size` u16
};

struct Choice {
    std::string_view name;
    std::int32_t value;
};

struct Key {
    std::string_view name;
    Kind kind;
    std::uint16_t offset;
    std::uint16_t size = 0; // text bytes, or words of an array
    std::int32_t fallback = 0; // value when the key is absent (integers)
    std::span<const Choice> choices = {};
};

// Record sizes.
constexpr std::size_t kProjectSize = 7100;
constexpr std::size_t kWindowSize = 2200;
constexpr std::size_t kFieldSize = 100;
constexpr std::size_t kCommonSize = 610;
constexpr std::size_t kKindSize = 410;
constexpr std::size_t kMenuEntrySize = 61;
constexpr std::size_t kEuroSize = 40;

// Offsets the library itself fills.
namespace project_at {
constexpr std::uint16_t CodeVersion = 2175, Messages = 2199, MessagesNumber = 2203, Language = 2223;
}
namespace window_at {
constexpr std::uint16_t Name = 2, VariableSize = 1102, FieldList = 1446, Menu = 1448, FieldStore = 1456,
                        TextStore = 1460, NotesStore = 1464, FurtherStore = 1468, MenuStore = 1472,
                        CodeStore = 1476, FurtherStore2 = 1494, Messages = 1502, MessagesNumber = 1506,
                        Processes = 1546;
}
namespace field_at {
constexpr std::uint16_t Name = 0, Kind = 31, Common = 33, KindObject = 35;
}
namespace common_at {
// The field's 15 process numbers, in the order of the field event codes.
constexpr std::uint16_t Processes = 576;
}
// The field-list header: u16 number of the array of field-record numbers at
// 2, i16 count at 4.
namespace list_at {
constexpr std::uint16_t Array = 2, Count = 4;
constexpr std::size_t Size = 6;
}
// A menu entry (61 bytes).
namespace menu_at {
constexpr std::uint16_t CommandId = 2, Number = 4, Caption = 6, Level = 9, Code = 12, Separator = 14, Name = 18,
                        Accelerator = 39, WindowList = 41, WindowListMark = 43, Image = 45, Display = 47,
                        Checked = 49;
}

// Event codes of a window's and a field's process tables, in table order.
extern const std::string_view kWindowEvents[5];
extern const std::string_view kFieldEvents[15];

std::span<const Key> project_keys();
std::span<const Key> window_keys();
std::span<const Key> field_keys();
std::span<const Key> common_keys();
std::span<const Key> style_keys();
std::span<const Key> euro_keys();
std::span<const Key> menu_keys();
// The kind-object keys of a field kind (0-28); empty for kinds without one.
std::span<const Key> kind_keys(int field_kind);
// Language names and numbers ("fr" 5, "en" 1...).
std::span<const Choice> languages();
// Field kinds by name ("label", "edit"...), with their numbers.
std::span<const Choice> field_kinds();
// The name of a field kind, or "" for a number without one.
std::string_view field_kind_name(int field_kind);

} // namespace qxw
