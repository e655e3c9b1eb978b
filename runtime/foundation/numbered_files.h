// Numbered files: every file the runtime opens is known by a small number
// that indexes one table of system handles. Every operation answers 1 (TRUE)
// for success and 0 for failure (-1 for sizes) and never throws; the system
// error of the last failure is kept in one value (FIC_dwGetDerniereErreur).
//
// Numbers: 1024 of them, handed out from 2 upwards, the most recently freed
// first. Members of application libraries are opened as files too, under the
// numbers 1000 + 1000 x slot + index (slots 0-19, indexes 0-999); that range
// is never a disk file: disk numbers run 2-999, then 21000-21025, and any
// number of the member range is refused here.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// The answer "no number".
constexpr std::uint16_t FIC_NUMERO_AUCUN = 65535;
// The file numbers of library members: [first, end).
constexpr int FIC_PREMIER_MEMBRE = 1000;
constexpr int FIC_FIN_MEMBRES = 21000;
constexpr bool FIC_bNumeroMembre(int number) {
    return number >= FIC_PREMIER_MEMBRE && number < FIC_FIN_MEMBRES;
}

// Open flags.
constexpr unsigned FIC_LECTURE = 0x0001;
constexpr unsigned FIC_ECRITURE = 0x0002;
constexpr unsigned FIC_PARTAGE_LECTURE = 0x0004;
constexpr unsigned FIC_PARTAGE_ECRITURE = 0x0008;
constexpr unsigned FIC_PARTAGE_TOUT = 0x0020;
constexpr unsigned FIC_EXISTANT = 0x8000; // without it the file is created or emptied

// Start and end of the layer, counted: the table exists from the first start
// to the matching end. The handle count goes to SetHandleCount; the first
// start also raises the process's descriptor limit so that every number can
// be open at once. The two last arguments are not read.
win::BOOL FIC_bInitFichiers(int handle_count, const char* = nullptr, const char* = nullptr);
// FALSE when the layer was not started.
win::BOOL FIC_bTermineFichiers();
// The system handle of a number in use; INVALID_HANDLE_VALUE otherwise.
win::HANDLE FIC_hGetHandle(int number);

win::BOOL FIC_nOuvre(const char* name, unsigned flags, std::uint16_t* number);
win::BOOL FIC_nOuvreExistant(const char* name, unsigned flags, std::uint16_t* number);
// Without `read`, anything short of `count` answers FALSE (the error is kept
// as it was).
win::BOOL FIC_bLit(int number, void* buffer, std::uint32_t count, std::uint32_t* read);
win::BOOL FIC_bEcrit(int number, const void* buffer, std::uint32_t count);
// Origin 0 start, 1 current position, 2 end.
win::BOOL FIC_bPositionne(int number, std::int32_t distance, int origin, std::uint32_t* position);
win::BOOL FIC_bTronque(int number, std::uint32_t position);
win::BOOL FIC_bVide(int number);
win::BOOL FIC_bFerme(int number);
std::int32_t FIC_lGetTaille(int number);
win::BOOL FIC_bVerrouille(int number, std::uint32_t offset, std::uint32_t length);
win::BOOL FIC_bDeverrouille(int number, std::uint32_t offset, std::uint32_t length);

// Dates as six words: year, month, day, hour, minute, second, in local time.
// Setting: a year of 65535 keeps the file's date, an hour of 65535 its time;
// seconds are stored to the even second below (DOS form).
win::BOOL FIC_bGetDateHeure(int number, std::uint16_t parts[6]);
win::BOOL FIC_bSetDateHeure(int number, const std::uint16_t parts[6]);

// The system error of the last failure, 0 after a success; a sharing
// violation is kept as "file not found" (2).
win::DWORD FIC_dwGetDerniereErreur();
// When not 0, every open shares reading and writing. Answers the previous value.
std::uint16_t FIC_nSetPartageForce(std::uint16_t value);

namespace fic {
// For tests: a call made before every write and truncation of this layer;
// when it answers false the operation fails as on a full disk. Null (the
// default) removes it.
using AvantEcriture = bool (*)(bool truncation);
void set_avant_ecriture(AvantEcriture hook);
// For the file-system calls beside this layer: keep the system's last error
// and answer FALSE, or note a success and answer TRUE.
win::BOOL echec();
win::BOOL succes();
// A file time (UTC) as the six date words, in local time.
void parties_locales(const win::FILETIME& utc, std::uint16_t parts[6]);
// Keeps critical-error boxes off for the duration of a call that may touch a
// drive, restoring the previous error mode afterwards.
class SansBoiteCritique {
public:
    SansBoiteCritique();
    ~SansBoiteCritique();
    SansBoiteCritique(const SansBoiteCritique&) = delete;
    SansBoiteCritique& operator=(const SansBoiteCritique&) = delete;

private:
    win::UINT previous_;
};
} // namespace fic

} // namespace qx
