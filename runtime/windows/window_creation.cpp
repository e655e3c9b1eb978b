// Creating a window's Windows window (window_creation.h).
#include "windows/window_creation.h"

#include "drawing/colours.h"
#include "drawing/images.h"
#include "drawing/pending.h"
#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/messages.h"
#include "foundation/system_utils.h"
#include "functions/drag_and_drop.h"
#include "functions/pending.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "lists/character_order.h"
#include "fields/field_factory.h"
#include "fields/pending.h"
#include "win/gdi.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/user.h"
#include "windows/handle_registry.h"
#include "windows/mdi.h"
#include "windows/menu_drawing.h"
#include "windows/pending.h"
#include "windows/scrolling_windows.h"
#include "windows/window_titles.h"
#include "windows/window.h"
#include "windows/window_loading.h"
#include "windows/window_procedure.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {

// The window rectangle around a client rectangle for a style: a dialog
// frame with a title bar has the modal-dialog frame; the menu bar counts
// when the description has one.
win::BOOL adjust(win::RECT* r, win::DWORD style, const ASPECTFENETRE& a) {
    const win::BOOL menu = (a.flags & aspect::BarreMenu) ? win::TRUE : win::FALSE;
    // The same test picks the extended style in FEN_hCreeFenetre. The two must agree, or the
    // client area would not get the size asked for.
    if (a.frame_kind == cadre::Dialogue && (a.flags & aspect::BarreTitre))
        return win::AdjustWindowRectEx(r, style, menu, win::WS_EX_DLGMODALFRAME);
    return win::AdjustWindowRect(r, style, menu);
}

constexpr char kPrefixeClasse[] = "QXRBF";
constexpr std::uint32_t kEtatTaille = 0x04;
constexpr std::uint16_t kCreationIndexGarde = 0x04;
constexpr std::uint16_t kOptionPremierPlan = 0x10, kOptionAttachee = 0x800, kOptionHorsMdi = 0x2000;
constexpr std::uint32_t kEtatInitialisation = 0x2000;
constexpr int kOleFenetre = 1;
// The second value has a non-zero high byte, which no RGB colour has, so it cannot match a pixel
// colour.
constexpr win::COLORREF kMagenta = 0xFF00FF, kSansTransparence = 0xFFFFFFFF;
constexpr int kTailleDessinMenu = 13;
// The menu object: a hidden field of description type 13 made from a zeroed
// description, outside the tab order.
constexpr std::int16_t kTypeObjetMenu = 13;
constexpr std::size_t kTailleDescriptionMenu = 423;
constexpr std::uint16_t kDrapeauObjetMenu = 0x20;

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

bool register_class() {
    const win::HINSTANCE instance = EXE_hGetInstance();
    win::WNDCLASSA wc{};
    // The class is registered once per instance; later windows find it here. CS_DBLCLKS is needed
    // for the window to receive double-click messages, and as no background brush is set, Windows
    // does not erase the background by itself.
    if (win::GetClassInfoA(instance, kPrefixeClasse, &wc)) return true;
    wc.style = win::CS_DBLCLKS;
    wc.lpfnWndProc = &lRUN_TraiteWindow;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    wc.lpszClassName = kPrefixeClasse;
    return win::RegisterClassA(&wc) != 0;
}

void grey(win::HWND hwnd, win::UINT command) {
    // GetSystemMenu with FALSE gives this window's own copy of the menu, so other windows keep
    // their commands.
    win::EnableMenuItem(win::GetSystemMenu(hwnd, win::FALSE), command, win::MF_BYCOMMAND | win::MF_GRAYED | win::MF_DISABLED);
}

} // namespace

const char* FEN_pszClasseFenetre() {
    return kPrefixeClasse;
}

// Limits the sizes Windows will accept. A window of 640 by 480 that is not resizable gets 640 by
// 480 as both minimum and maximum, so dragging cannot change it.
void FEN_vMinMaxInfo(std::uint32_t* state, win::HWND hwnd, win::MINMAXINFO* info, int width, int height) {
    if (!info) return;
    const bool code_sizes = state && (*state & kEtatTaille);
    // The exemption serves once: code that resizes a fixed window must set the bit again before
    // each change.
    if (state) *state &= ~kEtatTaille;
    const bool resizable = (win::GetWindowLongA(hwnd, win::GWL_STYLE) & win::WS_MAXIMIZEBOX) ||
                           (win::GetWindowLongA(hwnd, win::GWL_EXSTYLE) & win::WS_EX_DLGMODALFRAME);
    if (!resizable && !code_sizes) {
        info->ptMinTrackSize = info->ptMaxTrackSize = {width, height};
    } else {
        // The wide range replaces the default maximum that Windows derives from the screen size.
        info->ptMaxTrackSize = {32767, 32767};
        info->ptMinTrackSize = {0, 0};
    }
}

win::BOOL FEN_bAjusteRectangle(const FENCONTEXTE* w, win::RECT* r) {
    if (!w || !r) return win::FALSE;
    // The style is read from the live window, so changes made since its creation count.
    return adjust(r, static_cast<win::DWORD>(win::GetWindowLongA(w->handle, win::GWL_STYLE)), w->aspect);
}

// A child or attached window goes under the given handle; any other goes under its parent window,
// or has no owner when there is none.
win::HWND FEN_hGetProprietaire(std::uint16_t options, const ASPECTFENETRE* a) {
    if (a->child || (options & kOptionAttachee)) return a->attach;
    return a->parent ? a->parent->handle : 0;
}

// Also changes w->aspect.flags, so the completed flags are what later steps see. The position is
// left, top, width and height of the client area; the outputs keep left and top as they are and
// enlarge only the size.
win::DWORD FEN_nStyleFenetre(FENCONTEXTE* w, const std::int16_t position[4], int* x, int* y, int* width,
                             int* height) {
    ASPECTFENETRE& a = w->aspect;
    win::DWORD style = 1;
    // These buttons live in the title bar, so asking for one brings the bar.
    if (a.flags & (aspect::MenuSysteme | aspect::BoiteAgrandir | aspect::BoiteReduire)) a.flags |= aspect::BarreTitre;
    // Windows gives an overlapped window a title bar in any case; only a pop-up can go without.
    if (!(a.flags & aspect::BarreTitre)) a.flags |= aspect::Popup;
    const bool look_3d = GDI_bAspect3D() != 0;
    if (a.flags & aspect::BarreTitre) {
        style |= win::WS_CAPTION;
        if (a.flags & aspect::MenuSysteme) style |= win::WS_SYSMENU;
        if (a.flags & aspect::BoiteAgrandir) style |= win::WS_MAXIMIZEBOX | (look_3d ? win::WS_SYSMENU : 0);
        if (a.flags & aspect::BoiteReduire) style |= win::WS_MINIMIZEBOX | (look_3d ? win::WS_SYSMENU : 0);
    }
    if (a.flags & aspect::Popup) style |= win::WS_POPUP;
    switch (a.frame_kind) {
    case cadre::Redimensionnable:
        style |= win::WS_THICKFRAME;
        if (a.flags & aspect::BordureFine) style |= win::WS_BORDER;
        style |= FEN_lStyleDefilement(w);
        break;
    case cadre::Fin: style |= win::WS_BORDER; break;
    case cadre::Dialogue:
        style |= win::WS_DLGFRAME;
        // The boxes are taken off after the flags were applied, so a dialog frame has neither,
        // even if the description asks for them. The system menu stays.
        style &= ~(win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX);
        break;
    default: break;
    }
    *x = position[0];
    *y = position[1];
    // For {100, 50, 300, 200} the client rectangle is 100, 50, 400, 250. If the frame adds 4 on
    // each side and 23 more above, it becomes 96, 23, 404, 254, giving a width of 308 and a height
    // of 231.
    win::RECT r{position[0], position[1], position[0] + position[2], position[1] + position[3]};
    adjust(&r, style, a);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return style;
}

// Fills the window object first, then creates the Windows window, then adds what needs a handle.
// Returns null on failure, after reporting an error if the table gave no object or the creation
// failed.
FENCONTEXTE* FEN_hCreeFenetre(const std::int16_t position[4], const ASPECTFENETRE* aspect,
                              const PARAMFENETRE* parameters, const CHARGEFENETRE* request) {
    TABLEFENETRES* table = FEN_pTable();
    FENCONTEXTE* w = FEN_pCree(table, (aspect->creation_flags & kCreationIndexGarde) ? win::TRUE : win::FALSE);
    if (!w) {
        MSG_bErreur(messages(), 48, 2);
        return nullptr;
    }
    // The request's options win over those of the parameters when there is a request.
    const std::uint16_t options = request ? request->options : parameters->open_options;
    if (request) w->open_options = request->options;
    w->state |= kEtatInitialisation;
    std::memcpy(w->client, position, sizeof w->client);
    // The object works on its own copy: later changes to flags, frame or picture do not touch the
    // caller's structure.
    w->aspect = *aspect;
    w->params = *parameters;
    w->aspect.background.b[5] = 1;
    const bool magenta = bytes::get_u16(w->aspect.picture.b, imagedesc::Options) & imagedesc::OptionTransparente;
    IMAGE_vSetCouleurTransparente(&w->aspect.picture, magenta ? kMagenta : kSansTransparence);
    w->instance = EXE_hGetInstance();
    w->creation_flags = aspect->creation_flags;
    w->description_number = parameters->description;
    w->description_part = parameters->description_number;
    w->non_blocking = parameters->non_blocking;
    w->owner = aspect->parent;

    // An MDI child asked to open outside its frame becomes an ordinary resizable window. This must
    // come before the style is computed and before mdi_kind is copied below.
    if ((options & kOptionHorsMdi) && w->aspect.mdi_kind == mdi::Fille) {
        w->aspect.mdi_kind = mdi::Aucun;
        w->aspect.frame_kind = cadre::Redimensionnable;
        w->aspect.flags = 15;
    }
    w->mdi_kind = w->aspect.mdi_kind;

    int x, y, width, height;
    win::DWORD style = FEN_nStyleFenetre(w, position, &x, &y, &width, &height);
    w->normal = {0, 0, width, height};
    const win::HWND owner = FEN_hGetProprietaire(options, &w->aspect);
    // A refused or failed creation leaves no object behind: the description
    // and the background picture stay with the caller.
    const auto fail = [&] {
        // Both are emptied before FEN_vDetruit, so that destroying the object finds neither the
        // description nor the picture to release.
        w->description_number = 0;
        w->aspect.picture = IMAGEDESC{};
        FEN_vDetruit(table, w);
        return nullptr;
    };
    // Tested before any Windows window exists, so a refusal only has the object to undo.
    if (!MDI_bVerifieOuverture(owner, w, request)) return fail();

    // Set just around the creation, because Windows sends size messages before CreateWindowExA
    // returns; the reset to 0xFFFF follows on success and failure alike.
    FEN_SetTailleCreation(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    win::HWND hwnd = 0;
    if (w->aspect.mdi_kind != mdi::Fille) {
        // WS_POPUP and WS_CHILD exclude each other in Windows, so one is removed before the other
        // is added.
        if (w->aspect.child) style = (style & ~win::WS_POPUP) | win::WS_CHILD;
        if (register_class()) {
            // In web mode a window without an owner is first tried as an overlapped tool window.
            // If that fails, hwnd is still 0 and the ordinary creation below is tried.
            if (WEB_bEnModeWeb() && !owner) {
                style = win::WS_OVERLAPPEDWINDOW;
                hwnd = win::CreateWindowExA(win::WS_EX_TOOLWINDOW, kPrefixeClasse, "", style, x, y, width, height,
                                            0, 0, w->instance, w);
            }
            if (!hwnd && w->aspect.frame_kind == cadre::Dialogue && (w->aspect.flags & aspect::BarreTitre)) {
                hwnd = win::CreateWindowExA(win::WS_EX_DLGMODALFRAME, kPrefixeClasse, "", style, x, y, width,
                                            height, owner, 0, w->instance, w);
                // The system menu remains for moving and closing, while the commands a dialog
                // frame does not support are greyed.
                if (hwnd && (style & win::WS_SYSMENU)) {
                    grey(hwnd, win::SC_SIZE);
                    grey(hwnd, win::SC_MINIMIZE);
                    grey(hwnd, win::SC_MAXIMIZE);
                }
            } else if (!hwnd) {
                hwnd = win::CreateWindowExA(0, kPrefixeClasse, "", style, x, y, width, height, owner, 0,
                                            w->instance, w);
                if (hwnd && (style & win::WS_SYSMENU) && !(style & win::WS_MAXIMIZEBOX)) grey(hwnd, win::SC_SIZE);
            }
        }
    } else {
        hwnd = MDI_hCreeFille(w, kPrefixeClasse, style, x, y, width, height);
    }
    FEN_SetTailleCreation(0xFFFF, 0xFFFF);
    // The object travels as the creation parameter, and its handle must have been set during the
    // creation. A different handle means the two are not tied together and counts as a failure.
    if (!hwnd || w->handle != hwnd) {
        MSG_bErreur(messages(), 53, 1);
        if (hwnd) win::DestroyWindow(hwnd);
        // DestroyWindow runs the window procedure, which may already have freed the object; it is
        // undone here only if the table still knows it.
        return FEN_bEstValide(table, w) ? fail() : nullptr;
    }
    FEN_bSetTitre(w);
    if (options & kOptionPremierPlan) UTIL_bPremierPlan(hwnd, win::TRUE);
    if (OLEX_bModuleCharge()) w->ole_handle = OLE_pRegisterWnd(kOleFenetre, hwnd, CHAMP_pGetProcDnD(), w->registered_name, w->registered_name);
    IMAGE_vNoteFenetreImage(&w->aspect.picture, hwnd);
    w->cursor = 0;
    // A missing menu object is reported but does not undo the window.
    if (!FEN_bCreeMenuObjet(w)) MSG_bErreur(messages(), 44);
    if (w->aspect.flags & aspect::BarreMenu) MENU_bCreeDessin(w, kTailleDessinMenu, kTailleDessinMenu);
    TABLE_bConstruitOrdreCaracteres(hwnd);
    return w;
}

win::BOOL FEN_bCreeMenuObjet(FENCONTEXTE* w) {
    std::uint8_t description[kTailleDescriptionMenu] = {};
    CHAMPOBJET* f = CHAMP_pCree(w, -1, -1, 1, 1, kTypeObjetMenu, description, nullptr, nullptr);
    if (!f) return win::FALSE;
    // The marks are set after the creation, and menu_object is assigned only on success, so a
    // failure leaves it unchanged.
    f->state |= etat_champ::HorsOrdre;
    f->flags |= kDrapeauObjetMenu;
    w->menu_object = f;
    return win::TRUE;
}

} // namespace qx
