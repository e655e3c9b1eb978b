// Copies of disk files and library members, block by block, and the drive
// queries the copies use.
#include "foundation/file_system.h"
#include "foundation/archive_members.h"
#include "foundation/numbered_files.h"
#include "win/files.h"
#include "win/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Block counts go to BIB_bLit and BIB_bEcrit as 16-bit values, so this must stay at or below
// 65535.
constexpr std::uint32_t kCopyBlock = 65000;
constexpr std::uint32_t kBigBlock = 2097152;

bool executable_image(const char* name) {
    std::string n = name ? name : "";
    std::size_t dot = n.rfind('.');
    if (dot == std::string::npos)
        return false;
    // The text after the last dot is compared whole, so a dot in a directory name, as in
    // a.dll\file, does not count as an extension.
    std::string ext = n.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".EXE" || ext == ".DLL";
}

// The directory of a path, with its final separator.
std::string directory_of(const char* name) {
    std::string n = name ? name : "";
    std::size_t sep = n.find_last_of("\\/");
    return sep == std::string::npos ? std::string() : n.substr(0, sep + 1);
}

// Whether the first byte of an open disk file is locked by another holder,
// where byte locks work at all.
bool first_byte_locked(BIBCONTEXTE* c, int number, const char* name) {
    if (FIC_bNumeroMembre(number) || !BIB_bVerrouille(c, number, 0))
        return false;
    // A refused lock counts only where the directory supports byte locks; a name without a
    // directory is not checked further.
    std::string dir = directory_of(name);
    return dir.empty() || FIC_bVerrouillagePossible(dir.c_str());
}

// Gives zeroed memory, or null when the allocation fails; free_block finds the handle again from
// the pointer.
void* block(std::uint32_t size) { return win::GlobalLock(win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, size)); }
void free_block(void* p) {
    if (p)
        win::GlobalFree(win::GlobalHandle(p));
}

} // namespace

// Opens a block-by-block read that BIB_bLitBloc continues and BIB_vFinLecture ends. A number of 2
// or more is a file the caller already has open: it is read from its start and left open at the
// end. On failure everything taken here is released, so the caller has nothing to end.
win::BOOL BIB_bDebutLecture(BIBCONTEXTE* c, const char* name, int number, char substitute, BIBLECTURE* r) {
    if (!c || !r)
        return win::FALSE;
    *r = BIBLECTURE{};
    std::uint16_t n = FIC_NUMERO_AUCUN;
    if (number >= 2) {
        n = static_cast<std::uint16_t>(number);
    } else {
        int lib = c->courante >= 0 ? c->courante + BIB_PREMIER_NUMERO : -1;
        if (!name || !BIB_bOuvreFichierLecture(c, name, &n, lib))
            return win::FALSE;
        r->opened = true;
    }
    r->number = n;
    // Moving to the end gives the size; a negative answer is a failure, caught below.
    std::int32_t size = BIB_lPositionne(c, n, 0, 2);
    std::uint32_t start = 0;
    if (size >= 1 && first_byte_locked(c, n, name)) {
        // A locked first byte can be replaced only in an executable image, whose first byte is
        // known beforehand. Another file, or a call without a substitute, is refused.
        if (!substitute || !executable_image(name)) {
            BIB_vFinLecture(c, r);
            return win::FALSE;
        }
        r->substitute = substitute;
        start = 1;
    }
    if (size < 0 || BIB_lPositionne(c, n, static_cast<std::int32_t>(start), 0) != static_cast<std::int32_t>(start)) {
        BIB_vFinLecture(c, r);
        return win::FALSE;
    }
    r->left = static_cast<std::uint32_t>(size) - start;
    // The buffer is never larger than the file needs, and at least one byte, so that an empty file
    // does not ask for an empty block.
    r->capacity = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(size), 1, kCopyBlock);
    r->buffer = static_cast<std::uint8_t*>(block(r->capacity));
    if (!r->buffer) {
        BIB_vFinLecture(c, r);
        return win::FALSE;
    }
    return win::TRUE;
}

// A success with size 0 is the end of the data; FALSE is a read failure. With 130001 bytes and a
// substitute, the blocks are 65000 (the substitute and 64999 read), 65000 and 1, then 0.
win::BOOL BIB_bLitBloc(BIBCONTEXTE* c, BIBLECTURE* r, const std::uint8_t** out, std::uint32_t* size) {
    *out = r->buffer;
    *size = 0;
    std::uint32_t at = 0;
    if (r->substitute) {
        r->buffer[at++] = static_cast<std::uint8_t>(r->substitute);
        // Cleared once used, so that only the first block carries it.
        r->substitute = 0;
    }
    std::uint32_t n = std::min(r->left, r->capacity - at);
    if (n && !BIB_bLit(c, r->number, r->buffer + at, static_cast<std::uint16_t>(n)))
        return win::FALSE;
    r->left -= n;
    *size = at + n;
    return win::TRUE;
}

// Works on a half-started read too: a null buffer is skipped, and the file is closed only if
// BIB_bDebutLecture opened it. The reset makes a second call harmless.
void BIB_vFinLecture(BIBCONTEXTE* c, BIBLECTURE* r) {
    if (!r)
        return;
    free_block(r->buffer);
    if (r->opened)
        BIB_bFerme(c, r->number);
    *r = BIBLECTURE{};
}

win::BOOL BIB_bCopieFichierBib(BIBCONTEXTE* c, const char* target, const char* source, int source_number,
                               char substitute) {
    if (!c || !target)
        return win::FALSE;
    BIBLECTURE r;
    if (!BIB_bDebutLecture(c, source, source_number, substitute, &r))
        return win::FALSE;
    std::uint16_t date = 0, time = 0;
    BIB_bGetDateHeure(c, r.number, &date, &time);
    // A disk file is written under a temporary name beside it and put in its
    // place once complete, so that a copy that fails (a full disk) leaves an
    // existing file as it was.
    bool member = target[0] == '|';
    char written[win::MAX_PATH] = {};
    if (member) {
        UTIL_nCopieN(written, target, win::MAX_PATH - 1);
    } else {
        // The temporary file goes in the target's own directory, so the final move stays on one
        // volume. For C:\a\b.txt that is C:\a\, and for a bare name the current directory.
        std::string dir = target;
        std::size_t sep = dir.find_last_of("\\/:");
        dir = sep == std::string::npos ? "." : dir.substr(0, sep + 1);
        if (win::GetTempFileNameA(dir.c_str(), "QXC", 0, written) == 0) {
            BIB_vFinLecture(c, &r);
            return win::FALSE;
        }
    }
    std::uint16_t out = FIC_NUMERO_AUCUN;
    int lib = c->courante >= 0 ? c->courante + BIB_PREMIER_NUMERO : -1;
    bool ok = BIB_bCreeFichier(c, written, &out, lib) != 0;
    for (;;) {
        const std::uint8_t* data = nullptr;
        std::uint32_t n = 0;
        // A failed creation also leaves through here, so that one clean-up path serves each
        // failure from this point on.
        if (!ok || !BIB_bLitBloc(c, &r, &data, &n)) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!BIB_bEcrit(c, out, const_cast<std::uint8_t*>(data), static_cast<std::uint16_t>(n))) {
            ok = false;
            break;
        }
    }
    // The source is closed before the move, since the target may be the same file and an open file
    // could block its replacement.
    BIB_vFinLecture(c, &r);
    if (ok) {
        BIB_bSetDateHeure(c, date, time, 0x20);
        // The move runs only after a successful close, so an incompletely written file never
        // replaces the target. The number is then forgotten, so that the clean-up does not abandon
        // a file already closed.
        ok = BIB_bFerme(c, out) && (member || win::MoveFileExA(written, target, win::MOVEFILE_REPLACE_EXISTING));
        out = FIC_NUMERO_AUCUN;
    }
    if (ok)
        return win::TRUE;
    if (out != FIC_NUMERO_AUCUN)
        BIB_vAbandonne(c, out);
    // GetTempFileNameA has created the file itself, so it is removed even when nothing was written
    // to it.
    if (!member)
        FIC_bSupprime(written);
    return win::FALSE;
}

// Copies from `offset` of the source to the start of a new destination, and answers the source
// offset reached, from which a later call can go on. Negative answers: -1 for bad arguments or an
// unusable source, -2 when the destination cannot be opened, -3 for too little room, -4 when the
// data written does not read back the same.
std::int32_t FIC_bCopieFichier(BIBCONTEXTE* c, const char* source, const char* destination, std::int32_t limit,
                               std::int32_t offset) {
    if (!source || !destination || offset < 0)
        return -1;
    // Drives are numbered from 1 for A, so C: gives 3; a destination without a drive letter uses
    // the current drive.
    int drive = destination[0] && destination[1] == ':'
                    ? std::toupper(static_cast<unsigned char>(destination[0])) - 'A' + 1
                    : FIC_cDisqueCourant() - 'A' + 1;
    double room = FIC_lEspaceLibre(c, drive);
    if (limit >= 0 && room > limit)
        room = limit;
    // The 2048 bytes come off the smaller of free space and limit: a limit of 10000 copies at most
    // 7952 bytes. A negative limit means none.
    room -= 2048;
    if (room < 1)
        return -3;
    std::uint16_t in = FIC_NUMERO_AUCUN, out = FIC_NUMERO_AUCUN;
    if (!FIC_nOuvreExistant(source, FIC_LECTURE | FIC_PARTAGE_LECTURE | FIC_PARTAGE_ECRITURE, &in))
        return -1;
    bool substitute = false;
    // A copy that starts further on does not read byte 0, so its lock does not matter then.
    if (offset == 0 && first_byte_locked(c, in, source)) {
        if (!executable_image(source)) {
            FIC_bFerme(in);
            return -1;
        }
        substitute = true;
    }
    FIC_bSupprime(destination);
    if (!FIC_nOuvre(destination, FIC_LECTURE | FIC_ECRITURE, &out)) {
        FIC_bFerme(in);
        return -2;
    }
    auto* data = static_cast<std::uint8_t*>(block(kBigBlock + 1));
    auto* check = static_cast<std::uint8_t*>(block(kBigBlock + 1));
    std::int32_t answer = offset;
    auto left = static_cast<std::uint32_t>(room);
    bool failed = !data || !check;
    while (!failed) {
        std::uint32_t at = 0, got = 0;
        std::uint32_t from = static_cast<std::uint32_t>(answer);
        // The locked byte is supplied here and reading starts at byte 1, with one byte less asked
        // for so that the block keeps its size.
        if (substitute && from == 0) {
            data[0] = 'M';
            at = 1;
            from = 1;
        }
        if (!FIC_bPositionne(in, static_cast<std::int32_t>(from), 0, nullptr) ||
            !FIC_bLit(in, data + at, kBigBlock - at, &got))
            break;
        std::uint32_t n = at + got;
        if (got == 0)
            break;
        bool last = false;
        // The block that reaches the room left is cut to it and ends the copy: with 7952 left and
        // 20000 read, 7952 are written and the answer grows by 7952.
        if (n >= left) {
            n = left;
            last = true;
        }
        std::uint32_t back = 0;
        // The destination starts at 0 whatever the source offset, hence the subtraction. Each
        // block is read back and compared before it counts as copied.
        if (!FIC_bPositionne(out, answer - offset, 0, nullptr) || !FIC_bEcrit(out, data, n) ||
            !FIC_bPositionne(out, answer - offset, 0, nullptr) || !FIC_bLit(out, check, n, &back) || back != n ||
            std::memcmp(data, check, n) != 0) {
            answer = -4;
            break;
        }
        answer += static_cast<std::int32_t>(n);
        left -= n;
        if (last || left == 0)
            break;
    }
    free_block(data);
    free_block(check);
    std::uint16_t parts[6];
    // The source's date and time are passed on only when no error code was set, and while both
    // files are still open.
    if (answer >= 0 && FIC_bGetDateHeure(in, parts))
        FIC_bSetDateHeure(out, parts);
    FIC_bFerme(in);
    FIC_bFerme(out);
    return answer;
}

std::int32_t FIC_lEspaceLibre(BIBCONTEXTE*, int drive) {
    // Outside A to Z the answer is -1, which FIC_bCopieFichier then takes as too little room.
    if (drive < 1 || drive > 26)
        return -1;
    return FIC_lInfoLecteur(static_cast<char>('A' + drive - 1), 0);
}

win::BOOL FIC_bRepertoireCourant(BIBCONTEXTE*, char* buffer, int size) {
    return FIC_bRepertoireDisque(0, buffer, size);
}

char FIC_cDisqueCourant() { return FIC_cGetDisqueCourant(); }

} // namespace qx
