/*
 * Serialises a parsed resource file into one byte vector in which fixed-size directories point to
 * texts and data by offset. Both builders append zeroed directory space first, then append the
 * variable parts and patch each entry with where its part landed. Positions are kept as indexes,
 * not pointers, because each append may move the vector's storage. Offsets in a version block
 * count from the block's own start, so compile_blob can embed it like other resource data.
 */
#include "qrc_blob.h"

#include "layer/bytes.h"
#include "layer/resource_blob.h"
#include "win/resource.h"

#include <cstring>

namespace qxrc {

namespace {

using win::BYTE;
using win::DWORD;

// Pads with zero bytes up to a multiple of `to`, which must not be 0; a size of 61 aligned to 8
// becomes 64.
void align(std::vector<BYTE>& out, std::size_t to) {
    while (out.size() % to)
        out.push_back(0);
}

// Returns the offset where the text starts; the closing zero is written but is not part of the
// lengths stored elsewhere.
DWORD append_text(std::vector<BYTE>& out, const std::string& s) {
    DWORD at = static_cast<DWORD>(out.size());
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return at;
}

} // namespace

std::vector<BYTE> version_block(const VersionInfo& v) {
    std::vector<BYTE> out(win::rsrc::VERSION_MAGIC, win::rsrc::VERSION_MAGIC + 4);
    bytes::append_u32(out, 0); // size, set below
    win::VS_FIXEDFILEINFO fixed{win::VS_FFI_SIGNATURE,
                                0x00010000,
                                v.file_ms,
                                v.file_ls,
                                v.product_ms,
                                v.product_ls,
                                0x3F,
                                0,
                                win::VOS_NT_WINDOWS32,
                                v.file_type,
                                0,
                                0,
                                0};
    // Written field by field in the struct's order, so its layout in memory plays no part in the
    // format.
    for (DWORD d : {fixed.dwSignature, fixed.dwStrucVersion, fixed.dwFileVersionMS,
                    fixed.dwFileVersionLS, fixed.dwProductVersionMS, fixed.dwProductVersionLS,
                    fixed.dwFileFlagsMask, fixed.dwFileFlags, fixed.dwFileOS, fixed.dwFileType,
                    fixed.dwFileSubtype, fixed.dwFileDateMS, fixed.dwFileDateLS})
        bytes::append_u32(out, d);
    bytes::append_u32(out, static_cast<DWORD>(v.translations.size()));
    for (DWORD t : v.translations)
        bytes::append_u32(out, t);
    bytes::append_u32(out, static_cast<DWORD>(v.blocks.size()));
    // Directory first (offsets patched once the texts are placed).
    std::vector<std::size_t> block_at;
    // Each block takes 8 bytes here (key offset, value count), followed by 12 per value: name
    // offset, value offset, value length.
    for (auto& b : v.blocks) {
        block_at.push_back(out.size());
        bytes::append_u32(out, 0);
        bytes::append_u32(out, static_cast<DWORD>(b.values.size()));
        for (std::size_t i = 0; i < b.values.size(); ++i) {
            bytes::append_u32(out, 0);
            bytes::append_u32(out, 0);
            bytes::append_u32(out, static_cast<DWORD>(b.values[i].second.size()));
        }
    }
    for (std::size_t i = 0; i < v.blocks.size(); ++i) {
        auto& b = v.blocks[i];
        bytes::put_u32(out, block_at[i], append_text(out, b.key));
        for (std::size_t j = 0; j < b.values.size(); ++j) {
            // Entry j follows the block's 8-byte head: the second value (j = 1) sits at
            // block_at[i] + 20.
            std::size_t e = block_at[i] + 8 + 12 * j;
            bytes::put_u32(out, e, append_text(out, b.values[j].first));
            bytes::put_u32(out, e + 4, append_text(out, b.values[j].second));
        }
    }
    align(out, 4);
    bytes::put_u32(out, 4, static_cast<DWORD>(out.size()));
    return out;
}

std::vector<BYTE> compile_blob(const ResourceFile& file) {
    // A copy, so that the version can join the list as one more resource, of type 16 and name 1,
    // and be counted in the header.
    std::vector<ResourceItem> resources = file.resources;
    if (file.version)
        resources.push_back({{true, 16, {}}, {true, 1, {}}, version_block(*file.version)});
    std::vector<BYTE> out(win::rsrc::MAGIC, win::rsrc::MAGIC + 4);
    bytes::append_u32(out, win::rsrc::FORMAT_VERSION);
    bytes::append_u32(out, static_cast<DWORD>(resources.size()));
    bytes::append_u32(out, static_cast<DWORD>(win::rsrc::HEADER_SIZE));
    bytes::append_u32(out, static_cast<DWORD>(file.strings.size()));
    bytes::append_u32(out, static_cast<DWORD>(win::rsrc::HEADER_SIZE +
                                    resources.size() * win::rsrc::RESOURCE_ENTRY_SIZE));
    bytes::append_u32(out, 0); // total size, set below
    // The header ends here after seven 4-byte fields, 28 bytes; HEADER_SIZE must agree, since the
    // directory offsets above are computed from it.
    const std::size_t rdir = out.size();
    out.resize(rdir + resources.size() * win::rsrc::RESOURCE_ENTRY_SIZE);
    const std::size_t sdir = out.size();
    out.resize(sdir + file.strings.size() * win::rsrc::STRING_ENTRY_SIZE);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const ResourceItem& r = resources[i];
        std::size_t e = rdir + i * win::rsrc::RESOURCE_ENTRY_SIZE;
        bytes::put_u32(out, e, r.type.numbered ? r.type.id : 0);
        // Offset 0 marks a numbered type or name; a real text lies behind the directories and so
        // never has it.
        bytes::put_u32(out, e + 4, r.type.numbered ? 0 : append_text(out, r.type.text));
        bytes::put_u32(out, e + 8, r.name.numbered ? r.name.id : 0);
        bytes::put_u32(out, e + 12, r.name.numbered ? 0 : append_text(out, r.name.text));
        // The padding comes after the texts and before the offset is taken, so that the data
        // itself starts on a multiple of 8.
        align(out, 8);
        bytes::put_u32(out, e + 16, static_cast<DWORD>(out.size()));
        bytes::put_u32(out, e + 20, static_cast<DWORD>(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    // Entries keep the order of file.strings, which read_resource_file leaves sorted by id.
    for (std::size_t i = 0; i < file.strings.size(); ++i) {
        const StringItem& s = file.strings[i];
        std::size_t e = sdir + i * win::rsrc::STRING_ENTRY_SIZE;
        bytes::put_u32(out, e, s.id);
        bytes::put_u32(out, e + 8, static_cast<DWORD>(s.text.size()));
        bytes::put_u32(out, e + 4, append_text(out, s.text));
    }
    align(out, win::rsrc::BLOB_ALIGN);
    // Patches the total size, the header's last field, once the final padding is in and counted.
    bytes::put_u32(out, 24, static_cast<DWORD>(out.size()));
    return out;
}

} // namespace qxrc
