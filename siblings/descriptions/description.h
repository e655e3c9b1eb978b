// A description as the library keeps it in memory: stores of numbered
// objects, built from the text of a description file (docs/descriptions.md)
// and the compiled procedures stored beside it. Every object is its own
// block, so its address stays the same while the description is loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qxw {

class Store {
public:
    // Adds an object; answers its number (1, 2, ...), 0 when the store is full.
    std::uint16_t add(const std::uint8_t* bytes, std::size_t size);
    std::uint16_t add(const std::vector<std::uint8_t>& bytes) { return add(bytes.data(), bytes.size()); }
    // The object's bytes (null for 0, a released or a missing number).
    std::uint8_t* get(std::uint16_t number) const;
    std::uint32_t size(std::uint16_t number) const;
    // Frees one object; its number is not given again.
    bool release(std::uint16_t number);
    std::uint16_t count() const { return static_cast<std::uint16_t>(objects_.size()); }
    // Names of objects (procedures, menus, styles), upper case.
    std::map<std::string, std::uint16_t> names;

private:
    struct Object {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint32_t size = 0;
    };
    std::vector<Object> objects_;
};

enum class DescriptionKind { Project, Window, Report, Component };

// A class: its compiled class code, its ending code and its methods (numbers
// of blocks in the code store).
struct ClassInfo {
    std::string name;
    std::uint16_t code = 0, ending = 0;
    std::vector<std::uint16_t> methods;
};

// A source text of a compiled element, for the debugger.
struct SourceInfo {
    std::string name, text;
};

struct Description {
    DescriptionKind kind = DescriptionKind::Window;
    std::string name;
    // The record store holds the main record (number `record`), and for a
    // window its field records, common and kind objects and field list.
    Store records, texts, notes, further, menus, code, further2;
    std::uint16_t record = 0;
    std::vector<std::string> object_names;
    std::vector<ClassInfo> classes;
    // Procedure sources by code-store number.
    std::map<std::uint16_t, SourceInfo> sources;
};

// The member of a description file that holds its text, and the extension
// of its compiled-procedure members.
constexpr const char* kTextMember = "DESC.TOM";
constexpr const char* kCodeExtension = ".QXO";

// A compiled procedure kept beside the description.
struct CodeBlock {
    std::string name; // as in the block's header
    std::vector<std::uint8_t> bytes;
};

struct SourceError {
    int line = 0, column = 0; // 1-based; 0 when the error is not tied to a place
    std::string reason;
};

// Reads a description text (UTF-8) with the compiled procedures that its
// listings gave; false with the first error. Every record is built here.
bool read_description(std::string_view text, const std::vector<CodeBlock>& code, Description& out,
                      SourceError& error);

// A procedure listing of a description text, with the place of its text.
struct Listing {
    std::string text;   // the listing itself (UTF-8)
    std::string file;   // or the file that holds it, relative to the source
    int line = 0, column = 0;
};

// The listings of a description text, in order (for the tool that compiles
// them); false with the error when the text is not valid TOML.
bool listings_of(std::string_view text, std::vector<Listing>& out, SourceError& error);

// A binary member of a description file: `[[binary]] name = "MEMBER.EXT",
// file = "path"`, the file relative to the source.
struct Binary {
    std::string name; // upper case, an 8.3 member name
    std::string file;
    int line = 0, column = 0;
};
bool binaries_of(std::string_view text, std::vector<Binary>& out, SourceError& error);

// Multilingual text objects: u16 count, then per text u16 language, u16
// length, the Windows-1252 bytes and a zero byte. Language 0 stands for
// every language.
std::vector<std::uint8_t> make_texts(const std::vector<std::pair<std::uint16_t, std::string>>& texts);
// The text of a language in an object of `size` bytes (the first text when
// `first`, or when the language has none); "" for a malformed object.
const char* text_of(const std::uint8_t* object, std::size_t size, std::uint16_t language, bool first);
// Upper case, in Windows-1252.
std::string upper(std::string_view s);
// Language numbers by name ("fr" 5, "en" 1...); 0 when unknown.
std::uint16_t language_number(std::string_view name);

} // namespace qxw
