// Animation timers of images (image_animation.h).
#include "drawing/image_animation.h"

#include "drawing/images.h"
#include "fields/field_animation.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "win/user.h"
#include "windows/event_hooks.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {
namespace d = imagedesc;
// Starts and stops the timer that animates an image descriptor. The descriptor carries the state:
// a nonzero Timer field means running, and TimerId is the id held in the shared registry.
// IMAGE_bDemarreAnimation writes both fields once the timer and its registration have succeeded,
// and IMAGE_vArreteAnimation gives both back.
constexpr std::uint32_t kMessageTimer = 177;
} // namespace

void IMAGE_vArreteAnimation(win::HWND window, IMAGEDESC* image, win::BOOL reset_cells) {
    if (!image)
        return;
    bytes::put_u16(image->b, d::Animation, std::uint16_t(bytes::get_u16(image->b, d::Animation) & ~d::Anime));
    bytes::put_u16(image->b, d::Options,
                   std::uint16_t(bytes::get_u16(image->b, d::Options) & ~d::OptionTransparente));
    // With no timer running this part is skipped, so stopping twice does no harm.
    if (bytes::get_u32(image->b, d::Timer)) {
        const std::uint32_t id = bytes::get_u32(image->b, d::TimerId);
        if (IDREGISTRE* ids = EVT_pGetRegistreIds())
            EVT_bSupprimeId(ids, id);
        win::KillTimer(window, id);
        bytes::put_u32(image->b, d::Timer, 0);
        bytes::put_u32(image->b, d::TimerId, 0);
    }
    // The five bytes are the flags, the delay and the inset byte; the field at offset 5 follows
    // them and gets its 1 back.
    std::memset(image->b, 0, 5);
    bytes::put_u16(image->b, d::Un5, 1);
    // Without the reset the cell grid and the current index stay, so the image keeps showing the
    // cell it stopped on.
    if (reset_cells) {
        bytes::put_u16(image->b, d::Lignes, 1);
        bytes::put_u16(image->b, d::Colonnes, 1);
        bytes::put_u16(image->b, d::Un11, 1);
        bytes::put_i16(image->b, d::Indice, 0);
    }
    IMAGE_vSetCouleurTransparente(image, 0xFFFFFFFF);
}

win::BOOL IMAGE_bDemarreAnimation(win::HWND window, IMAGEDESC* image) {
    // A running timer is left alone; starting another would overwrite the id needed to stop the
    // first.
    if (!image || bytes::get_u16(image->b, d::Animation) == 0 || bytes::get_u32(image->b, d::Timer))
        return win::TRUE;
    IDREGISTRE* ids = EVT_pGetRegistreIds();
    if (!ids)
        return MSG_bErreur(EXE_pGetBibContexte(), kMessageTimer);
    // The id is looked up first but registered after SetTimer succeeds, so a failed start leaves
    // no id taken.
    const std::uint32_t id = EVT_nPremierIdLibre(ids);
    // A negative delay becomes 0, which Windows raises to its own minimum.
    const win::UINT_PTR timer =
        win::SetTimer(window, id, win::UINT(std::max<int>(bytes::get_i16(image->b, d::Delai), 0)), wRUN_TimerImage);
    if (!timer)
        return MSG_bErreur(EXE_pGetBibContexte(), kMessageTimer);
    if (!EVT_nAjouteId(ids, id)) {
        // A timer whose id the registry does not hold would be given again.
        win::KillTimer(window, timer);
        return MSG_bErreur(EXE_pGetBibContexte(), kMessageTimer);
    }
    bytes::put_u32(image->b, d::Timer, std::uint32_t(timer));
    bytes::put_u32(image->b, d::TimerId, id);
    return win::TRUE;
}

} // namespace qx
