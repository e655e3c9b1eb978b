/*
 * Checks how a Windows-style resource layer reads strings, binary resources, bitmaps, cursors,
 * icons and version blocks, from the test program, from separate modules and from plain files.
 * Expected bytes come from fixture files or from data built in memory, and the calls under test
 * must give back the same content or the stated error. Tests that need files put them in a
 * temporary directory and map a drive letter to it, since the calls take Windows paths. The later
 * tests damage a shared object and a small hand-made blob to see how the readers answer bad
 * offsets and lengths.
 */
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "layer/resource_blob.h"
#include "win/last_error.h"
#include "win/gdi.h"
#include "win/gdi_icon.h"
#include "win/module.h"
#include "win/resource.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> fixture(const char* name) {
    std::ifstream f(std::string(QX_FIXTURES) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The buffer is one byte larger than the size announced and filled with 'Z', so a call that forgot
// its terminator would give a length different from the count it returned. The check here covers
// every string the tests load through this helper.
std::string load(win::UINT id, int size = 300) {
    std::vector<char> buf(static_cast<std::size_t>(size) + 1, 'Z');
    int n = win::LoadStringA(0, id, buf.data(), size);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf.data())));
    return buf.data();
}

TEST(Strings, FrenchAndEnglishRanges) {
    EXPECT_EQ(load(5), "2Erreur d'initialisation de l'instance (PDI 00005)");
    EXPECT_EQ(load(10005), "2Instance initialisation error (PDI 00005)");
    // UTF-8 in the source, Windows-1252 in the module.
    EXPECT_EQ(load(9999), "1\xC9l\xE8ve n\xB0%d");
    EXPECT_EQ(load(19999), "1Pupil no. %d");
    EXPECT_EQ(load(20000), "7Vingt mille");
    // Accented letters are written as Windows-1252 bytes, one per character, because LoadStringA
    // answers in that code page: E9 and E8 are accented forms of e.
    EXPECT_EQ(load(32),
              "1En mode 32 bits, utilisez AppelDLL32(...). \r\nV\xE9rifiez l'existence de l'API "
              "ainsi que ses param\xE8tres.");
    EXPECT_EQ(load(100), "concat\xE9n\xE9 en deux, \"cit\xE9\", \x80 \\ fin");
}

TEST(Strings, AbsentIdsAnswerZero) {
    char buf[16] = "inchange";
    // The error is cleared first, so the code read afterwards can only come from the calls below.
    win::SetLastError(0);
    EXPECT_EQ(win::LoadStringA(0, 6, buf, sizeof buf), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_NAME_NOT_FOUND);
    // A missing string empties the buffer, so the earlier "inchange" must be gone.
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(win::LoadStringA(0, 10006, buf, sizeof buf), 0);
    EXPECT_EQ(win::LoadStringA(0, 70000, buf, sizeof buf), 0);
    // An unknown module handle is told apart from an unknown id: the string 5 exists, but the
    // error is that no resource data was found rather than the name.
    EXPECT_EQ(win::LoadStringA(0x7FFFFFF0u, 5, buf, sizeof buf), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST(Strings, BufferSizeRules) {
    // The size counts the terminator. With 10, nine characters fit, which is exactly "2Instance";
    // with 2 a single character is left, and with 1 only the terminator.
    EXPECT_EQ(load(10005, 10), "2Instance");
    EXPECT_EQ(load(10005, 2), "2");
    EXPECT_EQ(load(10005, 1), "");
    char buf[4] = "abc";
    // A size of zero returns 0 and writes nothing, not even a terminator, so "abc" survives.
    EXPECT_EQ(win::LoadStringA(0, 5, buf, 0), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(win::LoadStringA(0, 5, nullptr, 10), 0);
}

TEST(BinaryResources, NamedAndNumbered) {
    auto expected = fixture("foobat.bin");
    ASSERT_EQ(expected.size(), 300u);
    win::HRSRC r = win::FindResourceA(0, "FOOBAT", "BIN");
    ASSERT_NE(r, 0u);
    // Names and types are compared without regard to case, and the same resource gives the same
    // handle, which lets the tests compare handles directly.
    EXPECT_EQ(win::FindResourceA(0, "foobat", "Bin"), r);
    EXPECT_EQ(win::SizeofResource(0, r), 300u);
    win::HGLOBAL g = win::LoadResource(0, r);
    ASSERT_NE(g, 0u);
    auto* p = static_cast<const unsigned char*>(win::LockResource(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(p, p + 300), expected);

    win::HRSRC n = win::FindResourceA(0, win::MAKEINTRESOURCEA(42), win::RT_RCDATA);
    ASSERT_NE(n, 0u);
    // A '#' followed by decimal digits is the text form of a numeric id, so "#42" and "#10" must
    // reach the resource found with MAKEINTRESOURCEA(42) and RT_RCDATA, whose number is 10.
    EXPECT_EQ(win::FindResourceA(0, "#42", "#10"), n);
    EXPECT_NE(n, r);
    EXPECT_EQ(win::SizeofResource(0, n), 300u);
    // A name is not a number, nor the other way round.
    EXPECT_EQ(win::FindResourceA(0, "42", win::RT_RCDATA), 0u);

    win::SetLastError(0);
    EXPECT_EQ(win::FindResourceA(0, "ABSENT", "BIN"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_NAME_NOT_FOUND);
    // The type is judged before the name: FOOBAT exists under BIN, yet an unknown type gives the
    // type error and not the name error.
    EXPECT_EQ(win::FindResourceA(0, "FOOBAT", "NOTYPE"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(win::LockResource(0x7FFFFFF0u), nullptr);
    EXPECT_EQ(win::LoadResource(0, 0x7FFFFFF0u), 0u);
}

TEST(BinaryResources, BitmapsAreKeptWithoutTheirFileHeader) {
    auto file = fixture("fleche.bmp");
    win::HRSRC r = win::FindResourceA(0, win::MAKEINTRESOURCEA(101), win::RT_BITMAP);
    ASSERT_NE(r, 0u);
    // A .bmp file starts with a 14-byte file header that a bitmap resource leaves out. The
    // resource must be 14 bytes shorter than the file and equal to it from byte 14 on. This is an
    // ASSERT because the comparison below reads that many bytes through p.
    ASSERT_EQ(win::SizeofResource(0, r), file.size() - 14);
    auto* p = static_cast<const unsigned char*>(win::LockResource(win::LoadResource(0, r)));
    EXPECT_EQ(std::vector<unsigned char>(p, p + file.size() - 14),
              std::vector<unsigned char>(file.begin() + 14, file.end()));
}

TEST(Cursors, ModuleCursorsAndIconsByName) {
    win::HMODULE program = win::GetModuleHandleA(nullptr);
    win::HCURSOR c = win::LoadCursorA(program, "DEPLACE");
    ASSERT_NE(c, 0u);
    // Asking again, in another case, must give the handle already handed out: module cursors are
    // shared, not copied at each load.
    EXPECT_EQ(win::LoadCursorA(program, "deplace"), c);
    const win::CursorInfo* info = win::cursor_info(c);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->icon);
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->hotspot.x, 5);
    EXPECT_EQ(info->hotspot.y, 7);
    EXPECT_EQ(info->file_size, fixture("deplace.cur").size());

    win::HICON i = win::LoadIconA(program, "QUILEX");
    ASSERT_NE(i, 0u);
    EXPECT_TRUE(win::cursor_info(i)->icon);
    EXPECT_EQ(win::cursor_info(i)->width, 16);
    // A cursor is not an icon.
    EXPECT_EQ(win::LoadIconA(program, "DEPLACE"), 0u);
    EXPECT_EQ(win::LoadCursorA(program, "FERME"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_TRUE(win::DestroyCursor(c));
    EXPECT_EQ(win::cursor_info(c), info); // shared: still there
}

TEST(Cursors, SystemCursorsAreSharedHandles) {
    win::HCURSOR arrow = win::LoadCursorA(0, win::IDC_ARROW);
    win::HCURSOR wait = win::LoadCursorA(0, win::IDC_WAIT);
    ASSERT_NE(arrow, 0u);
    ASSERT_NE(wait, 0u);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(win::LoadCursorA(0, win::IDC_WAIT), wait);
    // A system cursor keeps its predefined number, here the one behind IDC_WAIT.
    EXPECT_EQ(win::cursor_info(wait)->system_id, 32514);
    win::HICON app = win::LoadIconA(0, win::IDI_APPLICATION);
    ASSERT_NE(app, 0u);
    EXPECT_NE(app, arrow);
    EXPECT_EQ(win::LoadCursorA(0, win::MAKEINTRESOURCEA(1)), 0u);
    // With a module of 0 only the system's cursors are searched, so the program's own DEPLACE is
    // not found.
    EXPECT_EQ(win::LoadCursorA(0, "DEPLACE"), 0u);
    EXPECT_FALSE(win::DestroyIcon(arrow));
}

// An animated cursor: a RIFF "ACON" with its header chunk and a "fram" list
// of the frames given.
std::vector<unsigned char> animated(const std::vector<std::vector<unsigned char>>& frames) {
    // Builds one RIFF chunk: a four-letter id, the data length, the data, and a zero byte when the
    // length is odd so that the next chunk starts on an even offset. The length leaves out the
    // padding: 5 bytes of data give a length field of 5 and a chunk of 4 + 4 + 5 + 1 = 14 bytes.
    auto chunk = [](const char* id, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> out(id, id + 4);
        // The length is stored low byte first whatever the host's byte order: 300, or 0x12C,
        // becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(data.size() >> (8 * i)));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() & 1) out.push_back(0);
        return out;
    };
    // The list type comes first inside the LIST data, so it counts in that chunk's length. With no
    // frames the list holds these four bytes alone.
    std::vector<unsigned char> list = {'f', 'r', 'a', 'm'};
    for (const auto& f : frames) {
        const auto c = chunk("icon", f);
        list.insert(list.end(), c.begin(), c.end());
    }
    std::vector<unsigned char> body = {'A', 'C', 'O', 'N'};
    for (const auto& c : {chunk("anih", std::vector<unsigned char>(36, 0)), chunk("LIST", list)})
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

// Cursors from files: a .cur, the first frame of an .ani, and the files that
// are not cursors, cut or missing.
TEST(Cursors, CursorsFromFiles) {
    const auto cur = fixture("deplace.cur");
    ASSERT_FALSE(cur.empty());
    auto damaged = animated({cur});
    // Counting back from the end over the frame and its four length bytes lands on the lowest byte
    // of that length. This holds for a frame of even size, which has no padding after it. The low
    // byte of an even length is at most 0xFE, so 0xFF always makes it larger than the data that
    // follows.
    damaged[damaged.size() - cur.size() - 4] = 0xFF; // the frame's length past the end
    // The process id keeps two runs at the same time from sharing a directory.
    auto tmp = std::filesystem::temp_directory_path() / ("qx_cursors_" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp);
    ASSERT_TRUE(win::map_drive('V', tmp.string()));
    // One file to write, its content, and whether loading it must give a cursor. In MOVING.ANI the
    // second frame is an icon without the hot spot checked below, so finding 5 and 7 shows that
    // the first frame was taken.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool loads;
    } cases[] = {
        {"ONE.CUR", cur, true},
        {"MOVING.ANI", animated({cur, fixture("quilex.ico")}), true},
        {"EMPTY.ANI", animated({}), false},
        {"DAMAGED.ANI", damaged, false},
        {"CUT.CUR", std::vector<unsigned char>(cur.begin(), cur.begin() + 40), false},
        {"TEXT.CUR", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load below opens the file.
        std::ofstream(tmp / c.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        const win::HCURSOR h = win::LoadCursorFromFileA((std::string("V:\\") + c.name).c_str());
        EXPECT_EQ(h != 0, c.loads);
        if (!h) continue;
        win::ICONINFO info{};
        ASSERT_TRUE(win::GetIconInfo(h, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 5u) << "the cursor's own hot spot";
        EXPECT_EQ(info.yHotspot, 7u);
        // GetIconInfo hands out bitmaps that belong to the caller, so both are deleted here for
        // each cursor loaded.
        win::DeleteObject(info.hbmMask);
        win::DeleteObject(info.hbmColor);
        EXPECT_TRUE(win::DestroyCursor(h)) << "the caller's own";
        // A cursor read from a file is not shared: the first destruction really ends it and a
        // second one must fail. The module cursor above stays valid after the same call.
        EXPECT_FALSE(win::DestroyCursor(h));
    }
    EXPECT_EQ(win::LoadCursorFromFileA("V:\\NONE.CUR"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::LoadCursorFromFileA(nullptr), 0u);
    win::unmap_drive('V');
    std::filesystem::remove_all(tmp);
}

std::string query_text(const std::vector<unsigned char>& block, const char* path) {
    void* value = nullptr;
    win::UINT len = 0;
    if (!win::VerQueryValueA(block.data(), path, &value, &len)) return "<none>";
    const char* s = static_cast<const char*>(value);
    EXPECT_EQ(len, std::strlen(s) + 1);
    return s;
}

TEST(VersionInfo, ReadFromTheProgramsFile) {
    char path[win::MAX_PATH];
    ASSERT_GT(win::GetModuleFileNameA(0, path, sizeof path), 0u);
    // Starts at a value other than zero, so the check below proves that the call sets it.
    win::DWORD handle = 99;
    win::DWORD size = win::GetFileVersionInfoSizeA(path, &handle);
    EXPECT_EQ(handle, 0u);
    ASSERT_GT(size, 60u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(win::GetFileVersionInfoA(path, 0, size, block.data()));

    // The key joins a language and a code page in hexadecimal: 040C is French and 04E4 is 1252.
    // Each pair has its own block of strings.
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040C04E4\\FileVersion"), "5.53J");
    // Paths are matched without regard to case. The literal is cut after \xE9 because the
    // following 'c' is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(query_text(block, "\\stringfileinfo\\040c04e4\\productname"), "Quilex ex\xE9"
                                                                            "cution");
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040904E4\\FileVersion"), "5.53J (English)");
    // The English block has no ProductName, and the query must not fall back on the French one.
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040904E4\\ProductName"), "<none>");
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\04070000\\FileVersion"), "<none>");

    void* value = nullptr;
    win::UINT len = 0;
    ASSERT_TRUE(win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
    // Two translations of two 16-bit words each make 8 bytes: language first, then code page.
    ASSERT_EQ(len, 8u);
    win::WORD pairs[4];
    // Copying the bytes out avoids reading words through a pointer into the block that may not be
    // aligned for them.
    std::memcpy(pairs, value, sizeof pairs);
    EXPECT_EQ(pairs[0], 0x040C);
    EXPECT_EQ(pairs[1], 0x04E4);
    EXPECT_EQ(pairs[2], 0x0409);

    ASSERT_TRUE(win::VerQueryValueA(block.data(), "\\", &value, &len));
    ASSERT_EQ(len, sizeof(win::VS_FIXEDFILEINFO));
    win::VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, win::VS_FFI_SIGNATURE);
    // The high word is 5 and the low word is 0x35, or 53, in step with the "5.53" of the text
    // version.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00050035u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x0000000Au);
    EXPECT_EQ(fixed.dwFileType, win::VFT_APP);
}

TEST(VersionInfo, ATruncatedCopyIsNeverReadPastItsEnd) {
    char path[win::MAX_PATH];
    ASSERT_GT(win::GetModuleFileNameA(0, path, sizeof path), 0u);
    // Only 70 of the 80 bytes are offered to the call, so byte 70 must still hold the fill value.
    // The root value is answered from this shortened block, while the string lying deeper in it is
    // reported as absent.
    std::vector<unsigned char> block(80, 0xEE);
    ASSERT_TRUE(win::GetFileVersionInfoA(path, 0, 70, block.data()));
    EXPECT_EQ(block[70], 0xEE);
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040C04E4\\FileVersion"), "<none>");
    void* value = nullptr;
    win::UINT len = 0;
    EXPECT_TRUE(win::VerQueryValueA(block.data(), "\\", &value, &len));
}

TEST(VersionInfo, ModulesByNameWithoutLoadingThem) {
    win::DWORD h;
    // The module must not be loaded beforehand, or the same check after the size query would prove
    // nothing.
    ASSERT_EQ(win::GetModuleHandleA("QX553TST"), 0u);
    win::DWORD size = win::GetFileVersionInfoSizeA("QX553TST.DLL", &h);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(win::GetModuleHandleA("QX553TST"), 0u) << "reading the version loaded the module";
    std::vector<unsigned char> block(size);
    // The lower-case name without an extension must reach the same module as QX553TST.DLL.
    ASSERT_TRUE(win::GetFileVersionInfoA("qx553tst", 0, size, block.data()));
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040C04E4\\FileVersion"), "5.53J");
    EXPECT_EQ(query_text(block, "\\StringFileInfo\\040C04E4\\FileDescription"), "Module de test");

    win::SetLastError(0);
    EXPECT_EQ(win::GetFileVersionInfoSizeA("QX553ZZZ.DLL", &h), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // A module without a version block.
    EXPECT_EQ(win::GetFileVersionInfoSizeA("KERNEL32.DLL", &h), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_TYPE_NOT_FOUND);
    // A file that is not a shared object.
    ASSERT_TRUE(win::map_drive('F', std::string(QX_FIXTURES) + "/resources"));
    std::string bmp = "F:\\FLECHE.BMP";
    EXPECT_EQ(win::GetFileVersionInfoSizeA(bmp.c_str(), &h), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_TYPE_NOT_FOUND);
    unsigned char junk[8] = {};
    void* value;
    // A block whose header is all zeros has no root value to give.
    EXPECT_FALSE(win::VerQueryValueA(junk, "\\", &value, nullptr));
}

// Feeds many damaged copies of one shared object through the version calls. Most results are left
// unchecked, since a damaged file may or may not still hold a version. What counts is that the
// calls return, and that a size once announced can also be read.
TEST(VersionInfo, DamagedFilesAreReadSafely) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink does not terminate its result, so the string is built from the length returned.
    std::string dir(exe, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    std::ifstream in(dir + "/libqx553tst.so", std::ios::binary);
    std::vector<char> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(good.size(), 4096u);
    auto tmp = std::filesystem::temp_directory_path() / ("qx_version_" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp);
    ASSERT_TRUE(win::map_drive('V', tmp.string()));
    // The stream is closed before the file is queried, and each copy replaces the last one
    // entirely, so a short cut keeps no tail of a longer file. A failed ASSERT in here leaves only
    // the lambda, and the loops go on with the next copy.
    auto try_file = [&](const std::vector<char>& bytes) {
        std::ofstream(tmp / "damaged.so", std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        win::DWORD size = win::GetFileVersionInfoSizeA("V:\\DAMAGED.SO", nullptr);
        if (size) {
            std::vector<unsigned char> block(size);
            ASSERT_TRUE(win::GetFileVersionInfoA("V:\\DAMAGED.SO", 0, size, block.data()));
            void* value;
            win::UINT len;
            win::VerQueryValueA(block.data(), "\\StringFileInfo\\040C04E4\\FileVersion", &value,
                                &len);
        }
    };
    // The undamaged copy goes first and must give a version, which shows that the path and the
    // drive work before any damage is tried.
    try_file(good);
    EXPECT_GT(win::GetFileVersionInfoSizeA("V:\\DAMAGED.SO", nullptr), 0u);
    for (std::size_t cut :
         {std::size_t(0), std::size_t(10), std::size_t(64), good.size() / 2, good.size() - 1})
        try_file(std::vector<char>(good.begin(), good.begin() + static_cast<long>(cut)));
    // Every byte of the ELF header and of the section headers damaged in turn.
    std::uint64_t shoff;
    // In a 64-bit ELF file the offset of the section headers is the eight bytes at 0x28 of the
    // 64-byte file header.
    std::memcpy(&shoff, good.data() + 0x28, 8);
    std::vector<std::size_t> spots;
    for (std::size_t i = 0; i < 64; ++i)
        spots.push_back(i);
    // Takes one byte in seven from the section headers to the end of the file. Seven shares no
    // factor with the 64 bytes of a header, so successive headers are hit at different fields.
    for (std::size_t i = shoff; i < good.size(); i += 7)
        spots.push_back(i);
    // And every byte of the resource blob, version block included.
    const char magic[] = "QXRS";
    // The search stops at magic + 4 to leave out the literal's terminator.
    auto blob = std::search(good.begin(), good.end(), magic, magic + 4);
    ASSERT_NE(blob, good.end());
    std::size_t start = static_cast<std::size_t>(blob - good.begin());
    std::uint32_t total;
    // The blob's total size is the last field of its 28-byte header, at offset 24. The loop is
    // also bounded by the file's size.
    std::memcpy(&total, good.data() + start + 24, 4);
    for (std::size_t i = start; i < start + total && i < good.size(); ++i)
        spots.push_back(i);
    for (std::size_t at : spots) {
        auto bad = good;
        // Each round damages a single byte of a fresh copy. A mask other than zero always changes
        // the byte: 00 becomes A5.
        bad[at] = static_cast<char>(bad[at] ^ 0xA5);
        try_file(bad);
    }
    std::filesystem::remove_all(tmp);
}

// A blob of one string and one resource, for the checks of the reader.
std::vector<unsigned char> small_blob() {
    // The offsets written here must agree with the layout: header 0 to 28, one resource entry of
    // 24 bytes to 52, one string entry of 12 bytes to 64, then the data. A field added anywhere
    // shifts those after it, and the offsets in the damage table below with them.
    std::vector<unsigned char> b(win::rsrc::MAGIC, win::rsrc::MAGIC + 4);
    bytes::append_u32(b, 1);
    bytes::append_u32(b, 1);                                // resources
    bytes::append_u32(b, 28);                               // resource directory
    bytes::append_u32(b, 1);                                // strings
    bytes::append_u32(b, 52);                               // string directory
    bytes::append_u32(b, 80);                               // total
    for (unsigned v : {10u, 0u, 7u, 0u, 64u, 4u}) // type 10, name 7, data at 64
        bytes::append_u32(b, v);
    for (unsigned v : {3u, 72u, 2u}) // string 3 at 72, "hi"
        bytes::append_u32(b, v);
    b.resize(64, 0);
    // Placed at 64, "data" fills 64 to 68, four zeros follow, and "hi" falls at 72 as its entry
    // says. The literal's own terminator lands at 74, and the rest is filled with zeros up to 80.
    const char tail[] = "data\0\0\0\0hi";
    b.insert(b.end(), tail, tail + sizeof tail);
    b.resize(80, 0);
    return b;
}

TEST(ResourceBlob, ReaderChecksEveryOffset) {
    auto good = small_blob();
    auto view = win::rsrc::parse_blob(good.data(), good.size());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->strings.size(), 1u);
    EXPECT_STREQ(view->strings[0].text, "hi");
    ASSERT_EQ(view->resources.size(), 1u);
    EXPECT_EQ(view->resources[0].size, 4u);

    // Each case overwrites one 32-bit field of the valid blob, most of them so that something runs
    // past byte 80. A directory at 79 has no room for its 24-byte entry, data at 78 with size 4
    // would end at 82, size 17 from 64 ends at 81, and three string entries from 52 end at 88.
    struct Case {
        const char* what;
        std::size_t at;
        unsigned value;
    } cases[] = {
        {"magic", 0, 0x53525851u ^ 1},  {"version", 4, 2},       {"total past the end", 24, 81},
        {"resource count", 8, 1000000}, {"directory", 12, 79},   {"data offset", 44, 78},
        {"data size", 48, 17},          {"name offset", 40, 76}, {"string offset", 56, 79},
        {"string length", 60, 20},      {"string count", 16, 3},
    };
    for (const Case& c : cases) {
        auto bad = good;
        if (std::string(c.what) == "name offset") {
            // A name that runs to the end without a terminator.
            bad[76] = bad[77] = bad[78] = bad[79] = 'x';
        }
        // Writes the value low byte first, the order in which the blob stores its numbers.
        for (int i = 0; i < 4; ++i)
            bad[c.at + i] = static_cast<unsigned char>(c.value >> (8 * i));
        std::string why;
        EXPECT_FALSE(win::rsrc::parse_blob(bad.data(), bad.size(), &why)) << c.what;
        // A refusal must also come with a reason in the string passed.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Twenty bytes cannot hold the 28-byte header, so the reader must refuse before using the
    // later fields. The reason may be left out of the call.
    EXPECT_FALSE(win::rsrc::parse_blob(good.data(), 20));
}

} // namespace
