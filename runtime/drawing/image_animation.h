// The animation timer of animated images: started on the window of the
// field that shows the image, its id taken from the registry of menu and
// timer ids, and stopped when the image changes or the field goes.
#pragma once

#include "drawing/image_desc.h"
#include "win/types.h"

namespace qx {

// Stops the timer, clears the animation and the transparent colour; with
// `reset_cells` the image becomes a single cell again.
void IMAGE_vArreteAnimation(win::HWND window, IMAGEDESC* image, win::BOOL reset_cells);
// Starts the timer of an animated image (TRUE when there is nothing to
// start); message 177 when no timer can be started or registered.
win::BOOL IMAGE_bDemarreAnimation(win::HWND window, IMAGEDESC* image);

} // namespace qx
