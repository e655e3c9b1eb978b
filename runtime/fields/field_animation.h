// Animated images of fields (images, image buttons and buttons showing an
// image): their timer started on the control window when it is made, and
// the timer's step, which shows the next frame.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// Bits of an image's animation flags (the first word of its descriptor,
// beside imagedesc::Anime).
namespace animation {
constexpr std::uint16_t Mode = 0x0003, Cycle = 1, AllerRetour = 3, ApresClic = 0x0020, Clique = 0x0040,
                        Arriere = 0x8000;
}

// Starts the animation of the field's image on its new control window
// (kinds 8, 13 and 15, unless the window is open in the window editor);
// 1 for any other field. FALSE when the timer cannot be started.
win::BOOL CHAMP_bDemarreImage(win::HWND control, CHAMPOBJET* field);

// The timer procedure of animated images (the window is the field's
// control): the next frame by the animation mode (cycle, or back and forth;
// after a click only when asked), drawn off screen over the window's
// background and copied to the control.
void wRUN_TimerImage(win::HWND window, win::UINT message, win::UINT_PTR id, win::DWORD time);

// The frame after `index` of `count` by the animation flags, which may
// change (direction, clicked). Out-of-range indices count as frame 0.
int IMAGE_nImageSuivante(std::uint16_t* flags, int index, int count);

} // namespace qx
