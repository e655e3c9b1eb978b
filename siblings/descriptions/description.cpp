// Stores of objects and multilingual text objects.
#include "description.h"

#include "layouts.h"

#include "layer/bytes.h"
#include "layer/codepage.h"

#include <cstring>

namespace qxw {


// The number is the position plus one. The limit of 65535 objects keeps it within 16 bits, so a
// stored object never gets 0, the answer for failure.
std::uint16_t Store::add(const std::uint8_t* data, std::size_t size) {
    if (objects_.size() >= 65535 || size > 0xFFFFFFu) return 0;
    Object o;
    // One byte more than asked, zero: a text object read past its end stops there.
    o.bytes = std::make_unique<std::uint8_t[]>(size + 1);
    if (size) std::memcpy(o.bytes.get(), data, size);
    o.bytes[size] = 0;
    o.size = static_cast<std::uint32_t>(size);
    objects_.push_back(std::move(o));
    return static_cast<std::uint16_t>(objects_.size());
}

std::uint8_t* Store::get(std::uint16_t number) const {
    if (number == 0 || number > objects_.size()) return nullptr;
    return objects_[number - 1].bytes.get();
}

std::uint32_t Store::size(std::uint16_t number) const {
    if (number == 0 || number > objects_.size()) return 0;
    return objects_[number - 1].size;
}

bool Store::release(std::uint16_t number) {
    // A released slot holds a null pointer, so a second release of the same number answers false.
    if (!get(number)) return false;
    // The slot is emptied but stays in the vector; erasing it would shift the numbers of all later
    // objects.
    objects_[number - 1] = Object{};
    return true;
}

std::vector<std::uint8_t> make_texts(const std::vector<std::pair<std::uint16_t, std::string>>& texts) {
    std::vector<std::uint8_t> out(2);
    bytes::put_u16(out.data(), 0, static_cast<std::uint16_t>(texts.size()));
    for (const auto& [language, text] : texts) {
        const std::size_t at = out.size();
        // The cut keeps the length within its u16 field.
        const std::size_t n = text.size() > 65500 ? 65500 : text.size();
        // "Oui" as the first text starts at 2 and takes 4 + 3 + 1 bytes, so the object grows to
        // 10. The resize may move the buffer, which is why data() is fetched again for each write.
        out.resize(at + 4 + n + 1);
        bytes::put_u16(out.data(), at, language);
        bytes::put_u16(out.data(), at + 2, static_cast<std::uint16_t>(n));
        std::memcpy(out.data() + at + 4, text.data(), n);
        out[at + 4 + n] = 0;
    }
    return out;
}

// The answer points into the object itself and lasts only as long as its block.
const char* text_of(const std::uint8_t* object, std::size_t size, std::uint16_t language, bool first) {
    if (!object || size < 2) return "";
    const std::uint16_t count = bytes::get_u16(object, 0);
    const char* found = nullptr;
    const char* first_text = nullptr;
    std::size_t at = 2;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The check below leaves room for each whole text and its zero byte, so at never passes
        // size and this subtraction cannot wrap.
        if (size - at < 4) return "";
        const std::uint16_t lang = bytes::get_u16(object, at);
        const std::uint16_t n = bytes::get_u16(object, at + 2);
        // The walk goes on after a match, so a malformed later text makes the answer "" even when
        // the language was already found.
        if (size - at - 4 < std::size_t(n) + 1 || object[at + 4 + n] != 0) return "";
        const char* text = reinterpret_cast<const char*>(object + at + 4);
        if (!first_text) first_text = text;
        // The earliest match wins: with texts for 0 and then 5, asking for 5 gives the text of 0.
        if (!found && (lang == language || lang == 0)) found = text;
        at += 4 + n + 1;
    }
    if (first || !found) return first_text ? first_text : "";
    return found;
}

std::string upper(std::string_view s) {
    std::string out(s);
    // Works byte for byte, so the length stays the same; the cast keeps bytes above 127 from
    // becoming negative.
    for (char& c : out)
        c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
    return out;
}

std::uint16_t language_number(std::string_view name) {
    for (const Choice& c : languages())
        if (c.name == name) return static_cast<std::uint16_t>(c.value);
    return 0;
}

} // namespace qxw
