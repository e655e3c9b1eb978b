// Accelerator tables: keys that stand for menu commands.
#pragma once

#include "win/user.h"

namespace win {

constexpr BYTE FVIRTKEY = 0x01; // `key` is a virtual key, else a character
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// With `out` null, answers the count of entries; else copies up to `count`
// of them and answers how many.
int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count);
// A key message matching an entry becomes WM_COMMAND (1 in the high word)
// sent to `hwnd`, or WM_SYSCOMMAND for a system-menu command; answers
// whether the message was taken.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);

} // namespace win
