// A started file layer, a library context and a clock standing still, plus
// helpers that build library files byte by byte.
#pragma once

#include "file_layer_fixture.h"
#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "layer/bytes.h"
#include "win/time.h"

#include <cstring>
#include <string>
#include <vector>

// The base layer and the clock are ready before the library module starts, and the context comes
// last because it belongs to that module. The teardown goes the same way backwards.
class Library : public FileLayer {
protected:
    void SetUp() override {
        FileLayer::SetUp();
        // The third field is the day of the week, so this is Friday 15 March 2024, 10:20:30.
        win::SYSTEMTIME st{2024, 3, 5, 15, 10, 20, 30, 0};
        win::FILETIME ft{};
        win::SystemTimeToFileTime(&st, &ft);
        win::clock::set_virtual(win::filetime_value(ft));
        // With no offset, local time equals the time set above and the stamps match kTime and
        // kDate.
        win::clock::set_local_offset(0);
        qx::BIB_vInit();
        ctx = qx::BIB_pCreeContexte(0, 0);
    }
    void TearDown() override {
        qx::BIB_vLibereContexte(ctx);
        qx::BIB_vTermine();
        win::clock::set_local_offset(std::nullopt);
        win::clock::set_real();
        FileLayer::TearDown();
    }
    // The DOS date format: years since 1980, month and day packed into 16 bits, here 44 * 512 + 96
    // + 15 = 22639.
    static constexpr std::uint16_t kDate = (2024 - 1980) * 512 + 3 * 32 + 15;
    // DOS times count seconds in steps of two, so 30 seconds become 15 and the whole is 21135.
    static constexpr std::uint16_t kTime = 10 * 2048 + 20 * 32 + 15;

    // Writes a member through the file layer and closes it.
    bool put(int lib, const std::string& name, const std::string& data) {
        std::uint16_t n = 0;
        if (!qx::BIB_bCreeFichier(ctx, ("|" + name).c_str(), &n, lib))
            return false;
        std::string copy = data;
        // An empty member is created without a write. The length is passed as 16 bits, which
        // limits data to 65535 bytes.
        bool ok = data.empty() || qx::BIB_bEcrit(ctx, n, copy.data(), static_cast<std::uint16_t>(copy.size()));
        // The close stands first so that it runs even when the write failed.
        return qx::BIB_bFerme(ctx, n) && ok;
    }
    // Reads a whole member; "<missing>" when it does not open.
    std::string get(int lib, const std::string& name) {
        std::uint16_t n = 0;
        if (!qx::BIB_bOuvreFichierLecture(ctx, ("|" + name).c_str(), &n, lib))
            return "<missing>";
        std::int32_t size = qx::BIB_bGetTaille(ctx, n);
        std::string out(static_cast<std::size_t>(size), '\0');
        // A read that fails gives a text of its own, distinct from a member that does not open,
        // and the member is still closed below.
        if (size > 0 && !qx::BIB_bLit(ctx, n, out.data(), static_cast<std::uint16_t>(size)))
            out = "<unreadable>";
        qx::BIB_bFerme(ctx, n);
        return out;
    }
    std::string disk(const std::string& name) { return read_file(c_dir() + "/" + name); }

    qx::BIBCONTEXTE* ctx = nullptr;
};

// A library file assembled byte by byte.
struct HandLibrary {
    // State 1 marks a live member and 0 a removed one. A name may have at most 13 bytes, because
    // the next field of the record starts there.
    struct Member {
        std::string name;
        std::string data;
        std::uint16_t state = 1;
    };
    // Must be at least the number of members, since build gives the directory exactly this many
    // records.
    std::uint16_t capacity = 4;
    std::uint16_t kind = 0;
    std::uint8_t sorted = 0;
    std::vector<Member> members;

    std::vector<std::uint8_t> build() const {
        using namespace bytes;
        // Zero-filled, so unused records and unset fields are zero, among them the time and date
        // at bytes 100 to 103.
        std::vector<std::uint8_t> b(128 + 48u * capacity, 0);
        const char head[] = "MTDRAVELO 0.00";
        std::memcpy(b.data(), head, 14);
        b[14] = 0xE0;
        b[15] = '\r';
        b[16] = '\n';
        std::memset(b.data() + 17, ' ', 80);
        std::memcpy(b.data() + 17, "Meta-fichier Quilex", 19);
        b[97] = 0x1A;
        put_u16(b.data(), 98, 128);
        put_u16(b.data(), 104, kind);
        put_u16(b.data(), 106, 65535);
        put_u16(b.data(), 108, 2);
        put_u16(b.data(), 110, capacity);
        put_u16(b.data(), 112, 100);
        put_u16(b.data(), 114, 2048);
        put_u16(b.data(), 116, static_cast<std::uint16_t>(members.size()));
        b[119] = sorted;
        for (std::size_t i = 0; i < members.size(); ++i) {
            // Fetched anew in each turn, because appending data below can move the vector's
            // storage.
            std::uint8_t* r = b.data() + 128 + 48 * i;
            std::memcpy(r, members[i].name.data(), members[i].name.size());
            put_u16(r, 13, 65535);
            put_u16(r, 15, 65535);
            put_u16(r, 17, members[i].state);
            put_u32(r, 19, static_cast<std::uint32_t>(members[i].data.size()));
            // The data goes at the current end, so the offset is the size before the append: with
            // four records the first member starts at 320, and after three bytes the next starts
            // at 323.
            put_u32(r, 23, static_cast<std::uint32_t>(b.size()));
            put_u32(r, 27, static_cast<std::uint32_t>(members[i].data.size()));
            r[31] = 0x20;
            b.insert(b.end(), members[i].data.begin(), members[i].data.end());
        }
        return b;
    }
    std::string text() const {
        // Kept in a variable so that both iterators belong to the same vector.
        auto v = build();
        return std::string(v.begin(), v.end());
    }
};
