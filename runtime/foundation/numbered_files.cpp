// The table of file numbers and the operations on open files.
#include "foundation/numbered_files.h"

#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/system.h"
#include "win/time.h"

#include <sys/resource.h>

namespace qx {

namespace {

// Entry 0 heads the ring of free numbers (its handle word holds the table
// size), entry 1 the ring of numbers in use; entries 2-1025 are the numbers.
struct Entry {
    // The links are table indexes, not pointers, and both ring heads sit in the same array, so
    // taking an entry out of a ring needs no special case at either end.
    std::uint16_t next;
    std::uint16_t previous;
    win::HANDLE handle; // INVALID_HANDLE_VALUE when free
};

constexpr int kNumbers = 1024;
// The two heads make 1026 entries, so the last entry is 1025.
constexpr int kEntries = kNumbers + 2;
constexpr int kFree = 0;
constexpr int kUsed = 1;
// Entries from here on carry numbers above the library-member range.
constexpr int kHighEntries = FIC_PREMIER_MEMBRE;

// The table pointer is null exactly while starts is 0; the lookups rely on this to refuse every
// number before the first start and after the last end.
struct NumberedFiles {
    win::HGLOBAL block = 0;
    Entry* table = nullptr;
    int starts = 0;
    win::DWORD last_error = 0;
    std::uint16_t forced_sharing = 0;
};
NumberedFiles files;

// Translates a file number into its table entry, or -1 outside the two disk ranges. Numbers 2-999
// are their own entries; the heads 0 and 1 and the member numbers are refused, so no caller can
// reach a ring head through a number.
int entry_of(int number) {
    if (number >= 2 && number < kHighEntries)
        return number;
    // The upper range is 26 numbers long: 21000 gives entry 1000 and 21025 gives entry 1025.
    if (number >= FIC_FIN_MEMBRES && number < FIC_FIN_MEMBRES + (kEntries - kHighEntries))
        return number - FIC_FIN_MEMBRES + kHighEntries;
    return -1;
}

// Inverse of entry_of, for an entry from 2 on: entry 999 stays 999, entry 1000 becomes 21000.
int number_of(int entry) {
    return entry < kHighEntries ? entry : entry - kHighEntries + FIC_FIN_MEMBRES;
}

// Joins the neighbours of the entry in whichever ring holds it. The entry's own links stay stale,
// so it must be linked into a ring again right after.
void unlink(int e) {
    Entry* t = files.table;
    t[t[e].previous].next = t[e].next;
    t[t[e].next].previous = t[e].previous;
}

// The old first entry is read through the head twice, so the head's next link must be overwritten
// last. In an empty ring the head is its own neighbour, and the same four steps still hold.
void link_after(int head, int e) {
    Entry* t = files.table;
    t[e].next = t[head].next;
    t[e].previous = static_cast<std::uint16_t>(head);
    t[t[head].next].previous = static_cast<std::uint16_t>(e);
    t[head].next = static_cast<std::uint16_t>(e);
}

// The first free entry, or -1.
int free_entry() {
    if (!files.table)
        return -1;
    // An empty free ring leads back to its head, entry 0, which the test below 2 catches.
    int e = files.table[kFree].next;
    if (e < 2 || files.table[e].handle != win::INVALID_HANDLE_VALUE)
        return -1;
    return e;
}

// Moves a free entry to the ring in use and stores its handle. It must follow a successful open,
// since a stored INVALID_HANDLE_VALUE would make the entry look free.
int take_number(int e, win::HANDLE h) {
    unlink(e);
    link_after(kUsed, e);
    files.table[e].handle = h;
    return number_of(e);
}

// The entry of a number in use, or -1.
int used_entry(int number) {
    if (!files.table)
        return -1;
    int e = entry_of(number);
    if (e < 0 || files.table[e].handle == win::INVALID_HANDLE_VALUE)
        return -1;
    return e;
}

// Linking right behind the head makes this number the next one given out. The handle is
// overwritten here, so a caller that still has to close it must read it first.
void free_number(int e) {
    unlink(e);
    link_after(kFree, e);
    files.table[e].handle = win::INVALID_HANDLE_VALUE;
}

// Lets every number be open at once: the soft descriptor limit often stops
// at 1024, below what the table and the process's own descriptors need.
void raise_descriptor_limit() {
    constexpr rlim_t wanted = 4096;
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= wanted)
        return;
    // The soft limit can go no higher than the hard one: with a hard limit of 2048 it becomes
    // 2048, with 8192 or none it becomes 4096.
    lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max > wanted ? wanted : lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
}

// Gives the operations below their handle. They answer failure on INVALID_HANDLE_VALUE without
// calling echec, so a wrong number leaves the kept error as it was.
win::HANDLE handle_of(int number) {
    int e = used_entry(number);
    return e < 0 ? win::INVALID_HANDLE_VALUE : files.table[e].handle;
}

} // namespace

namespace fic {

// Reads the system's last error, so it has to run before another system call can replace it. The
// constant FALSE lets an operation end with it in one return.
win::BOOL echec() {
    win::DWORD err = win::GetLastError();
    files.last_error = err == win::ERROR_SHARING_VIOLATION ? win::ERROR_FILE_NOT_FOUND : err;
    return win::FALSE;
}

win::BOOL succes() {
    files.last_error = 0;
    return win::TRUE;
}

SansBoiteCritique::SansBoiteCritique() : previous_(win::SetErrorMode(win::SEM_FAILCRITICALERRORS)) {}
SansBoiteCritique::~SansBoiteCritique() { win::SetErrorMode(previous_); }

} // namespace fic

win::BOOL FIC_bInitFichiers(int handle_count, const char*, const char*) {
    // A nested start only counts; its handle count is not used, and numbers already open keep
    // their entries.
    if (files.starts > 0) {
        ++files.starts;
        return win::TRUE;
    }
    // The block is locked once and stays so until the last end, which keeps the table pointer
    // valid in between.
    win::HGLOBAL block =
        win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT | win::GMEM_SHARE, kEntries * sizeof(Entry));
    auto* table = block ? static_cast<Entry*>(win::GlobalLock(block)) : nullptr;
    if (!table) {
        if (block)
            win::GlobalFree(block);
        return win::FALSE;
    }
    files.block = block;
    files.table = table;
    // The free ring starts complete: its head points to entry 2 and back to entry 1025.
    table[kFree] = {2, kEntries - 1, kNumbers};
    table[kUsed] = {kUsed, kUsed, 0};
    // Chains the numbers in rising order, with both ends closing on the free head, so the first
    // opens get 2, 3, 4 and so on.
    for (int e = 2; e < kEntries; ++e)
        table[e] = {static_cast<std::uint16_t>(e + 1 < kEntries ? e + 1 : kFree),
                    static_cast<std::uint16_t>(e - 1 >= 2 ? e - 1 : kFree), win::INVALID_HANDLE_VALUE};
    files.starts = 1;
    files.last_error = 0;
    files.forced_sharing = 0;
    raise_descriptor_limit();
    win::SetHandleCount(static_cast<win::UINT>(handle_count));
    return win::TRUE;
}

win::BOOL FIC_bTermineFichiers() {
    if (files.starts <= 0)
        return win::FALSE;
    // Only the end that matches the first start goes on to close files and release the table.
    if (--files.starts > 0)
        return win::TRUE;
    // Files still open are closed with the table, so that no descriptor and
    // no share-mode entry outlives the layer.
    for (int e = files.table[kUsed].next; e != kUsed; e = files.table[e].next)
        win::CloseHandle(files.table[e].handle);
    win::GlobalUnlock(files.block);
    win::GlobalFree(files.block);
    // Resets the forced sharing and the kept error too, and leaves a null table, so later lookups
    // answer failure instead of reading freed memory.
    files = NumberedFiles{};
    return win::TRUE;
}

win::HANDLE FIC_hGetHandle(int number) { return handle_of(number); }

win::BOOL FIC_nOuvre(const char* name, unsigned flags, std::uint16_t* number) {
    if (number)
        *number = FIC_NUMERO_AUCUN;
    // A number is taken before the file is opened, so that a file is never
    // created or emptied when it could not be used.
    int e = free_entry();
    // A layer that was not started also arrives here, since free_entry answers -1 without a table.
    if (e < 0) {
        files.last_error = win::ERROR_TOO_MANY_OPEN_FILES;
        return win::FALSE;
    }
    win::DWORD access = ((flags & FIC_LECTURE) ? win::GENERIC_READ : 0) |
                        ((flags & FIC_ECRITURE) ? win::GENERIC_WRITE : 0);
    win::DWORD share = ((flags & FIC_PARTAGE_LECTURE) ? win::FILE_SHARE_READ : 0) |
                       ((flags & FIC_PARTAGE_ECRITURE) ? win::FILE_SHARE_WRITE : 0);
    // The forced value widens the sharing asked for and does not narrow it.
    if ((flags & FIC_PARTAGE_TOUT) || files.forced_sharing)
        share |= win::FILE_SHARE_READ | win::FILE_SHARE_WRITE;
    // The last member is FALSE so that child processes do not inherit the handle.
    win::SECURITY_ATTRIBUTES security{sizeof(win::SECURITY_ATTRIBUTES), nullptr, win::FALSE};
    win::HANDLE h;
    {
        fic::SansBoiteCritique quiet;
        h = win::CreateFileA(name, access, share, &security,
                             (flags & FIC_EXISTANT) ? win::OPEN_EXISTING : win::CREATE_ALWAYS,
                             win::FILE_FLAG_RANDOM_ACCESS, 0);
    }
    if (h == win::INVALID_HANDLE_VALUE)
        return fic::echec();
    // The entry chosen above leaves the free ring only now, so a failed open uses up no number.
    int n = take_number(e, h);
    if (number)
        *number = static_cast<std::uint16_t>(n);
    return fic::succes();
}

win::BOOL FIC_nOuvreExistant(const char* name, unsigned flags, std::uint16_t* number) {
    return FIC_nOuvre(name, flags | FIC_EXISTANT, number);
}

// Reads until the system call succeeds or fails for good, adding up partial counts. With a count
// pointer, a short read is a success and the caller compares the counts; the pointer is set to 0
// first, so a wrong number reports 0 bytes.
win::BOOL FIC_bLit(int number, void* buffer, std::uint32_t count, std::uint32_t* read) {
    if (read)
        *read = 0;
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    auto* at = static_cast<unsigned char*>(buffer);
    std::uint32_t total = 0;
    for (;;) {
        win::DWORD got = 0;
        // Each pass asks only for what is missing: after 40 of 100 bytes and error 997, the next
        // call reads 60 bytes at offset 40.
        win::BOOL ok = win::ReadFile(h, at ? at + total : nullptr, count - total, &got, nullptr);
        total += got;
        if (ok)
            break;
        win::DWORD err = win::GetLastError();
        // Only errors 997 and 162 lead to another pass, and only while bytes are missing. The
        // other failures still report the bytes already read.
        if ((err != 997 && err != 162) || total >= count) {
            if (read)
                *read = total;
            return fic::echec();
        }
    }
    if (read) {
        *read = total;
        return fic::succes();
    }
    if (total < count)
        return win::FALSE;
    return fic::succes();
}

namespace {

fic::AvantEcriture before_write = nullptr;

// False when the test hook makes this write fail as on a full disk.
bool write_allowed(bool truncation) {
    if (!before_write || before_write(truncation))
        return true;
    // Sets the error a real full disk would leave, so that echec records it in the usual way.
    win::SetLastError(win::ERROR_DISK_FULL);
    return false;
}

} // namespace

void fic::set_avant_ecriture(AvantEcriture hook) { before_write = hook; }

win::BOOL FIC_bEcrit(int number, const void* buffer, std::uint32_t count) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    // Writing nothing from a buffer succeeds without asking the test hook and without clearing the
    // kept error.
    if (buffer && count == 0)
        return win::TRUE;
    if (!write_allowed(false))
        return fic::echec();
    fic::SansBoiteCritique quiet;
    win::DWORD written = 0;
    if (!win::WriteFile(h, buffer, count, &written, nullptr))
        return fic::echec();
    // The system may report success for a partial write; it is turned into a full-disk failure
    // here. The bytes already written stay in the file.
    if (written != count) {
        win::SetLastError(win::ERROR_DISK_FULL);
        return fic::echec();
    }
    return fic::succes();
}

win::BOOL FIC_bPositionne(int number, std::int32_t distance, int origin, std::uint32_t* position) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE || origin < 0 || origin > 2)
        return win::FALSE;
    // The value INVALID_SET_FILE_POINTER can also be a real position, so only the last error tells
    // them apart; it must be cleared before the call.
    win::SetLastError(0);
    win::DWORD at = win::SetFilePointer(h, distance, nullptr, static_cast<win::DWORD>(origin));
    if (at == win::INVALID_SET_FILE_POINTER && win::GetLastError() != 0)
        return fic::echec();
    if (position)
        *position = at;
    return fic::succes();
}

// The file is cut at its current position, so it is positioned first and its pointer stays there
// afterwards. The move has already happened when the test hook refuses the cut.
win::BOOL FIC_bTronque(int number, std::uint32_t position) {
    if (!FIC_bPositionne(number, static_cast<std::int32_t>(position), 0, nullptr))
        return win::FALSE;
    if (!write_allowed(true))
        return fic::echec();
    if (!win::SetEndOfFile(handle_of(number)))
        return fic::echec();
    return fic::succes();
}

// Flushes the file's buffers to the disk; the contents are kept.
win::BOOL FIC_bVide(int number) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    if (!win::FlushFileBuffers(h))
        return fic::echec();
    return fic::succes();
}

win::BOOL FIC_bFerme(int number) {
    int e = used_entry(number);
    if (e < 0)
        return win::FALSE;
    win::HANDLE h = files.table[e].handle;
    // The handle was copied above because this call overwrites it. The number is free again even
    // when closing the handle then fails.
    free_number(e);
    if (!win::CloseHandle(h))
        return fic::echec();
    return fic::succes();
}

std::int32_t FIC_lGetTaille(int number) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return -1;
    // As for positions, the failure value may be a real size, so the last error is cleared to
    // decide.
    win::SetLastError(0);
    win::DWORD size = win::GetFileSize(h, nullptr);
    if (size == win::INVALID_FILE_SIZE && win::GetLastError() != 0) {
        fic::echec();
        return -1;
    }
    // Notes the success directly, because the answer is a size and not the TRUE of succes.
    files.last_error = 0;
    return static_cast<std::int32_t>(size);
}

namespace {

// Offsets and lengths are 32-bit; the zeros passed are their high halves.
win::BOOL lock_range(int number, std::uint32_t offset, std::uint32_t length, bool lock) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    win::BOOL ok = lock ? win::LockFile(h, offset, 0, length, 0) : win::UnlockFile(h, offset, 0, length, 0);
    return ok ? fic::succes() : fic::echec();
}

} // namespace

win::BOOL FIC_bVerrouille(int number, std::uint32_t offset, std::uint32_t length) {
    return lock_range(number, offset, length, true);
}

win::BOOL FIC_bDeverrouille(int number, std::uint32_t offset, std::uint32_t length) {
    return lock_range(number, offset, length, false);
}

namespace {

bool last_write_parts(win::HANDLE h, std::uint16_t parts[6]) {
    win::FILETIME utc{};
    if (!win::GetFileTime(h, nullptr, nullptr, &utc))
        return false;
    fic::parties_locales(utc, parts);
    return true;
}

} // namespace

namespace fic {

// Callers rely on the order of the words: 0-2 are the date, 3-5 the time. Weekday and milliseconds
// are dropped.
void parties_locales(const win::FILETIME& utc, std::uint16_t parts[6]) {
    win::FILETIME local{};
    win::SYSTEMTIME st{};
    win::FileTimeToLocalFileTime(&utc, &local);
    win::FileTimeToSystemTime(&local, &st);
    const std::uint16_t out[6] = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    for (int k = 0; k < 6; ++k)
        parts[k] = out[k];
}

} // namespace fic

win::BOOL FIC_bGetDateHeure(int number, std::uint16_t parts[6]) {
    win::HANDLE h = handle_of(number);
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    return last_write_parts(h, parts) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bSetDateHeure(int number, const std::uint16_t parts[6]) {
    win::HANDLE h = handle_of(number);
    std::uint16_t file[6];
    if (h == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    // The present date is read in local time, the same form as the argument, so that kept and new
    // halves can be mixed.
    if (!last_write_parts(h, file))
        return fic::echec();
    bool keep_date = parts[0] >= 65535, keep_time = parts[3] >= 65535;
    if (keep_date && keep_time)
        return fic::succes();
    // Date and time each come whole from one source: with a year of 65535 the three date words are
    // the file's, and the time words the caller's.
    const std::uint16_t* d = keep_date ? file : parts;
    const std::uint16_t* t = keep_time ? file : parts;
    // The upper limits tested next are the widths of the packed fields, not the calendar: month 13
    // passes them and is left to the conversion call.
    int year = d[0], month = d[1], day = d[2], hour = t[3], minute = t[4], second = t[5];
    // The DOS form holds years 1980-2107; other values would wrap into a
    // different date.
    if (year < 1980 || year > 2107 || month > 15 || day > 31 || hour > 31 || minute > 63 || second > 63) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return fic::echec();
    }
    // Packs 7 bits of year, 4 of month and 5 of day: 15 July 1998 gives 18 * 512 + 7 * 32 + 15 =
    // 9455.
    auto dos_date = static_cast<win::WORD>((year - 1980) * 512 + month * 32 + day);
    // Packs 5 bits of hour, 6 of minute and 5 of half seconds: 13:45:31 gives 26624 + 1440 + 15 =
    // 28079, which reads back as 13:45:30.
    auto dos_time = static_cast<win::WORD>(hour * 2048 + minute * 32 + second / 2);
    win::FILETIME local{}, utc{};
    // The packed value is local time while SetFileTime takes UTC, hence the second conversion. The
    // chain stops at the first failure, whose error echec then records.
    if (!win::DosDateTimeToFileTime(dos_date, dos_time, &local) || !win::LocalFileTimeToFileTime(&local, &utc) ||
        !win::SetFileTime(h, nullptr, nullptr, &utc))
        return fic::echec();
    return fic::succes();
}

win::DWORD FIC_dwGetDerniereErreur() { return files.last_error; }

// Takes effect at the next open; files already open keep their sharing. The first start and the
// last end set it back to 0.
std::uint16_t FIC_nSetPartageForce(std::uint16_t value) {
    std::uint16_t previous = files.forced_sharing;
    files.forced_sharing = value;
    return previous;
}

} // namespace qx
