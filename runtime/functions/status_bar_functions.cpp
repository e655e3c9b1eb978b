// The status bar from the language: `Message` shows a text in the first cell
// of the calling window's bar; `Jauge` shows, updates or removes its gauge.
#include "drawing/colours.h"
#include "fields/status_bar_painting.h"
#include "functions/frame_args.h"
#include "functions/window_library.h"
#include "links/message_bar.h"
#include "windows/process_runs.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace qx {

namespace {

constexpr win::COLORREF kMarine = 0x800000, kRouge = 0x0000FF, kBlanc = 0xFFFFFF;
constexpr std::size_t kLongueurTexte = 100;
constexpr std::int32_t kTotalDefaut = 100;

// The window of the code that calls; null when none runs.
FENCONTEXTE* calling_window(CADREAPPEL* f) {
    return FEN_pGetFenetreContexte(frame_context(f));
}

} // namespace

win::BOOL QRBIB3_bMessage(CADREAPPEL* f) {
    if (FENCONTEXTE* w = calling_window(f)) {
        const std::string text = arg_syntax(f) == 1 ? std::string(arg_text(f, 1).view()) : std::string();
        QRBIB3_nAfficheMessageBarre(w, text.c_str());
    }
    return win::TRUE;
}

win::BOOL QRBIB3_bJauge(CADREAPPEL* f) {
    FENCONTEXTE* w = calling_window(f);
    if (!w) return win::TRUE;
    const int count = cadre_u16(f, cadre::LastArgument);
    if (count == 0) {
        JAUGE_bFinDansBarre(w);
        return win::TRUE;
    }
    const std::int64_t value = arg_int(f, 1);
    const std::int64_t total = count >= 2 ? arg_int(f, 2) : kTotalDefaut;
    std::string text = count >= 3 ? std::string(arg_text(f, 3).view()) : std::string();
    if (text.size() > kLongueurTexte) text.resize(kLongueurTexte);
    const win::COLORREF fill =
        count >= 4 ? static_cast<win::COLORREF>(arg_int(f, 4)) : (GDI_bAspect3D() ? kMarine : kRouge);
    const win::COLORREF back = count >= 5 ? static_cast<win::COLORREF>(arg_int(f, 5)) : kBlanc;
    // Computed wide, so that a large value does not wrap; a total of 0 is done.
    const std::int64_t percentage = total ? value * 100 / total : 100;
    JAUGE_bAfficheDansBarre(w, static_cast<int>(std::clamp<std::int64_t>(percentage, -32768, 32767)), text.c_str(),
                            fill, back);
    return win::TRUE;
}

} // namespace qx
