// Image information and the recognised formats (image_info.h).
#include "drawing/image_info.h"

#include "drawing/image_library.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "layer/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

namespace d = imagedesc;
namespace c = imagechargee;

// Answers questions about an image from its header alone and builds the filter text of the open
// dialog. The kind comes first: detect finds it, kind_name turns it into letters, and a kind
// without a name is reported as "BAD". Both information calls ask IMAGE_pLitImage for the header
// only, copy what they need from the record and then release it with IMAGE_vLibereDonnees. Names
// of kinds past the built-in ones, and further filter pairs, come from the image library, loaded
// on first need.
constexpr char kFiltre[] =
    "Bitmap (*.BMP)\n*.bmp\nPaintBrush (*.PCX)\n*.pcx\nIcone (*.ICO;*.ICW)\n*.ico;*.icw\nMetaFile (*.WMF)\n*.wmf\n";
constexpr char kToutes[] = "Toutes les images\n";
// Limits the patterns joined in the all-images pair; pairs past the fifteenth keep their own lines
// and still count.
constexpr int kMaxMotifs = 15;
constexpr std::size_t kMaxLibelle = 20;

// The three-letter name of a kind, empty when it has none.
std::string kind_name(int kind) {
    // Indexed by kind, so the order must follow the kind constants. The empty name at index 4
    // makes IMAGE_bGetInfo answer "BAD".
    static const char* const own[] = {"BMP", "PCX", "ICO", "OS2", "", "ICW", "WMF"};
    if (kind >= 0 && kind <= d::GenreMetafichier)
        return own[kind];
    if (kind < 0 || !IMAGE_bChargeModule())
        return "";
    auto extension = reinterpret_cast<img_entry::GetExtension>(IMAGE_pEntree("IMG_bGetExtension"));
    char text[10] = {};
    if (!extension || !extension(kind, text, sizeof text))
        return "";
    text[sizeof text - 1] = 0;
    return text;
}

// A name is copied first because IMAGE_nTypeImage upper-cases it in place, which would write into
// the caller's constant text. The copy is cut to TailleNom - 1 bytes and ended by the zeroed
// array; a null name becomes an empty one.
int detect(const void* name_or_block, std::int32_t size) {
    if (size != -1)
        return IMAGE_nTypeImage(const_cast<void*>(name_or_block), -1, size);
    char name[d::TailleNom] = {};
    if (name_or_block)
        std::memcpy(name, name_or_block, strnlen(static_cast<const char*>(name_or_block), d::TailleNom - 1));
    return IMAGE_nTypeImage(name, -1, -1);
}

void copy_cut(char* buffer, int capacity, const std::string& text) {
    if (!buffer || capacity <= 0)
        return;
    // One byte is kept for the terminating zero: a capacity of 4 leaves three characters.
    const std::size_t n = std::min(text.size(), std::size_t(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

} // namespace

char* IMAGE_bGetInfo(const void* name_or_block, char* buffer, int capacity, std::int32_t size) {
    const int kind = detect(name_or_block, size);
    const std::string name = kind_name(kind);
    std::string line = "BAD\t\t\t";
    std::int32_t origin[2];
    std::uint8_t* r = name.empty() ? nullptr
                                   : IMAGE_pLitImage(name_or_block, kind, -1, charge::EnteteSeule, size, origin, nullptr);
    if (r) {
        // The header lies inside the record, so the text is built before the record is released.
        const std::uint8_t* h = r + c::Entete;
        char text[64];
        std::snprintf(text, sizeof text, "%-3.3s\t%u\t%u\t%d", name.c_str(), bytes::get_u32(h, bih::Largeur),
                      bytes::get_u32(h, bih::Hauteur), int(bytes::get_u16(h, bih::Bits)));
        line = text;
        IMAGE_vLibereDonnees(kind, r, IMAGE_pBits(r));
    }
    copy_cut(buffer, capacity, line);
    return buffer;
}

win::BOOL IMAGE_bRemplitInfos(int kind, const void* name_or_block, int mode, std::uint8_t* out,
                              std::uint16_t flags, std::int32_t size) {
    if (!out)
        return win::FALSE;
    // Cleared before the read, so a failure leaves zeros, as do table entries the image does not
    // have.
    std::memset(out, 0, kTailleInfosImage);
    const bool silent = flags & charge::SansMessage;
    // Messages are turned off for flag 2; they may be off already.
    const win::BOOL before = MSG_bSetAffichage(silent ? win::FALSE : win::TRUE);
    const bool messages_off = silent || !before;
    if (!silent)
        MSG_bSetAffichage(before);
    std::int32_t origin[2];
    std::uint8_t* r = IMAGE_pLitImage(name_or_block, kind, mode, std::uint16_t(flags | charge::EnteteSeule), size,
                                      origin, nullptr);
    if (silent)
        MSG_bSetAffichage(before);
    if (!r) {
        // For a library kind read with messages off, the library's own text is stored as the last
        // message, so the caller can still fetch the reason.
        auto message = reinterpret_cast<img_entry::GetMessage>(IMAGE_pEntree("pszIMG_GetMessage"));
        if (messages_off && kind > d::GenreMetafichier && message) {
            char text[150] = {};
            message(0, text, sizeof text, 5000);
            text[sizeof text - 1] = 0;
            MSG_nSetDernier(text, 5000);
        }
        return win::FALSE;
    }
    std::memcpy(out, r + c::Entete, 40);
    const unsigned bits = bytes::get_u16(r, c::Entete + bih::Bits);
    // Entries take 4 bytes each: 8 bits give 256 entries, and 40 + 1024 fills the 1064-byte block
    // exactly. Other depths copy no table.
    const unsigned entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    std::memcpy(out + 40, r + c::Table, 4 * entries);
    IMAGE_vLibereDonnees(kind, r, IMAGE_pBits(r));
    return win::TRUE;
}

int IMAGE_nFormatsReconnus(char* buffer, int capacity, win::BOOL with_all, const char* all_label) {
    if (!buffer || capacity <= 0)
        return 0;
    copy_cut(buffer, capacity, kFiltre);
    std::size_t used = std::strlen(buffer);
    // The library appends only when the built-in text fitted whole; after a cut text its pairs
    // would start in the middle of a line.
    if (used == sizeof kFiltre - 1 && IMAGE_bChargeModule()) {
        if (auto formats = reinterpret_cast<img_entry::FormatReconnu>(IMAGE_pEntree("IMG_FormatReconnu"))) {
            formats(buffer + used, std::int32_t(std::size_t(capacity) - used));
            buffer[capacity - 1] = 0;
            used = std::strlen(buffer);
        }
    }
    // Pairs are a label line and a pattern line.
    int lines = 0;
    std::string patterns;
    int gathered = 0;
    for (const char *p = buffer, *e; (e = std::strchr(p, '\n')) != nullptr; p = e + 1) {
        // Even lines are patterns. The built-in text alone has eight lines, so four pairs, and
        // gathers "*.bmp;*.pcx;*.ico;*.icw;*.wmf".
        if (++lines % 2 == 0 && gathered < kMaxMotifs) {
            if (gathered++)
                patterns += ';';
            patterns.append(p, e);
        }
    }
    int pairs = lines / 2;
    if (with_all) {
        std::string pair = all_label && *all_label ? std::string(all_label, strnlen(all_label, kMaxLibelle)) + "\n"
                                                   : std::string(kToutes);
        pair += patterns + "\n";
        for (char& ch : pair)
            ch = char(win::cp1252_lower(static_cast<unsigned char>(ch)));
        // The pair goes in whole or not at all, and is counted only when it went in; the strict
        // comparison keeps room for the zero.
        if (used + pair.size() < std::size_t(capacity)) {
            std::memcpy(buffer + used, pair.c_str(), pair.size() + 1);
            ++pairs;
        }
    }
    return pairs;
}

} // namespace qx
