// Members of a description file, read through the library format's layout.
#include "archive_reader.h"

#include "layer/bytes.h"
#include "foundation/archive_file.h"

#include <cstring>
#include <fstream>

namespace qxw {


// The header is checked first, then each record before its bytes are copied. The output is emptied
// at the start, and a damaged record ends the read with the members before it already stored, so
// the result counts only when the answer is true.
bool read_archive(const std::vector<std::uint8_t>& file, std::uint32_t base, Archive& out, std::string& error) {
    out.members.clear();
    // The base is compared before the subtraction, because the sizes are unsigned and would wrap
    // for a base past the end.
    if (base > file.size() || file.size() - base < qx::BIB_TAILLE_ENTETE) {
        error = "too short for a library";
        return false;
    }
    const std::uint8_t* lib = file.data() + base;
    const std::size_t size = file.size() - base;
    if (std::memcmp(lib + 1, "TDRAVELO ", 9) != 0) {
        error = "not a library";
        return false;
    }
    const std::uint32_t cap = bytes::get_u16(lib, qx::bibh::Capacite);
    const std::uint32_t used = bytes::get_u16(lib, qx::bibh::Utilises);
    const std::uint32_t data_start = qx::BIB_TAILLE_ENTETE + qx::BIB_TAILLE_ENREG * cap;
    // Once the whole directory is known to fit and used is at most cap, the record loop below
    // needs no bounds check of its own.
    if (cap == 0 || cap > qx::BIB_MAX_MEMBRES || used > cap || data_start > size) {
        error = "damaged library directory";
        return false;
    }
    const std::uint16_t word = bytes::get_u16(lib, qx::bibh::Brouillage);
    const std::uint8_t mode = lib[qx::bibh::Mode];
    // The scrambling byte of the header's word (docs/archive.md).
    std::uint8_t key = 0;
    if (word != qx::BIB_SANS_BROUILLAGE) {
        // With 0x1234 in mode 0, 0x34 ^ 0x12 is 0x26, and ^ 0xA5 gives 0x83. With 100 in mode 1,
        // 3711 >> 3 is 463, whose low byte is 207.
        if (mode == 0) key = static_cast<std::uint8_t>((word & 0xFF) ^ (word >> 8) ^ 0xA5);
        if (mode == 1) key = static_cast<std::uint8_t>(((word * 37u + 11u) >> 3) & 0xFF);
    }
    for (std::uint32_t i = 0; i < used; ++i) {
        const std::uint8_t* r = lib + qx::BIB_TAILLE_ENTETE + qx::BIB_TAILLE_ENREG * i;
        if (bytes::get_u16(r, qx::bibr::Etat) != 1 || r[0] == 0 || r[0] == qx::bibr::Supprime) continue;
        const std::uint32_t off = bytes::get_u32(r, qx::bibr::Offset), len = bytes::get_u32(r, qx::bibr::Taille);
        // Written without off + len, which could wrap in 32 bits. With size 1000 and off 900, a
        // len of 100 passes and 101 is refused.
        if (off < data_start || off > size || len > size - off) {
            error = "a member lies outside the library";
            return false;
        }
        std::string name(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), 13));
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        std::vector<std::uint8_t> data(lib + off, lib + off + len);
        if (key)
            for (std::uint8_t& b : data)
                b ^= key;
        // Of two records with the same name after upper-casing, the later one replaces the
        // earlier.
        out.members[name] = std::move(data);
    }
    return true;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff n = in.tellg();
    // A failed seek makes tellg answer -1, which is refused here along with files over 64 MiB.
    if (n < 0 || n > (64 << 20)) return false;
    in.seekg(0);
    out.resize(static_cast<std::size_t>(n));
    in.read(reinterpret_cast<char*>(out.data()), n);
    return in.gcount() == n;
}

} // namespace qxw
