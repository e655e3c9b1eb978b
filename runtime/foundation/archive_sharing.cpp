// Sharing an application library between processes, and changing it so that
// a change cut short at any write leaves a library that reads, holding either
// the old members or the new ones.
//
// Locks are byte-range locks of the library file, as programs of the system
// share such files:
// - byte 0 of the header is the writers' lock, held from the start of a
//   change to its end; readers never read that byte (it is taken as "M"),
//   so a long write holds up no reader;
// - bytes 1-127 are the directory lock, held only while the header and
//   directory are read or written, so that nobody sees half a directory.
// A change starts from the directory on disk, since another process may
// have changed it. Its writes come in an order where each leaves a sound
// library: member data first, at the end of the file; then the directory
// records (a record beyond the count in use is not part of the library);
// then the header, whose count or capacity takes them in; a record that the
// change replaces is marked removed last (of two complete records of one
// name, the later is the member).
#include "layer/bytes.h"
#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "foundation/numbered_files.h"
#include "win/last_error.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

namespace qx {

using bytes::get_u16;
using bytes::get_u32;
using bytes::put_u16;
using bytes::put_u32;

namespace {

constexpr std::uint32_t kWriterByte = 0;
constexpr std::uint32_t kDirectoryFrom = 1, kDirectoryLength = BIB_TAILLE_ENTETE - 1;
// How long a lock held by another process is waited for.
constexpr auto kWait = std::chrono::seconds(10);
constexpr std::uint32_t kCopyPiece = 65000;
constexpr char kSignature[] = "TDRAVELO ";

bool wait_lock(const BIBSLOT& s, std::uint32_t offset, std::uint32_t length) {
    auto deadline = std::chrono::steady_clock::now() + kWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (FIC_bVerrouille(s.fichier, s.base + offset, length))
            return true;
        if (FIC_dwGetDerniereErreur() != win::ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void unlock(const BIBSLOT& s, std::uint32_t offset, std::uint32_t length) {
    FIC_bDeverrouille(s.fichier, s.base + offset, length);
}

// The directory lock for a scope.
class DirectoryLock {
public:
    explicit DirectoryLock(const BIBSLOT& s) : s_(s), held_(wait_lock(s, kDirectoryFrom, kDirectoryLength)) {}
    ~DirectoryLock() {
        if (held_)
            unlock(s_, kDirectoryFrom, kDirectoryLength);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool held() const { return held_; }

private:
    const BIBSLOT& s_;
    bool held_;
};

bool complete(const std::uint8_t* r) {
    return get_u16(r, bibr::Etat) == 1 && r[0] != 0 && r[0] != bibr::Supprime;
}

// Checks a header and directory read from outside against the library's size:
// the limits of the format, the directory inside the file, every complete
// member inside the data area, no two complete members overlapping.
bool valid_library(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& directory,
                   std::uint32_t size) {
    const std::uint8_t* h = header.data();
    std::uint32_t cap = get_u16(h, bibh::Capacite), used = get_u16(h, bibh::Utilises);
    if (cap == 0 || cap > BIB_MAX_MEMBRES || used > cap)
        return false;
    std::uint32_t data_start = BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * cap;
    if (data_start > size)
        return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    for (std::uint32_t i = 0; i < used; ++i) {
        const std::uint8_t* r = directory.data() + BIB_TAILLE_ENREG * i;
        if (!complete(r))
            continue;
        std::uint32_t off = get_u32(r, bibr::Offset), len = get_u32(r, bibr::Taille);
        if (off < data_start || off > size || len > size - off)
            return false;
        if (len)
            runs.emplace_back(off, len);
    }
    std::sort(runs.begin(), runs.end());
    for (std::size_t k = 1; k < runs.size(); ++k)
        if (runs[k - 1].first + runs[k - 1].second > runs[k].first)
            return false;
    return true;
}

// Of two complete records of one name the earlier is taken as removed: a
// replacement cut short before its last write leaves both.
void drop_replaced(std::vector<std::uint8_t>& directory, int used) {
    std::map<std::string, int> seen;
    for (int i = 0; i < used; ++i) {
        std::uint8_t* r = directory.data() + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(i);
        if (!complete(r))
            continue;
        std::string name = bib::record_name(r);
        for (char& ch : name)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        auto [it, fresh] = seen.emplace(name, i);
        if (!fresh) {
            std::uint8_t* old = directory.data() + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(it->second);
            put_u16(old, bibr::Etat, 0);
            old[0] = bibr::Supprime;
            it->second = i;
        }
    }
}

// Copies `count` bytes of the file from `from` to `to` (regions apart).
bool copy_within(int file, std::uint32_t from, std::uint32_t to, std::uint32_t count) {
    std::vector<std::uint8_t> piece(std::min(kCopyPiece, std::max<std::uint32_t>(count, 1)));
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(piece.size()), count - done);
        if (!bib::read_at(file, from + done, piece.data(), n) || !bib::write_at(file, to + done, piece.data(), n))
            return false;
        done += n;
    }
    return true;
}

bool write_zeros(int file, std::uint32_t at, std::uint32_t count) {
    std::vector<std::uint8_t> zeros(std::min(kCopyPiece, std::max<std::uint32_t>(count, 1)), 0);
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(zeros.size()), count - done);
        if (!bib::write_at(file, at + done, zeros.data(), n))
            return false;
        done += n;
    }
    return true;
}

} // namespace

namespace bib {

bool read_at(int file, std::uint32_t at, void* buffer, std::uint32_t count) {
    if (!FIC_bPositionne(file, static_cast<std::int32_t>(at), 0, nullptr))
        return false;
    std::uint32_t got = 0;
    return FIC_bLit(file, buffer, count, &got) && got == count;
}

bool write_at(int file, std::uint32_t at, const void* buffer, std::uint32_t count) {
    return FIC_bPositionne(file, static_cast<std::int32_t>(at), 0, nullptr) && FIC_bEcrit(file, buffer, count);
}

Lecture read_directory(BIBSLOT& s, bool inside, std::uint32_t member_size) {
    DirectoryLock lock(s);
    if (!lock.held())
        return Lecture::unreadable;
    std::vector<std::uint8_t> header(BIB_TAILLE_ENTETE, 0);
    header[0] = 'M';
    if (!read_at(s.fichier, s.base + 1, header.data() + 1, BIB_TAILLE_ENTETE - 1))
        return Lecture::unreadable;
    if (std::memcmp(header.data() + 1, kSignature, 9) != 0)
        return Lecture::not_library;
    // Data is written before the directory that names it, so the size taken
    // under the lock covers every member of the directory read.
    std::uint32_t limit = member_size;
    if (!inside) {
        std::int32_t size = FIC_lGetTaille(s.fichier);
        limit = size < 0 || static_cast<std::uint32_t>(size) < s.base ? 0 : static_cast<std::uint32_t>(size) - s.base;
    }
    std::uint32_t cap = get_u16(header.data(), bibh::Capacite);
    if (cap == 0 || cap > BIB_MAX_MEMBRES || BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * cap > limit)
        return Lecture::damaged;
    std::vector<std::uint8_t> directory(BIB_TAILLE_ENREG * cap, 0);
    if (!read_at(s.fichier, s.base + BIB_TAILLE_ENTETE, directory.data(), BIB_TAILLE_ENREG * cap))
        return Lecture::unreadable;
    if (!valid_library(header, directory, limit))
        return Lecture::damaged;
    drop_replaced(directory, get_u16(header.data(), bibh::Utilises));
    s.entete = std::move(header);
    s.repertoire = std::move(directory);
    s.taille_totale = limit;
    return Lecture::ok;
}

bool begin_change(BIBCONTEXTE* c, int slot, bool reread) {
    BIBSLOT& s = c->slots[slot];
    if (s.lecture_seule)
        return false;
    if (s.changement > 0) {
        ++s.changement;
        return true;
    }
    // Another library of this context on the same file, in a change: it
    // would wait for itself.
    for (int k = 0; k < BIB_NB_BIBLIS; ++k)
        if (k != slot && c->slots[k].changement > 0 && std::strcmp(c->slots[k].chemin, s.chemin) == 0)
            return false;
    if (!wait_lock(s, kWriterByte, 1))
        return false;
    s.changement = 1;
    if (reread && read_directory(s, false, 0) != Lecture::ok) {
        end_change(c, slot);
        return false;
    }
    return true;
}

void end_change(BIBCONTEXTE* c, int slot) {
    BIBSLOT& s = c->slots[slot];
    if (s.changement > 0 && --s.changement == 0)
        unlock(s, kWriterByte, 1);
}

bool write_directory(BIBCONTEXTE* c, int slot) {
    BIBSLOT& s = c->slots[slot];
    int used = in_use(s), cap = capacity(s);
    for (int i = used; i < cap; ++i)
        std::memset(record(s, i), 0, BIB_TAILLE_ENREG);
    // A new member being written keeps its name in its record meanwhile.
    for (const auto& [fn, m] : c->membres)
        if (m.slot == slot && m.nouveau && m.index < cap)
            std::memcpy(record(s, m.index), m.nom, 13);
    DirectoryLock lock(s);
    return lock.held() &&
           write_at(s.fichier, s.base + BIB_TAILLE_ENTETE, s.repertoire.data(),
                    BIB_TAILLE_ENREG * static_cast<std::uint32_t>(cap)) &&
           write_at(s.fichier, s.base, s.entete.data(), BIB_TAILLE_ENTETE);
}

bool write_header(BIBCONTEXTE* c, int slot) {
    BIBSLOT& s = c->slots[slot];
    DirectoryLock lock(s);
    return lock.held() && write_at(s.fichier, s.base, s.entete.data(), BIB_TAILLE_ENTETE);
}

bool write_record(BIBCONTEXTE* c, int slot, int index) {
    BIBSLOT& s = c->slots[slot];
    DirectoryLock lock(s);
    return lock.held() && write_at(s.fichier, s.base + BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(index),
                                   record(s, index), BIB_TAILLE_ENREG);
}

bool grow_directory(BIBCONTEXTE* c, int slot, int grow) {
    BIBSLOT& s = c->slots[slot];
    int cap = capacity(s);
    std::uint32_t delta = BIB_TAILLE_ENREG * static_cast<std::uint32_t>(grow);
    std::uint32_t old_start = BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(cap);
    std::uint32_t new_start = old_start + delta;
    std::uint32_t old_end = s.taille_totale;
    std::uint32_t end = std::max(old_end, new_start);
    std::vector<std::uint8_t> directory = s.repertoire;
    directory.resize(directory.size() + delta, 0);
    std::vector<std::uint8_t> header = s.entete;
    put_u16(header.data(), bibh::Capacite, static_cast<std::uint16_t>(cap + grow));

    // 1. The members whose data lies where the new records go are copied to
    // the end; the file reaches the end of the new directory at least. The
    // library on disk is unchanged but for bytes past its end.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moved; // old offset, new offset
    bool ok = old_end >= new_start || write_zeros(s.fichier, s.base + old_end, new_start - old_end);
    for (int i = 0; ok && i < in_use(s); ++i) {
        std::uint8_t* r = directory.data() + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(i);
        std::uint32_t off = get_u32(r, bibr::Offset), size = get_u32(r, bibr::Taille);
        if (!complete(r) || off >= new_start)
            continue;
        ok = copy_within(s.fichier, s.base + off, s.base + end, size);
        moved.emplace_back(off, end);
        put_u32(r, bibr::Offset, end);
        put_u32(r, bibr::Place, size);
        end += size;
    }
    ok = ok && FIC_bVide(s.fichier);
    if (!ok) {
        FIC_bTronque(s.fichier, s.base + old_end);
        return false;
    }
    // 2. The records take the new offsets (the old capacity still holds:
    // the same members, read from their copies); 3. the header takes the new
    // capacity; 4. the new records are cleared.
    {
        DirectoryLock lock(s);
        ok = lock.held() && write_at(s.fichier, s.base + BIB_TAILLE_ENTETE, directory.data(), old_start - BIB_TAILLE_ENTETE) &&
             FIC_bVide(s.fichier) && write_at(s.fichier, s.base, header.data(), BIB_TAILLE_ENTETE) &&
             FIC_bVide(s.fichier) && write_zeros(s.fichier, s.base + old_start, delta);
    }
    if (!ok) {
        // Whichever writes were made, the file holds a sound library.
        read_directory(s, false, 0);
        return false;
    }
    s.repertoire = std::move(directory);
    s.entete = std::move(header);
    s.taille_totale = end;
    for (auto& [fn, m] : c->membres)
        for (auto [from, to] : moved)
            if (m.slot == slot && m.offset == from)
                m.offset = to;
    return true;
}

bool still_in_place(BIBCONTEXTE* c, BIBMEMBREOUVERT& m) {
    BIBSLOT& s = c->slots[m.slot];
    // A library inside another file never grows; a writer holds the lock.
    if (!s.seule || s.base != 0 || s.changement > 0)
        return true;
    std::uint8_t word[2];
    if (!read_at(s.fichier, s.base + bibh::Capacite, word, 2)) {
        DirectoryLock lock(s);
        if (!lock.held() || !read_at(s.fichier, s.base + bibh::Capacite, word, 2))
            return false;
    }
    if (get_u16(word, 0) == capacity(s))
        return true;
    if (read_directory(s, false, 0) != Lecture::ok)
        return false;
    for (int i = 0; i < in_use(s); ++i) {
        const std::uint8_t* r = record(s, i);
        if (complete(r) && equal_no_case(record_name(r), m.nom) && get_u32(r, bibr::Taille) == m.ancienne_taille &&
            get_u16(r, bibr::Date) == m.date && get_u16(r, bibr::Heure) == m.heure) {
            m.offset = get_u32(r, bibr::Offset);
            return true;
        }
    }
    // Replaced or removed since: its bytes stay unless the directory now
    // covers them.
    return m.offset >= BIB_TAILLE_ENTETE + BIB_TAILLE_ENREG * static_cast<std::uint32_t>(capacity(s));
}

} // namespace bib

} // namespace qx
