#include "support/temp_data_dir.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/time.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace win;

// Shortens CreateFileA to the arguments these tests vary, and gives host paths for checking behind
// its back.
class FileHandles : public TempDataDir {
protected:
    HANDLE open(const char* name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                DWORD flags = 0) {
        return CreateFileA(name, access, share, nullptr, disposition, flags, 0);
    }
    // Host names are case-sensitive, so the caller has to give the spelling that is on disk.
    std::string path(const char* name) const { return c_dir() + "/" + name; }
};

TEST_F(FileHandles, CreationDispositions) {
    // One open attempt on a file that holds "old" or does not exist. The last error counts on
    // success too: opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS works and still
    // reports ERROR_ALREADY_EXISTS.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;       // last error after the call
        const char* after; // contents afterwards; null: no file
    } cases[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (auto& c : cases) {
        // Either spelling may be left by the previous case, as a new file is created as F.DAT
        // while an existing one keeps f.dat.
        std::filesystem::remove(path("f.dat"));
        std::filesystem::remove(path("F.DAT"));
        if (c.exists) write_file(path("f.dat"), "old");
        HANDLE h = open("C:\\F.DAT", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        SCOPED_TRACE(testing::Message()
                     << "disposition " << c.disposition << " exists " << c.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        // Zero is neither a handle nor the failure value, so callers must compare with
        // INVALID_HANDLE_VALUE.
        EXPECT_NE(h, 0u);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        std::string name = c.exists ? "f.dat" : "F.DAT"; // a new file takes the case asked for
        EXPECT_EQ(std::filesystem::exists(path(name.c_str())), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(read_file(path(name.c_str())), c.after);
        }
    }
    // A missing directory gives ERROR_PATH_NOT_FOUND, unlike the ERROR_FILE_NOT_FOUND of a missing
    // file in the table above.
    EXPECT_EQ(open("C:\\NODIR\\x", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(open("C:\\", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileHandles, ReadWriteSeekAndSize) {
    HANDLE h = open("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    // The file has 10 bytes, so 4 back from the end is position 6.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buf[100] = {};
    ASSERT_TRUE(ReadFile(h, buf, 100, &n, nullptr)); // a short count at the end
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "6789");
    // Reading at the end of the file succeeds with a count of 0; it is not an error.
    ASSERT_TRUE(ReadFile(h, buf, 100, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
    // 3 is none of the three seek origins.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // From position 5 this would land at -15. The refusal must not move the pointer, because
    // SetEndOfFile below cuts the file there.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u); // unchanged by the failures
    ASSERT_TRUE(SetEndOfFile(h));
    // Starts at a nonzero value to show that the call writes the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(read_file(path("data.bin")), "01234");
}

TEST_F(FileHandles, ShareModesBetweenTwoHandles) {
    write_file(path("shared.dat"), "abc");
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ,
                    SW = FILE_SHARE_WRITE;
    // The second open works when each handle's share mode allows the other's access. In the third
    // row the first handle writes but the second shares reading alone, so it is refused although
    // the first shares everything.
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},     // the first does not share writing
        {R | W, SR | SW, R, SR, false}, // the second would not share the first's writing
        {W, SR | SW, R, SR | SW, true},
        {R, 0, R, SR | SW, false}, // exclusive
        {R, SR | SW, R | W, SR | SW, true},
        {W, SW, W, SW, true},
        {W, SW, R, SR | SW, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
        HANDLE a = open("C:\\shared.dat", c.access1, c.share1);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        // Another spelling of the same path, so sharing has to be tracked by file and not by the
        // name given.
        HANDLE b = open("c:\\SHARED.DAT", c.access2, c.share2);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens);
        if (b == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        else
            CloseHandle(b);
        CloseHandle(a);
        // Once the first is closed, nothing stands in the way.
        b = open("C:\\shared.dat", c.access2, c.share2);
        EXPECT_NE(b, INVALID_HANDLE_VALUE);
        CloseHandle(b);
    }
    // A violation on CREATE_ALWAYS leaves the file as it was.
    HANDLE a = open("C:\\shared.dat", R, SR);
    // The sharing check has to come before the truncation, or a refused open would already have
    // emptied the file.
    EXPECT_EQ(open("C:\\shared.dat", W, SR, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(read_file(path("shared.dat")), "abc");
    // Deleting or moving a file held without FILE_SHARE_DELETE is a violation too.
    EXPECT_FALSE(DeleteFileA("C:\\shared.dat"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA("C:\\shared.dat", "C:\\moved.dat"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(a);
    // With FILE_SHARE_DELETE the file can be deleted while this handle is still open.
    a = open("C:\\shared.dat", R, SR | FILE_SHARE_DELETE);
    EXPECT_TRUE(DeleteFileA("C:\\shared.dat"));
    CloseHandle(a);
}

TEST_F(FileHandles, ByteLocksConflictBetweenHandlesOfOneProcess) {
    write_file(path("locks.dat"), std::string(100, 'x'));
    DWORD rw = GENERIC_READ | GENERIC_WRITE, both = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE a = open("C:\\locks.dat", rw, both);
    HANDLE b = open("C:\\locks.dat", GENERIC_READ, both);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFile(a, 10, 0, 5, 0));
    // Tried against the lock on bytes 10 to 14. {0, 11} reaches byte 10 and {14, 10} starts on the
    // last locked byte, so both fail; {15, 5} and {0, 10} just touch the range from outside and
    // succeed. Those two locks stay with b and matter below.
    struct Case {
        DWORD offset, length;
        bool locks;
    } cases[] = {
        {12, 1, false},         {0, 11, false}, {14, 10, false},
        {0, 0xFFFFFFFF, false}, {15, 5, true},  {0, 10, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        EXPECT_EQ(LockFile(b, c.offset, 0, c.length, 0) != 0, c.locks);
        if (!c.locks) {
            EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
        }
    }
    // The same handle cannot lock a range twice either.
    EXPECT_FALSE(LockFile(a, 12, 0, 1, 0));
    // Reading or writing a range that another handle locked fails.
    char buf[8];
    DWORD n;
    // Reads bytes 11 and 12, inside the range that a locked.
    SetFilePointer(b, 11, nullptr, FILE_BEGIN);
    EXPECT_FALSE(ReadFile(b, buf, 2, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    HANDLE w = open("C:\\locks.dat", GENERIC_WRITE, both);
    // Writes bytes 9 and 10: b holds the first and a the second.
    SetFilePointer(w, 9, nullptr, FILE_BEGIN);
    EXPECT_FALSE(WriteFile(w, "zz", 2, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    SetFilePointer(a, 11, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(a, buf, 2, &n, nullptr)); // the owner reads its range
    // Unlocking needs the exact range of the owner.
    EXPECT_FALSE(UnlockFile(b, 10, 0, 5, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    // The start matches but the length is 4 instead of 5, so the lock stays whole; part of a range
    // cannot be released.
    EXPECT_FALSE(UnlockFile(a, 10, 0, 4, 0));
    EXPECT_TRUE(UnlockFile(a, 10, 0, 5, 0));
    EXPECT_TRUE(LockFile(b, 12, 0, 1, 0));
    EXPECT_TRUE(UnlockFile(b, 12, 0, 1, 0));
    // Closing a handle releases its locks.
    ASSERT_TRUE(LockFile(a, 20, 0, 0xFFFFFFFF, 0)); // b still holds 0-9 and 15-19
    // The range starts at 20 and runs far past the 100-byte file, so byte 50 falls within it.
    EXPECT_FALSE(LockFile(w, 50, 0, 1, 0));
    CloseHandle(a);
    EXPECT_TRUE(LockFile(w, 50, 0, 1, 0));
    CloseHandle(b);
    CloseHandle(w);
}

TEST_F(FileHandles, ByteLocksAreSeenByOtherProcesses) {
    write_file(path("locks.dat"), "0123456789");
    HANDLE a = open("C:\\locks.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(LockFile(a, 0, 0, 1, 0)); // a read-only handle locks too
    // The child opens its own handle and reports through its exit status, since a failed
    // expectation there would not reach the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        HANDLE b = CreateFileA("C:\\locks.dat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, 0);
        // Byte 0 must be refused with a lock violation while byte 1 can be locked, which shows
        // that the range counts and not the file as a whole. The && order reads the last error
        // right after the refused call.
        bool blocked = b != INVALID_HANDLE_VALUE && !LockFile(b, 0, 0, 1, 0) &&
                       GetLastError() == ERROR_LOCK_VIOLATION && LockFile(b, 1, 0, 1, 0);
        ::_exit(blocked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(a);
}

TEST_F(FileHandles, ReadOnlyFileRefusesWritesAndStaysAsItWas) {
    write_file(path("ro.txt"), "keep me");
    ASSERT_TRUE(SetFileAttributesA("C:\\RO.TXT", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), FILE_ATTRIBUTE_READONLY);
    // CREATE_ALWAYS and TRUNCATE_EXISTING would empty the file, so the refusal must come before
    // any change; the contents are compared at the end.
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING, OPEN_ALWAYS}) {
        EXPECT_EQ(open("C:\\ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << disposition;
    }
    HANDLE h = open("C:\\ro.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at 99 to show that a failed write sets the count to 0.
    DWORD n = 99;
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(SetEndOfFile(h));
    CloseHandle(h);
    EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The source does not exist, so this copy fails whatever the target; the next one has a real
    // source and is stopped by the attribute.
    EXPECT_FALSE(CopyFileA("C:\\README.NONE", "C:\\ro.txt", FALSE));
    write_file(path("other.txt"), "other");
    EXPECT_FALSE(CopyFileA("C:\\other.txt", "C:\\ro.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(path("ro.txt")), "keep me");
    // Clearing the attribute makes it writable again.
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    // NORMAL stands for no other attribute being set.
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
}

TEST_F(FileHandles, DeleteOnCloseAndHandleIds) {
    // The flag ties the file's life to the handle: it exists while a is open and is gone after
    // CloseHandle.
    HANDLE a = open("C:\\tmp.dat", GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    HANDLE b = open("C:\\tmp2.dat", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(is_file_handle(a));
    EXPECT_TRUE(std::filesystem::exists(path("tmp.dat")));
    CloseHandle(a);
    // A closed handle's number must stop being recognised as a file handle.
    EXPECT_FALSE(is_file_handle(a));
    EXPECT_FALSE(std::filesystem::exists(path("tmp.dat")));
    CloseHandle(b);
}

TEST_F(FileHandles, FileTimesRoundTrip) {
    HANDLE h = open("C:\\t.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    // 31 December 1999, 23:59:58. The third field is the day of the week, which the conversion
    // ignores, so 0 will do.
    SYSTEMTIME st{1999, 12, 0, 31, 23, 59, 58, 0};
    FILETIME ft, back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // Sets the last write time alone; null leaves out the creation and access times.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &back));
    EXPECT_EQ(filetime_value(back), filetime_value(ft));
    CloseHandle(h);
    WIN32_FIND_DATAA fd;
    // Reads the time again by name after the handle is closed, so it must have reached the file
    // itself.
    HANDLE s = FindFirstFileA("C:\\T.DAT", &fd);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(filetime_value(fd.ftLastWriteTime), filetime_value(ft));
    FindClose(s);
}

} // namespace
