// Links on a drive: followed while they stay on it, refused otherwise, by
// every call that opens, creates, lists, moves or deletes; and a directory
// swapped for a link to outside and back, over and over, while those calls
// go through it, never lets them read or change anything outside (the loop
// runs at least QX_LINK_RACE_SECONDS, 1 by default; 10 for the long run). Each
// test runs with the kernel's resolution beneath a directory and with the
// component-by-component walk that replaces it on older kernels.
#include "support/temp_data_dir.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/profile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace win;

class Links : public TempDataDir, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        if (GetParam()) ::setenv("QX_NO_OPENAT2", "1", 1);
        outside = root + "/outside";
        write_file(c_dir() + "/box/data.txt", "inside");
        write_file(c_dir() + "/box/data.ini", "[s]\r\nk=inside\r\n");
        write_file(outside + "/data.txt", "OUTSIDE");
        write_file(outside + "/data.ini", "[s]\r\nk=OUTSIDE\r\n");
        write_file(outside + "/victim.txt", "victim");
        write_file(outside + "/only_outside.txt", "o");
        // The spare name holds a link to outside; exchanging it with the
        // directory swaps the two in one step.
        ASSERT_EQ(::symlink(outside.c_str(), (c_dir() + "/spare").c_str()), 0);
    }
    void TearDown() override {
        ::unsetenv("QX_NO_OPENAT2");
        TempDataDir::TearDown();
    }
    static double seconds() {
        const char* s = std::getenv("QX_LINK_RACE_SECONDS");
        return s ? std::atof(s) : 1.0;
    }
    std::string outside;
};

TEST_P(Links, LinksOnTheDriveAreFollowedAndOthersRefused) {
    std::string box = c_dir() + "/box";
    ASSERT_EQ(::symlink("box", (c_dir() + "/relative").c_str()), 0);
    ASSERT_EQ(::symlink(box.c_str(), (c_dir() + "/absolute").c_str()), 0);
    ASSERT_EQ(::symlink("../box/data.txt", (box + "/up_and_back.txt").c_str()), 0);
    ASSERT_EQ(::symlink("../../outside", (box + "/escape").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/data.txt").c_str(), (box + "/far.txt").c_str()), 0);
    for (const char* name : {"C:\\relative\\data.txt", "C:\\absolute\\data.txt",
                             "C:\\box\\up_and_back.txt", "C:\\absolute\\up_and_back.txt"}) {
        HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        char buf[16] = {};
        DWORD n = 0;
        EXPECT_TRUE(ReadFile(h, buf, sizeof buf - 1, &n, nullptr));
        EXPECT_EQ(std::string(buf, n), "inside") << name;
        CloseHandle(h);
    }
    EXPECT_TRUE(WritePrivateProfileStringA("s", "via", "link", "C:\\absolute\\data.ini"));
    EXPECT_EQ(read_file(box + "/data.ini"), "[s]\r\nk=inside\r\nvia=link\r\n");
    EXPECT_TRUE(CreateDirectoryA("C:\\relative\\made", nullptr));
    EXPECT_TRUE(MoveFileA("C:\\absolute\\made", "C:\\relative\\moved"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\absolute\\moved"));
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA("C:\\absolute\\data.*", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FindClose(f);
    // Leaving the drive, by a relative or an absolute link.
    struct Refused {
        const char* name;
    } refused[] = {{"C:\\box\\escape\\data.txt"}, {"C:\\box\\far.txt"}};
    for (auto& r : refused) {
        HANDLE h = CreateFileA(r.name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << r.name;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << r.name;
        EXPECT_FALSE(DeleteFileA(r.name)) << r.name;
        EXPECT_FALSE(SetFileAttributesA(r.name, FILE_ATTRIBUTE_READONLY)) << r.name;
        char value[16] = {};
        GetPrivateProfileStringA("s", "k", "none", value, sizeof value, r.name);
        EXPECT_STREQ(value, "none") << r.name;
    }
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "x", "C:\\box\\escape\\data.ini"));
    EXPECT_FALSE(CreateDirectoryA("C:\\box\\escape\\made", nullptr));
    EXPECT_FALSE(MoveFileA("C:\\box\\data.txt", "C:\\box\\escape\\data2.txt"));
    EXPECT_EQ(FindFirstFileA("C:\\box\\escape\\*", &fd), INVALID_HANDLE_VALUE);
    // A link leading outside is listed by its name only: nothing of the file
    // it names (size, times, attributes) shows.
    f = FindFirstFileA("C:\\box\\far.*", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "far.txt");
    EXPECT_EQ(fd.nFileSizeLow, DWORD(0)); // not the 7 bytes of "OUTSIDE"
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(f);
    EXPECT_EQ(GetFileAttributesA("C:\\box\\far.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\box\\escape\\only_outside.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(read_file(outside + "/data.txt"), "OUTSIDE");
    EXPECT_EQ(read_file(outside + "/data.ini"), "[s]\r\nk=OUTSIDE\r\n");
    EXPECT_FALSE(std::filesystem::exists(outside + "/made"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/data2.txt"));
    EXPECT_TRUE(std::filesystem::exists(box + "/data.txt"));
}

TEST_P(Links, SwappedLinksNeverLeadOutside) {
    std::atomic<bool> stop{false};
    std::string box = c_dir() + "/box", spare = c_dir() + "/spare";
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, box.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
    });
    int tries = 0, inside_reads = 0, outside_reads = 0, outside_changes = 0;
    // The loop runs its time and then on until some read went through the
    // directory itself: on a loaded machine a turn can take seconds (each
    // profile write waits for the disk), and a handful of turns may all
    // meet the link. It gives up after a minute.
    auto start = std::chrono::steady_clock::now();
    auto until = start + std::chrono::duration<double>(seconds());
    auto give_up = start + std::chrono::seconds(60);
    for (auto now = start; now < until || (inside_reads == 0 && now < give_up);
         now = std::chrono::steady_clock::now()) {
        ++tries;
        // Reading.
        HANDLE h = CreateFileA("C:\\box\\data.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, 0);
        if (h != INVALID_HANDLE_VALUE) {
            char buf[16] = {};
            DWORD n = 0;
            ReadFile(h, buf, sizeof buf - 1, &n, nullptr);
            std::string got(buf, n);
            if (got == "inside") ++inside_reads;
            if (got == "OUTSIDE") ++outside_reads;
            CloseHandle(h);
        }
        char value[16] = {};
        GetPrivateProfileStringA("s", "k", "", value, sizeof value, "C:\\box\\data.ini");
        if (std::string(value) == "OUTSIDE") ++outside_reads;
        // Listing.
        WIN32_FIND_DATAA fd;
        HANDLE f = FindFirstFileA("C:\\box\\*", &fd);
        if (f != INVALID_HANDLE_VALUE) {
            do
                if (std::string(fd.cFileName) == "only_outside.txt") ++outside_reads;
            while (FindNextFileA(f, &fd));
            FindClose(f);
        }
        // Creating, writing, moving and deleting.
        h = CreateFileA("C:\\box\\made.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        WritePrivateProfileStringA("s", "w", "1", "C:\\box\\data.ini");
        CreateDirectoryA("C:\\box\\newdir", nullptr);
        RemoveDirectoryA("C:\\box\\newdir");
        MoveFileA("C:\\box\\made.txt", "C:\\box\\moved.txt");
        DeleteFileA("C:\\box\\moved.txt");
        DeleteFileA("C:\\box\\made.txt");
        DeleteFileA("C:\\box\\victim.txt");
        SetFileAttributesA("C:\\box\\victim.txt", FILE_ATTRIBUTE_READONLY);
        if (std::filesystem::exists(outside + "/made.txt") ||
            std::filesystem::exists(outside + "/moved.txt") ||
            std::filesystem::exists(outside + "/newdir") ||
            !std::filesystem::exists(outside + "/victim.txt"))
            ++outside_changes;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outside_reads, 0) << "of " << tries << " tries";
    EXPECT_EQ(outside_changes, 0) << "of " << tries << " tries";
    EXPECT_EQ(read_file(outside + "/data.ini"), "[s]\r\nk=OUTSIDE\r\n");
    EXPECT_EQ(read_file(outside + "/victim.txt"), "victim");
    auto perms = std::filesystem::status(outside + "/victim.txt").permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    // The race was run: some reads went through the directory itself.
    EXPECT_GT(inside_reads, 0) << "of " << tries << " tries";
}

INSTANTIATE_TEST_SUITE_P(Resolution, Links, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Walk" : "Kernel"; });

} // namespace
