// Kind detection of an image from its first 512 bytes (images.h).
#include "drawing/images.h"

#include "drawing/icon_reader.h"
#include "drawing/image_library.h"
#include "drawing/image_stream.h"
#include "layer/bytes.h"
#include "layer/codepage.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Tells the kind of an image from its opening bytes. IMAGE_nTypeImage fills a zeroed head from a
// stream or a memory block and passes it on with the full size. genre_des_octets then tries the
// built-in signatures in a fixed order and turns to the image library only when none fits. The
// zeros behind a short input let the tests read fixed offsets.
constexpr std::size_t kTete = 512;
constexpr std::uint32_t kOffsetMaxBits = 0x800;

int genre_des_octets(const std::uint8_t* h, std::int64_t total, const void* name_or_block, int mode,
                     std::int32_t size) {
    using namespace imagedesc;
    // The letters "BM" are not enough: the stated size may not exceed the real one, though extra
    // bytes at the end are accepted, and the bits must start below offset 2048.
    if (bytes::get_u16(h, 0) == 0x4D42 && bytes::get_u32(h, 2) <= total &&
        bytes::get_u32(h, 10) < kOffsetMaxBits)
        return GenreBmp;
    if (std::memcmp(h, "IBM", 3) == 0 && bytes::get_u32(h, 15) < kOffsetMaxBits)
        return GenreIcw;
    if (bytes::get_u16(h, 0) == 0x4142 && bytes::get_u16(h, 2) == 40)
        return GenreOs2;
    if (PCX_bEstPcx(h))
        return GenrePcx;
    // Limited to the bytes really held in the head, even when the image is longer.
    if (ICO_nTesteEntete(h, std::size_t(std::min<std::int64_t>(total, kTete))) > 0)
        return GenreIcone;
    if (WMF_nTrouveEntete(h, 100, std::int32_t(std::min<std::int64_t>(total, 0x7FFFFFFF))) >= 0)
        return GenreMetafichier;
    if (!IMAGE_bChargeModule())
        return GenreIllisible;
    auto type = reinterpret_cast<img_entry::TypeImage2>(IMAGE_pEntree("nIMG_TypeImage2"));
    return type ? type(0, name_or_block, mode, size) : GenreIllisible;
}

} // namespace

win::BOOL PCX_bEstPcx(const std::uint8_t* head) {
    return head && head[0] == 10 && head[2] == 1;
}

// Finds a metafile header that may follow a prefix. With a count of 100 it tries offsets 0 to 81,
// keeping the 18-byte header within the count. The stated size is in words and may fall up to 100
// bytes short of the total: 500 words match totals from 1000 to 1100 bytes.
int WMF_nTrouveEntete(const std::uint8_t* b, int count, std::int32_t total) {
    if (!b)
        return -1;
    for (int i = 0; i < count - 18; ++i) {
        const std::uint16_t type = bytes::get_u16(b, std::size_t(i));
        if ((type != 1 && type != 2) || bytes::get_u16(b, std::size_t(i) + 2) != 9)
            continue;
        // Sizes in 64 bits: a word count near 2^32 must not wrap.
        const std::int64_t bytes_of = std::int64_t(bytes::get_u32(b, std::size_t(i) + 6)) * 2;
        if (bytes_of <= total && std::int64_t(total) - 100 <= bytes_of)
            return i;
    }
    return -1;
}

int IMAGE_nTypeImage(void* name_or_block, int mode, std::int32_t size) {
    std::uint8_t head[kTete] = {};
    std::int64_t total = 0;
    if (size == -1) {
        auto* name = static_cast<char*>(name_or_block);
        if (!name || !*name)
            return imagedesc::GenreAucune;
        // Changes the caller's buffer, so the name must be writable; the library later receives
        // the upper-cased form.
        for (char* p = name; *p; ++p)
            *p = char(win::cp1252_upper(static_cast<unsigned char>(*p)));
        FLUXIMAGE s;
        if (!BMP_bInitExport(&s, name, -1, mode, 0))
            return imagedesc::GenreIllisible;
        FluxFermeture closing(&s);
        total = FLUX_lTaille(&s);
        if (total <= 0 || FLUX_nLit(&s, head, kTete) == 0)
            return imagedesc::GenreIllisible;
    } else {
        if (!name_or_block || size <= 0)
            return imagedesc::GenreAucune;
        total = size;
        std::memcpy(head, name_or_block, std::min<std::size_t>(std::size_t(size), kTete));
    }
    return genre_des_octets(head, total, name_or_block, mode, size);
}

} // namespace qx
