// Builders of image files for the reader tests and their blocks in global
// memory (memory streams read only global memory).
#pragma once

#include "support/host.h"

#include "drawing/loaded_image.h"
#include "foundation/memory.h"
#include "layer/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace image_files {

using Bytes = std::vector<std::uint8_t>;

inline void u16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
}
inline void u32(Bytes& b, std::uint32_t v) {
    u16(b, std::uint16_t(v)), u16(b, std::uint16_t(v >> 16));
}

struct Bmp {
    std::int32_t width = 4, height = 2;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t header = 40; // 12, 36 or 40
    std::uint32_t colours_used = 0;
    std::uint32_t table_entries = 0xFFFFFFFF; // default 2^bits (0 at 24 bits)
    Bytes data;                               // the pixel bits as stored
    std::uint32_t gap = 0;                    // bytes between the table and the bits
};

// The colour of table entry i: distinct bytes in every entry.
inline std::uint32_t entry(unsigned i) {
    return 0x00010203u * (i + 1) & 0x00FFFFFFu;
}

inline Bytes bmp(const Bmp& m) {
    unsigned entries = m.table_entries != 0xFFFFFFFF ? m.table_entries : (m.bits <= 8 ? 1u << m.bits : 0u);
    unsigned table = entries * (m.header == 12 ? 3 : 4);
    std::uint32_t off = 14 + m.header + table + m.gap;
    Bytes b;
    u16(b, 0x4D42);
    u32(b, off + std::uint32_t(m.data.size()));
    u32(b, 0);
    u32(b, off);
    u32(b, m.header);
    if (m.header == 12) {
        u16(b, std::uint16_t(m.width)), u16(b, std::uint16_t(m.height)), u16(b, 1), u16(b, m.bits);
    } else {
        u32(b, std::uint32_t(m.width)), u32(b, std::uint32_t(m.height)), u16(b, 1), u16(b, m.bits);
        u32(b, m.compression), u32(b, std::uint32_t(m.data.size())), u32(b, 2835), u32(b, 2835);
        if (m.header == 40)
            u32(b, m.colours_used), u32(b, 0);
        else
            u32(b, m.colours_used);
    }
    for (unsigned i = 0; i < entries; ++i) {
        std::uint32_t c = entry(i);
        b.push_back(std::uint8_t(c)), b.push_back(std::uint8_t(c >> 8)), b.push_back(std::uint8_t(c >> 16));
        if (m.header != 12)
            b.push_back(0);
    }
    b.insert(b.end(), m.gap, 0xEE);
    b.insert(b.end(), m.data.begin(), m.data.end());
    return b;
}

struct Entry {
    std::uint8_t width = 16, height = 16, colours = 2, reserved = 0;
    std::uint16_t planes = 1, bit_count = 1;
};

// An icon file: the directory (type 1 icon, 2 cursor) with its entries, then
// the first entry's image: the header of `bits` bits per pixel, its table
// and `data`.
inline Bytes ico(std::uint16_t type, const std::vector<Entry>& entries, std::uint16_t bits, const Bytes& data,
          std::uint32_t header_size = 40) {
    Bytes b;
    u16(b, 0), u16(b, type), u16(b, std::uint16_t(entries.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (const Entry& e : entries) {
        b.push_back(e.width), b.push_back(e.height), b.push_back(e.colours), b.push_back(e.reserved);
        u16(b, e.planes), u16(b, e.bit_count), u32(b, 0), u32(b, offset);
    }
    const Entry& e = entries.front();
    u32(b, header_size), u32(b, e.width), u32(b, 2u * e.height), u16(b, 1), u16(b, bits);
    for (int i = 0; i < 6; ++i)
        u32(b, 0);
    unsigned colours = bits <= 8 ? 1u << bits : 0u;
    for (unsigned i = 0; i < colours; ++i)
        u32(b, entry(i));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Bits of a plain image: byte k is k * 7 + 1.
inline Bytes pattern(std::size_t n) {
    Bytes d(n);
    for (std::size_t k = 0; k < n; ++k)
        d[k] = std::uint8_t(k * 7 + 1);
    return d;
}

// The bounding box of a metafile.
struct Box {
    std::int16_t left, top, right, bottom;
};

inline void i16(Bytes& b, std::int32_t v) {
    u16(b, std::uint16_t(v));
}

// A metafile: its 18-byte header and records that fill the left half of
// `box` with `ink` (a solid brush, a null pen, a rectangle), then the end.
inline Bytes metafile(const Box& box, std::uint32_t ink) {
    Bytes records;
    auto record = [&](std::uint16_t function, std::initializer_list<std::int32_t> params) {
        u32(records, std::uint32_t(3 + params.size())), u16(records, function);
        for (std::int32_t p : params)
            i16(records, p);
    };
    record(0x02FC, {0, std::int32_t(ink & 0xFFFF), std::int32_t(ink >> 16), 0}); // solid brush
    record(0x012D, {0});
    record(0x02FA, {5, 0, 0, 0, 0}); // null pen
    record(0x012D, {1});
    const std::int32_t middle = (box.left + box.right) / 2;
    record(0x041B, {box.bottom, middle, box.top, box.left}); // rectangle: bottom, right, top, left
    record(0x0000, {});
    Bytes b;
    const std::uint32_t words = 9 + std::uint32_t(records.size() / 2);
    u16(b, 1), u16(b, 9), u16(b, 0x300), u32(b, words), u16(b, 2), u32(b, 8), u16(b, 0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

// A placeable metafile: the 22-byte header with its box, then the metafile.
inline Bytes placeable(const Box& box, const Bytes& body) {
    Bytes b;
    u32(b, 0x9AC6CDD7), u16(b, 0), i16(b, box.left), i16(b, box.top), i16(b, box.right), i16(b, box.bottom);
    u16(b, 96), u32(b, 0), u16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A copy of the bytes in a global-memory block, freed with the object.
class Block {
public:
    explicit Block(const Bytes& b)
        : p_(static_cast<std::uint8_t*>(qx::MEM_pAlloue(std::uint32_t(b.size() ? b.size() : 1), 0))),
          n_(std::int32_t(b.size())) {
        if (p_ && !b.empty())
            std::memcpy(p_, b.data(), b.size());
    }
    ~Block() { qx::MEM_Libere(p_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    std::uint8_t* data() const { return p_; }
    std::int32_t size() const { return n_; }

private:
    std::uint8_t* p_;
    std::int32_t n_;
};

// The decoded record's parts.
inline std::uint32_t head(const std::uint8_t* rec, std::size_t at) {
    return bytes::get_u32(rec + qx::imagechargee::Entete, at);
}
inline std::uint16_t head16(const std::uint8_t* rec, std::size_t at) {
    return bytes::get_u16(rec + qx::imagechargee::Entete, at);
}
// The colour (0x00RRGGBB) of pixel (x, y), counted from the top, of a
// loaded image of 8 or 24 bits.
inline std::uint32_t colour_at(const std::uint8_t* rec, int x, int y) {
    const std::uint32_t w = head(rec, qx::bih::Largeur), h = head(rec, qx::bih::Hauteur);
    const unsigned depth = head16(rec, qx::bih::Bits);
    const std::uint8_t* row = qx::IMAGE_pBits(rec) + qx::BMP_nTailleLigne(w, depth, 1) * (h - 1 - std::uint32_t(y));
    const std::uint8_t* p = depth == 8 ? rec + qx::imagechargee::Table + 4 * row[x] : row + 3 * x;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
inline Bytes bits(const std::uint8_t* rec, std::size_t n) {
    const std::uint8_t* p = qx::IMAGE_pBits(rec);
    return p ? Bytes(p, p + n) : Bytes{};
}

// A started instance (messages, files) around each reader test; the boxes
// journal starts empty.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.init(), 1u);
        win::msgbox::clear_journal();
    }
    void TearDown() override { host.fin(); }
    // Writes a file on drive C: (the data directory's "c"); answers its
    // runtime name "C:\\NAME".
    std::string put(const std::string& name, const Bytes& file) {
        std::filesystem::create_directories(host.data_dir() + "/c");
        std::ofstream(host.data_dir() + "/c/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return "C:\\" + name;
    }
    qxtest::Host host;
};

} // namespace image_files
