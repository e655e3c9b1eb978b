// The image library: its instance and the entries the runtime takes by name.
// It reads PNG, JPEG, GIF and TIFF pictures (kinds 12, 10, 11 and 13) from a
// file or library member, through the runtime's image stream, or from a
// block of memory, into loaded-image records of global memory that it frees
// itself. It writes JPEG (at a quality), GIF (quantised to 256 colours) and
// PNG pictures of a packed 24-bit DIB.
#include "decoded.h"

#include "drawing/bmp_reader.h"
#include "drawing/image_desc.h"
#include "drawing/image_library.h"
#include "drawing/image_stream.h"
#include "drawing/loaded_image.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/memory.h"
#include "win/module.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#define QXI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace qximg;
namespace c = qx::imagechargee;
namespace bih = qx::bih;

// The writers as the format table calls them (the quality is JPEG's).
bool write_jpeg(const Decoded& d, int quality, std::vector<std::uint8_t>* out, std::string* error) {
    return encode_jpeg(d, quality, out, error);
}
bool write_gif(const Decoded& d, int, std::vector<std::uint8_t>* out, std::string* error) {
    return encode_gif(d, out, error);
}
bool write_png(const Decoded& d, int, std::vector<std::uint8_t>* out, std::string* error) {
    return encode_png(d, out, error);
}
bool write_tiff(const Decoded& d, int, std::vector<std::uint8_t>* out, std::string* error) {
    return encode_tiff(d, out, error);
}
using Encoder = bool (*)(const Decoded&, int, std::vector<std::uint8_t>*, std::string*);

struct Format {
    std::int32_t kind;
    const char* extension;
    const char* filter; // its label line and pattern line
    Decoder decode;
    Encoder encode; // null: not written
};

const Format kFormats[] = {
    {10, "JPG", "JPEG (*.JPG)\n*.jpg;*.jpeg\n", decode_jpeg, write_jpeg},
    {11, "GIF", "GIF (*.GIF)\n*.gif\n", decode_gif, write_gif},
    {12, "PNG", "PNG (*.PNG)\n*.png\n", decode_png, write_png},
    {13, "TIF", "TIFF (*.TIF)\n*.tif;*.tiff\n", decode_tiff, write_tiff},
};

// Files larger than this are not read.
constexpr std::int64_t kMaxFile = 256 << 20;

struct State {
    int instances = 0;
    std::string message;
    std::set<const void*> records; // records handed out and not freed yet
};
State state;
constexpr const char* kNotRecognised = "Format d'image non reconnu.";

const Format* format_of_bytes(const std::uint8_t* h, std::size_t n) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(h, png, 8) == 0)
        return &kFormats[2];
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF)
        return &kFormats[0];
    if (n >= 6 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0))
        return &kFormats[1];
    if (n >= 4 && (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0))
        return &kFormats[3];
    return nullptr;
}

const Format* format_of_kind(std::int32_t kind) {
    for (const Format& f : kFormats)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

// The runtime's stream entries, found in its module.
using OpenStream = win::BOOL (*)(qx::FLUXIMAGE*, const void*, std::int32_t, int, std::uint16_t);
using StreamOperation = std::int32_t (*)(qx::FLUXIMAGE*, std::uint32_t, void*, std::int32_t, std::int32_t);
struct Stream {
    OpenStream open = nullptr;
    StreamOperation operation = nullptr;
    Stream() {
        const win::HMODULE runtime = win::GetModuleHandleA("QX553EXE.DLL");
        open = reinterpret_cast<OpenStream>(win::GetProcAddress(runtime, "BMP_bOpenExport"));
        operation = reinterpret_cast<StreamOperation>(win::GetProcAddress(runtime, "FLUX_lOperation"));
    }
};

// The bytes of a name (size -1) or block; at most `limit` bytes. False when
// the name cannot be opened or read.
bool read_source(const void* name_or_block, std::int32_t mode, std::int32_t size, std::size_t limit,
                 std::vector<std::uint8_t>* out) {
    out->clear();
    if (!name_or_block)
        return false;
    if (size != -1) {
        if (size <= 0)
            return false;
        const auto* p = static_cast<const std::uint8_t*>(name_or_block);
        out->assign(p, p + std::min<std::size_t>(std::size_t(size), limit));
        return true;
    }
    static const Stream stream;
    if (!stream.open || !stream.operation)
        return false;
    qx::FLUXIMAGE s;
    if (!stream.open(&s, name_or_block, -1, mode, 0))
        return false;
    const std::int32_t total = stream.operation(&s, 3, nullptr, 0, 0);
    bool ok = total > 0 && total <= kMaxFile;
    if (ok) {
        out->resize(std::min<std::size_t>(std::size_t(total), limit));
        for (std::size_t at = 0; at < out->size() && ok;) {
            const auto piece = std::int32_t(std::min<std::size_t>(out->size() - at, 65535));
            const std::int32_t got = stream.operation(&s, 1, out->data() + at, piece, 0);
            if (got <= 0) {
                out->resize(at);
                break;
            }
            at += std::size_t(got);
        }
        ok = !out->empty();
    }
    stream.operation(&s, 4, nullptr, 0, 0);
    return ok;
}

void* allocate(std::size_t size) {
    const win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, size);
    return h ? win::GlobalLock(h) : nullptr;
}
void release(const void* p) {
    if (const win::HGLOBAL h = p ? win::GlobalHandle(p) : 0)
        win::GlobalFree(h);
}

// The loaded-image record of a decoded picture: header and table, and the
// bits bottom-up with rows padded to 4 bytes (none for a header only).
std::uint8_t* record_of(const Decoded& d, bool header_only) {
    // Rows padded to 4 bytes; the table holds 256 entries at 8 bits, none at 24.
    const std::uint32_t row = (std::uint32_t(d.width) * std::uint32_t(d.bits) / 8 + 3) & ~3u;
    const std::uint32_t image_size = row * std::uint32_t(d.height);
    auto* r = static_cast<std::uint8_t*>(allocate(c::TailleTete + (d.bits == 8 ? 4 * 256 : 0)));
    if (!r)
        return nullptr;
    std::uint8_t* h = r + c::Entete;
    bytes::put_u32(h, bih::Taille, 40);
    bytes::put_i32(h, bih::Largeur, d.width);
    bytes::put_i32(h, bih::Hauteur, d.height);
    bytes::put_u16(h, bih::Plans, 1);
    bytes::put_u16(h, bih::Bits, std::uint16_t(d.bits));
    bytes::put_u32(h, bih::TailleImage, image_size);
    bytes::put_i16(r, c::Compte, 0);
    bytes::put_u32(r, c::Palette, 0xFFFFFFFFu);
    if (d.bits == 8)
        for (std::size_t i = 0; i < 256 && i < d.table.size(); ++i) {
            std::uint8_t* e = r + c::Table + 4 * i;
            e[0] = std::uint8_t(d.table[i]), e[1] = std::uint8_t(d.table[i] >> 8), e[2] = std::uint8_t(d.table[i] >> 16);
        }
    if (!header_only) {
        auto* bits = static_cast<std::uint8_t*>(allocate(image_size ? image_size : 1));
        if (!bits) {
            release(r);
            return nullptr;
        }
        const std::size_t in_row = d.bits == 8 ? std::size_t(d.width) : 3 * std::size_t(d.width);
        for (int y = 0; y < d.height; ++y) {
            const std::uint8_t* from = d.pixels.data() + std::size_t(y) * in_row;
            std::uint8_t* to = bits + std::size_t(d.height - 1 - y) * row;
            if (d.bits == 8) {
                std::memcpy(to, from, in_row);
            } else {
                for (int x = 0; x < d.width; ++x) // RGB to the DIB's BGR
                    to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
            }
        }
        bytes::put_u32(r, c::Bits, win::arena::slot_of(bits));
    }
    state.records.insert(r);
    return r;
}

// The top-down RGB picture of a packed 24-bit DIB (header, no table, rows
// bottom-up) in a global block; false when the block does not hold one.
bool picture_of_dib(std::uint32_t dib, Decoded* out) {
    const auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(dib));
    if (!p)
        return false;
    const std::uint64_t held = win::GlobalSize(dib);
    const std::int32_t width = held >= 40 ? bytes::get_i32(p, bih::Largeur) : 0;
    const std::int32_t height = held >= 40 ? bytes::get_i32(p, bih::Hauteur) : 0;
    const std::uint32_t header = held >= 40 ? bytes::get_u32(p, bih::Taille) : 0;
    bool ok = header >= 40 && header <= held && bytes::get_u16(p, bih::Bits) == 24 &&
              bytes::get_u32(p, bih::Compression) == 0 && width > 0 && height > 0 &&
              size_allowed(std::uint64_t(width), std::uint64_t(height));
    const std::uint64_t row = ok ? (std::uint64_t(width) * 3 + 3) & ~std::uint64_t(3) : 0;
    ok = ok && header + row * std::uint64_t(height) <= held;
    if (ok) {
        out->width = width, out->height = height, out->bits = 24;
        out->pixels.resize(std::size_t(width) * std::size_t(height) * 3);
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* from = p + header + row * std::uint64_t(height - 1 - y);
            std::uint8_t* to = out->pixels.data() + std::size_t(y) * 3 * std::size_t(width);
            for (std::int32_t x = 0; x < width; ++x) // the DIB's BGR to RGB
                to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
        }
    }
    win::GlobalUnlock(dib);
    return ok;
}

bool write_file(const char* name, const std::vector<std::uint8_t>& data) {
    if (!name || !*name)
        return false;
    const win::HANDLE h = win::CreateFileA(name, win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS,
                                           win::FILE_ATTRIBUTE_NORMAL, 0);
    if (h == win::INVALID_HANDLE_VALUE)
        return false;
    win::DWORD written = 0;
    const bool ok = win::WriteFile(h, data.data(), win::DWORD(data.size()), &written, nullptr) && written == data.size();
    win::CloseHandle(h);
    return ok;
}

void* read_picture(const void* name_or_block, std::int32_t mode, std::uint32_t flags, std::int32_t size,
                   qx::IMAGEDESC* image) {
    std::vector<std::uint8_t> data;
    if (!read_source(name_or_block, mode, size, std::size_t(kMaxFile), &data)) {
        state.message = "Image introuvable ou illisible.";
        return nullptr;
    }
    const Format* f = format_of_bytes(data.data(), data.size());
    if (!f) {
        state.message = kNotRecognised;
        return nullptr;
    }
    Decoded d;
    std::string error;
    const bool header_only = flags & qx::kChargeEnteteSeule;
    if (!f->decode(data.data(), data.size(), header_only, &d, &error)) {
        state.message = error;
        return nullptr;
    }
    if (!header_only && d.pixels.size() < std::size_t(d.width) * std::size_t(d.height) * (d.bits == 8 ? 1 : 3)) {
        state.message = kNotRecognised;
        return nullptr;
    }
    std::uint8_t* r = record_of(d, header_only);
    if (!r) {
        state.message = "M\xE9moire insuffisante pour l'image.";
        return nullptr;
    }
    if (image) {
        if (d.key != 0xFFFFFFFFu)
            bytes::put_u32(image->b, qx::imagedesc::Transparente, d.key);
        if (d.frames > 1) {
            // Animated, cycling through its frames.
            bytes::put_u16(image->b, qx::imagedesc::Animation, qx::imagedesc::Anime | 1);
            bytes::put_i16(image->b, qx::imagedesc::Delai, std::int16_t(std::min(d.delay_ms, 32767)));
            bytes::put_u16(image->b, qx::imagedesc::Lignes, 1);
            bytes::put_u16(image->b, qx::imagedesc::Colonnes, std::uint16_t(d.frames));
        }
    }
    return r;
}

} // namespace

QXI_EXPORT std::int32_t bIMG_InitInstance(std::uint32_t, std::uint32_t, const void*) {
    ++state.instances;
    return 1;
}

QXI_EXPORT std::int32_t bIMG_FinInstance(std::uint32_t) {
    if (state.instances > 0)
        --state.instances;
    return 1;
}

// The kind of a name or block, or -1 when it is not recognised.
QXI_EXPORT std::int32_t nIMG_TypeImage2(std::uint32_t, const void* name_or_block, std::int32_t mode,
                                        std::int32_t size) {
    std::vector<std::uint8_t> head;
    const Format* f = read_source(name_or_block, mode, size, 16, &head) ? format_of_bytes(head.data(), head.size())
                                                                          : nullptr;
    if (!f) {
        state.message = kNotRecognised;
        return -1;
    }
    return f->kind;
}

QXI_EXPORT void* pstIMG_LectureImage3(std::uint32_t, std::uint32_t, const void* name_or_block, std::int32_t mode,
                                      std::uint32_t flags, std::int32_t size, qx::IMAGEDESC* image) {
    return read_picture(name_or_block, mode, flags, size, image);
}

QXI_EXPORT void* pstIMG_LectureImage2(std::uint32_t, std::uint32_t, const void* name_or_block, std::int32_t mode,
                                      std::uint32_t flags, std::int32_t size) {
    return read_picture(name_or_block, mode, flags, size, nullptr);
}

// Frees only what it handed out.
QXI_EXPORT std::int32_t IMG_bLibere(std::uint32_t, std::int32_t, void* record, void* bits) {
    if (!record || !state.records.erase(record))
        return 0;
    release(bits);
    release(record);
    return 1;
}

QXI_EXPORT std::int32_t IMG_bGetExtension(std::int32_t kind, char* buffer, std::int32_t size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const Format* f = format_of_kind(kind);
    if (!f || size < 4)
        return 0;
    std::memcpy(buffer, f->extension, 4);
    return 1;
}

// Appends its "label\npattern\n" pairs that fit the capacity (the final zero
// included) and answers the new end.
QXI_EXPORT char* IMG_FormatReconnu(char* end, std::int32_t capacity) {
    if (!end || capacity <= 0)
        return end;
    std::size_t left = std::size_t(capacity);
    for (const Format& f : kFormats) {
        const std::size_t n = std::strlen(f.filter);
        if (n + 1 > left)
            break;
        std::memcpy(end, f.filter, n + 1);
        end += n, left -= n;
    }
    return end;
}

// Writes the packed DIB (24 bits) of a global block as a picture of a kind:
// JPEG at quality `option` (1 to 100, else 75), GIF, PNG. The file is
// written through the platform's files, so that drive names resolve.
QXI_EXPORT std::int32_t IMG_bConvert(std::uint32_t dib, const char* name, std::int32_t kind, std::int32_t option) {
    const Format* f = format_of_kind(kind);
    if (!f || !f->encode) {
        state.message = "Ce format d'image ne peut pas \xEAtre \xE9\x63rit.";
        return 0;
    }
    Decoded picture;
    if (!picture_of_dib(dib, &picture)) {
        state.message = kNotRecognised;
        return 0;
    }
    std::vector<std::uint8_t> out;
    std::string error;
    const int quality = option >= 1 && option <= 100 ? option : 75;
    if (!f->encode(picture, quality, &out, &error)) {
        state.message = error;
        return 0;
    }
    if (!write_file(name, out)) {
        state.message = "Le fichier de l'image n'a pas pu \xEAtre \xE9\x63rit.";
        return 0;
    }
    return 1;
}

QXI_EXPORT char* pszIMG_GetMessage(std::uint32_t, char* buffer, std::int32_t size, std::int32_t) {
    if (!buffer || size <= 0)
        return buffer;
    const std::size_t n = std::min(state.message.size(), std::size_t(size) - 1);
    std::memcpy(buffer, state.message.data(), n);
    buffer[n] = 0;
    return buffer;
}

// For tests: instances started and not ended.
QXI_EXPORT int IMG_nInstancesActives() { return state.instances; }

// The runtime calls each entry through its calling form: they must agree.
namespace e = qx::img_entry;
static_assert(std::is_same_v<decltype(&pstIMG_LectureImage2), e::LectureImage2>);
static_assert(std::is_same_v<decltype(&pstIMG_LectureImage3), e::LectureImage3>);
static_assert(std::is_same_v<decltype(&IMG_FormatReconnu), e::FormatReconnu>);
static_assert(std::is_same_v<decltype(&nIMG_TypeImage2), e::TypeImage2>);
static_assert(std::is_same_v<decltype(&bIMG_InitInstance), e::InitInstance>);
static_assert(std::is_same_v<decltype(&bIMG_FinInstance), e::FinInstance>);
static_assert(std::is_same_v<decltype(&pszIMG_GetMessage), e::GetMessage>);
static_assert(std::is_same_v<decltype(&IMG_bConvert), e::Convert>);
static_assert(std::is_same_v<decltype(&IMG_bGetExtension), e::GetExtension>);
static_assert(std::is_same_v<decltype(&IMG_bLibere), e::Libere>);
