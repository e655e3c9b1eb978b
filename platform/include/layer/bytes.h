// Little-endian reads and writes over byte buffers, for every record whose
// bytes cross a boundary (files, compiled code, resources, images, shared
// blocks), in the platform layer, the runtime, the siblings and the tools
// alike. Records are never read by casting unaligned bytes to a struct.
//
// On a little-endian host a value is copied with memcpy, which the compiler
// turns into one plain load or store; a byte-by-byte form is not always
// merged, and these helpers sit on the interpreter's hottest paths.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bytes {

namespace detail {
constexpr bool kLittleHost = std::endian::native == std::endian::little;
template <class T> T load(const void* p, std::size_t at) {
    T v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(p) + at, sizeof v);
    return v;
}
template <class T> void store(void* p, std::size_t at, T v) {
    std::memcpy(static_cast<std::uint8_t*>(p) + at, &v, sizeof v);
}
} // namespace detail

inline std::uint8_t get_u8(const void* p, std::size_t at = 0) {
    return static_cast<const std::uint8_t*>(p)[at];
}
inline std::uint16_t get_u16(const void* p, std::size_t at = 0) {
    if constexpr (detail::kLittleHost)
        return detail::load<std::uint16_t>(p, at);
    auto b = static_cast<const std::uint8_t*>(p) + at;
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
inline std::uint32_t get_u32(const void* p, std::size_t at = 0) {
    if constexpr (detail::kLittleHost)
        return detail::load<std::uint32_t>(p, at);
    auto b = static_cast<const std::uint8_t*>(p) + at;
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}
inline std::uint64_t get_u64(const void* p, std::size_t at = 0) {
    if constexpr (detail::kLittleHost)
        return detail::load<std::uint64_t>(p, at);
    return std::uint64_t(get_u32(p, at)) | (std::uint64_t(get_u32(p, at + 4)) << 32);
}
inline std::int16_t get_i16(const void* p, std::size_t at = 0) {
    return static_cast<std::int16_t>(get_u16(p, at));
}
inline std::int32_t get_i32(const void* p, std::size_t at = 0) {
    return static_cast<std::int32_t>(get_u32(p, at));
}
inline std::int64_t get_i64(const void* p, std::size_t at = 0) {
    return static_cast<std::int64_t>(get_u64(p, at));
}
inline double get_f64(const void* p, std::size_t at = 0) {
    std::uint64_t v = get_u64(p, at);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}
inline float get_f32(const void* p, std::size_t at = 0) {
    std::uint32_t v = get_u32(p, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

inline void put_u8(void* p, std::size_t at, std::uint8_t v) {
    static_cast<std::uint8_t*>(p)[at] = v;
}
inline void put_u16(void* p, std::size_t at, std::uint16_t v) {
    if constexpr (detail::kLittleHost)
        return detail::store(p, at, v);
    auto b = static_cast<std::uint8_t*>(p) + at;
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_u32(void* p, std::size_t at, std::uint32_t v) {
    if constexpr (detail::kLittleHost)
        return detail::store(p, at, v);
    auto b = static_cast<std::uint8_t*>(p) + at;
    for (int k = 0; k < 4; ++k)
        b[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void put_u64(void* p, std::size_t at, std::uint64_t v) {
    if constexpr (detail::kLittleHost)
        return detail::store(p, at, v);
    put_u32(p, at, static_cast<std::uint32_t>(v));
    put_u32(p, at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_i16(void* p, std::size_t at, std::int16_t v) {
    put_u16(p, at, static_cast<std::uint16_t>(v));
}
inline void put_i32(void* p, std::size_t at, std::int32_t v) {
    put_u32(p, at, static_cast<std::uint32_t>(v));
}
inline void put_i64(void* p, std::size_t at, std::int64_t v) {
    put_u64(p, at, static_cast<std::uint64_t>(v));
}
inline void put_f64(void* p, std::size_t at, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    put_u64(p, at, v);
}
inline void put_f32(void* p, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    put_u32(p, at, v);
}

// Writes into a growing buffer: at an offset already inside it, or at its end.
inline void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put_u32(out.data(), at, v);
}
inline void append_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.resize(out.size() + 2);
    put_u16(out.data(), out.size() - 2, v);
}
inline void append_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    put_u32(out.data(), out.size() - 4, v);
}

} // namespace bytes
