// ImageFenetre: a window of the project opened without its initialisation
// and without being shown, from the folder of its name, rendered into bitmap
// files, then closed; the current folder and drive are put back.
#include "functions/frame_args.h"
#include "functions/window_library.h"

#include "drawing/window_bitmaps.h"
#include "foundation/file_system.h"
#include "language/registry/call_frame.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_tree.h"

#include <string>

namespace qx {

namespace {

// The opening kind: from the calling window, for a rendering.
constexpr std::uint16_t kOuvertureRendu = 0x2002;
constexpr int kLongueurChemin = 261;

// The absolute folder of a window name: its part before the last "\" (or
// through its ":"), on the current drive when it names none, under that
// drive's current folder when it does not start at the root.
std::string folder_of(const std::string& name) {
    std::string dir;
    if (const std::size_t slash = name.rfind('\\'); slash != std::string::npos)
        dir = name.substr(0, slash);
    else if (const std::size_t colon = name.find(':'); colon != std::string::npos)
        dir = name.substr(0, colon + 1);
    if (dir.size() < 2 || dir[1] != ':') dir = std::string(1, FIC_cGetDisqueCourant()) + ":" + dir;
    const std::string rest = dir.substr(2);
    if (rest.empty() || rest[0] != '\\') {
        char current[kLongueurChemin] = {};
        if (FIC_bRepertoireDisque(dir[0], current, sizeof current)) {
            std::string base(current);
            if (!base.empty() && base.back() == '\\') base.pop_back();
            dir = rest.empty() ? base + "\\" : base + "\\" + rest;
        }
    }
    return dir;
}

} // namespace

win::BOOL QRBIB3_bImageFenetre(CADREAPPEL* f) {
    const win::BOOL every_pane = arg_syntax(f) == 0 || arg_int(f, 3) != 0 ? win::TRUE : win::FALSE;
    const std::string name(arg_text(f, 1).view()), base(arg_text(f, 2).view());
    const char drive = FIC_cGetDisqueCourant();
    const std::string dir = folder_of(name);
    FIC_bDisqueValide(dir[0]);
    char saved[kLongueurChemin] = {};
    if (!FIC_bRepertoireDisque(0, saved, sizeof saved)) saved[0] = 0;
    FIC_bChangeRepertoire(dir.c_str());

    FENCONTEXTE* w = nullptr;
    QRBIB3_nOuvreFenetre(f, kOuvertureRendu, &w);
    std::int16_t written = 0;
    if (w) {
        written = IMAGE_nImageFenetre(w, base.c_str(), every_pane);
        const win::HWND handle = w->handle;
        ARBOR_RetireFenetre(w);
        if (handle && win::IsWindow(handle)) win::DestroyWindow(handle);
    }
    if (saved[0]) FIC_bChangeRepertoire(saved);
    FIC_bDisqueValide(drive);
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(written));
}

} // namespace qx
