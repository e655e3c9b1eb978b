/*
 * Turns the raw bytes of a resource blob into a Blob of resource and string entries that point
 * back into those bytes, so the bytes must outlive the result. The header is checked first, then
 * the extent of both directories, and only then each entry, since every step reads at offsets the
 * one before has shown to be in range. The first fault ends the parse with nullopt and a reason,
 * never a partial result.
 */
#include "layer/resource_blob.h"

#include "layer/bytes.h"

#include <cstring>

namespace win::rsrc {

namespace {

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// A zero-terminated text that starts at `off` and ends inside the blob.
const char* text_at(const BYTE* b, std::size_t size, DWORD off) {
    // An offset inside the header cannot be a text, and the search for the terminator stops at the
    // blob's end.
    if (off < HEADER_SIZE || off >= size) return nullptr;
    if (!std::memchr(b + off, 0, size - off)) return nullptr;
    return reinterpret_cast<const char*>(b + off);
}

// Subtracting after the first test avoids the overflow that off + len could have.
bool range_ok(std::size_t size, DWORD off, std::size_t len) {
    return off <= size && len <= size - off;
}

} // namespace

std::optional<Blob> parse_blob(const BYTE* b, std::size_t size, std::string* error) {
    if (!b || size < HEADER_SIZE || std::memcmp(b, MAGIC, 4) != 0) {
        fail(error, "not a resource blob");
        return std::nullopt;
    }
    if (bytes::get_u32(b + 4) != FORMAT_VERSION) {
        fail(error, "unknown resource blob version");
        return std::nullopt;
    }
    DWORD total = bytes::get_u32(b + 24);
    if (total < HEADER_SIZE || total > size) {
        fail(error, "resource blob size out of range");
        return std::nullopt;
    }
    // From here on the blob's own stated size is the limit, so bytes after it in a larger buffer
    // are out of range.
    size = total;
    Blob blob;
    blob.total_size = total;
    DWORD rcount = bytes::get_u32(b + 8), rdir = bytes::get_u32(b + 12);
    DWORD scount = bytes::get_u32(b + 16), sdir = bytes::get_u32(b + 20);
    // The counts are limited by division first, which keeps the products that follow from
    // overflowing.
    if (rcount > size / RESOURCE_ENTRY_SIZE ||
        !range_ok(size, rdir, rcount * RESOURCE_ENTRY_SIZE) || scount > size / STRING_ENTRY_SIZE ||
        !range_ok(size, sdir, scount * STRING_ENTRY_SIZE)) {
        fail(error, "resource directory out of range");
        return std::nullopt;
    }
    for (DWORD i = 0; i < rcount; ++i) {
        const BYTE* e = b + rdir + i * RESOURCE_ENTRY_SIZE;
        Resource r{bytes::get_u32(e), nullptr, bytes::get_u32(e + 8), nullptr, nullptr, bytes::get_u32(e + 20)};
        DWORD type_off = bytes::get_u32(e + 4), name_off = bytes::get_u32(e + 12), data_off = bytes::get_u32(e + 16);
        // An offset of 0 means the entry has no text and goes by its number.
        if (type_off && !(r.type_name = text_at(b, size, type_off))) {
            fail(error, "resource type name out of range");
            return std::nullopt;
        }
        if (name_off && !(r.name = text_at(b, size, name_off))) {
            fail(error, "resource name out of range");
            return std::nullopt;
        }
        if (!range_ok(size, data_off, r.size)) {
            fail(error, "resource data out of range");
            return std::nullopt;
        }
        r.data = b + data_off;
        blob.resources.push_back(r);
    }
    for (DWORD i = 0; i < scount; ++i) {
        const BYTE* e = b + sdir + i * STRING_ENTRY_SIZE;
        String s{bytes::get_u32(e), nullptr, bytes::get_u32(e + 8)};
        DWORD off = bytes::get_u32(e + 4);
        // The extra byte is the terminator, which must be there; widening before the + 1 keeps a
        // length of 0xFFFFFFFF from wrapping to 0.
        if (!range_ok(size, off, std::size_t(s.length) + 1) || b[off + s.length] != 0) {
            fail(error, "string text out of range");
            return std::nullopt;
        }
        // LoadStringA searches by halves, so duplicates and falling ids are refused here.
        if (i > 0 && s.id <= blob.strings.back().id) {
            fail(error, "string ids not in increasing order");
            return std::nullopt;
        }
        s.text = reinterpret_cast<const char*>(b + off);
        blob.strings.push_back(s);
    }
    return blob;
}

} // namespace win::rsrc
