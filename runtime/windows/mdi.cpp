// MDI frames and children (mdi.h).
#include "windows/mdi.h"

#include "drawing/colours.h"
#include "drawing/image_draw.h"
#include "drawing/image_palettes.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/message_pump.h"
#include "foundation/messages.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/field_overlaps.h"
#include "windows/handle_registry.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_loading.h"
#include "windows/window_procedure.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr win::DWORD kStyleClient = 0x52300000; // child, visible, clipping its children, both scroll bars
constexpr std::uint16_t kOuvertureSimple = 0x0001, kMereEnFille = 0x2000;
constexpr std::uint32_t kMsgClient = 141, kMsgSansMere = 142, kMsgMereInvalide = 143, kMsgMereFille = 144,
                        kMsgOuvreFille = 145;
constexpr char kNomInconnu[] = "<Inconnue>";
// Posting to many children drains the queue after every eighth.
constexpr std::size_t kTranche = 8;
// Value of a bar list's last index that means no current field; it is tested along with the range
// before the list is indexed.
constexpr std::uint16_t kAucuneBarre = 0xFFFF;
// The location code of the active child made current by the modal loop.
constexpr int kLieuEnfantActif = 327;

struct MdiState {
    win::WNDPROC client_procedure = nullptr; // the class procedure, from the first client made
};
// Shared by all the clients: each is subclassed with client_proc, and their messages continue to
// this one saved procedure.
MdiState mdi_state;

// Asks the window table whether the pointer is still valid, so callers use it before reading a
// window's fields.
bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

// Copies the handles of the direct children, so a caller may send messages that destroy or reorder
// windows without losing its place. A null client gives an empty list.
std::vector<win::HWND> children_of(win::HWND client) {
    std::vector<win::HWND> out;
    for (win::HWND h = client ? win::GetWindow(client, win::GW_CHILD) : 0; h; h = win::GetWindow(h, win::GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

win::LRESULT call_class(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    // Until a client has been created since the last reset, no class procedure is known and the
    // default window procedure answers.
    return mdi_state.client_procedure ? win::CallWindowProcA(mdi_state.client_procedure, hwnd, msg, wparam, lparam)
                                      : win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The client's procedure: it paints the frame's background colour and image
// and leaves the registry with its window.
win::LRESULT client_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    auto* frame = static_cast<FENCONTEXTE*>(FEN_pGetObjetHwnd(hwnd));
    // The marker object is not a real address and must not be dereferenced, so it is sorted out
    // along with handles that are not registered.
    if (!frame || frame == kObjetSansObjet) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    if (msg == win::WM_NCDESTROY) {
        // This is the last message a window receives. Its record goes now because the system may
        // give the same handle value to another window later.
        FEN_bRetireHwnd(hwnd);
        // The frame may already be gone, hence the liveness test; the comparison keeps the handle
        // of a different client from being erased.
        if (live(frame) && frame->mdi_client == hwnd) frame->mdi_client = 0;
        return call_class(hwnd, msg, wparam, lparam);
    }
    const bool image = IMAGE_pChargee(&frame->aspect.picture) != nullptr;
    // With neither an image nor a defined background colour, painting is left to the class
    // procedure.
    if (msg == win::WM_PAINT && (image || COULEUR_nDefinie(&frame->aspect.background) == 1)) {
        win::PAINTSTRUCT ps{};
        // Called even when another device context does the drawing, because it validates the
        // update region; without it the system would keep sending WM_PAINT.
        const win::HDC paint = win::BeginPaint(hwnd, &ps);
        // With an image and no context supplied in wparam, a context of the whole client area is
        // taken, since the one from BeginPaint is clipped to the update region. If GetDC fails,
        // that one is used after all.
        const win::HDC own = !wparam && image ? win::GetDC(hwnd) : 0;
        const win::HDC dc = wparam ? static_cast<win::HDC>(wparam) : own ? own : paint;
        win::RECT r{};
        win::GetClientRect(hwnd, &r);
        IMAGE_bAffiche(dc, hwnd, &frame->aspect.picture, &r, &r, &frame->aspect.background, 0, 0);
        // Releases just the context obtained here; one passed in wparam belongs to the sender.
        if (own) win::ReleaseDC(hwnd, own);
        win::EndPaint(hwnd, &ps);
        return 0;
    }
    return call_class(hwnd, msg, wparam, lparam);
}

// The height of the control of a bar list's current field, 0 when none.
int bar_height(const LISTEBARRES& bars) {
    if (!bars.items || bars.last == kAucuneBarre || bars.last >= bars.count) return 0;
    const CHAMPOBJET* f = bars.items[bars.last];
    // A hidden bar counts as height 0, so the client takes over its space.
    if (!f || !f->handle || !win::IsWindowVisible(f->handle)) return 0;
    win::RECT r{};
    win::GetWindowRect(f->handle, &r);
    return r.bottom - r.top;
}

} // namespace

void MDI_vRazEtat() {
    // Clients that still exist fall back to the default window procedure until MDI_bCreeClient
    // saves the class procedure again.
    mdi_state = MdiState{};
}

win::BOOL MDI_bEstMere(const FENCONTEXTE* w) {
    return w && w->mdi_kind == mdi::Cadre ? win::TRUE : win::FALSE;
}

win::BOOL MDI_bEstFille(const FENCONTEXTE* w) {
    // The order matters: the window is checked as live before its fields are read, and its owner
    // before MDI_bEstMere looks into it.
    return live(w) && !(w->open_options & kOuvertureSimple) && w->mdi_kind == mdi::Fille && live(w->owner) &&
                   MDI_bEstMere(w->owner)
               ? win::TRUE
               : win::FALSE;
}

FENCONTEXTE* MDI_pGetMere(const FENCONTEXTE* child) {
    // Gives the owner as stored, without testing that it is live or a frame; callers that go on to
    // use it must check.
    return child ? child->owner : nullptr;
}

win::HWND MDI_hGetMere(const FENCONTEXTE* child) {
    const FENCONTEXTE* frame = MDI_pGetMere(child);
    return live(frame) ? frame->handle : 0;
}

win::HWND MDI_hGetClient(FENCONTEXTE* frame) {
    // The stored handle is checked with the system too, so a client destroyed in the meantime
    // gives 0.
    return live(frame) && MDI_bEstMere(frame) && win::IsWindow(frame->mdi_client) ? frame->mdi_client : 0;
}

int MDI_nCompteFilles(FENCONTEXTE* frame) {
    return static_cast<int>(children_of(MDI_hGetClient(frame)).size());
}

win::HMENU MDI_hGetMenuFenetres(win::HWND frame) {
    const win::HMENU bar = win::GetMenu(frame);
    // Positions count from 0, so -1 stands for no menu bar and 0 is a valid place for the window
    // list.
    const int position = bar ? MENU_nPositionMenuFenetres(MENU_pGetMenuCourant(), frame) : -1;
    return position >= 0 ? win::GetSubMenu(bar, position) : 0;
}

win::BOOL MDI_bCreeClient(FENCONTEXTE* frame) {
    if (!live(frame) || !frame->handle) return win::FALSE;
    win::CLIENTCREATESTRUCT ccs{MDI_hGetMenuFenetres(frame->handle), kPremiereFilleMdi};
    // Created at 1 by 1 pixel; MDI_vTailleClient gives it its real place between the bars.
    const win::HWND client = win::CreateWindowExA(0, "MDICLIENT", nullptr, kStyleClient, 0, 0, 1, 1, frame->handle,
                                                  0, frame->instance, &ccs);
    if (!client) {
        MSG_bErreur(EXE_pGetBibContexte(), kMsgClient);
        return win::FALSE;
    }
    // Registered before the procedure is replaced, because client_proc finds its frame through the
    // registry and would otherwise treat the client as unknown.
    if (!FEN_bEnregistreHwnd(client, kTagRegistre, frame)) return win::FALSE;
    frame->mdi_client = client;
    // Read before the replacement below, which would otherwise make client_proc its own successor
    // and recurse without end.
    const auto procedure = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(client, win::GWLP_WNDPROC));
    if (!mdi_state.client_procedure) mdi_state.client_procedure = procedure;
    win::SetWindowLongPtrA(client, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&client_proc));
    return win::TRUE;
}

win::HWND MDI_hCreeFille(FENCONTEXTE* w, const char* class_name, win::DWORD, int x, int y, int width, int height) {
    // The client comes from the owner, so a window whose owner is not a live frame with a client
    // cannot be created here.
    const win::HWND client = w ? MDI_hGetClient(w->owner) : 0;
    if (!client) return 0;
    // The style parameter is ignored and 0 is passed instead. The window object travels in the
    // last member, and the structure may live on the stack because SendMessageA returns only after
    // the client has handled it.
    win::MDICREATESTRUCTA mcs{class_name, "", w->instance, x, y, width, height, 0,
                              reinterpret_cast<win::LPARAM>(w)};
    return static_cast<win::HWND>(win::SendMessageA(client, win::WM_MDICREATE, 0, reinterpret_cast<win::LPARAM>(&mcs)));
}

win::BOOL MDI_bVerifieOuverture(win::HWND parent, FENCONTEXTE* w, const void* open_request) {
    if (!w) return win::TRUE;
    const auto* request = static_cast<const CHARGEFENETRE*>(open_request);
    // The options of the request win over those of the creation parameters, which serve when there
    // is no request.
    const std::uint16_t options = request ? request->options : w->params.open_options;
    const char* name = w->params.window_name[0] ? w->params.window_name : kNomInconnu;
    std::uint32_t message = 0;
    // A frame under a parent is refused unless option 0x2000 allows it; a frame without a parent
    // passes.
    if (w->mdi_kind == mdi::Cadre && parent && !(options & kMereEnFille)) {
        message = kMsgMereFille;
    } else if (w->mdi_kind == mdi::Fille) {
        // The first failing check decides the message: a child opened with option 0x0001 and no
        // owner reports 145, not 142. The owner is tested for null before its kind is read.
        if (options & kOuvertureSimple)
            message = kMsgOuvreFille;
        else if (!w->owner)
            message = kMsgSansMere;
        else if (w->owner->mdi_kind != mdi::Cadre)
            message = kMsgMereInvalide;
    }
    // 0 means that no check failed, so message numbers must stay non-zero.
    if (!message) return win::TRUE;
    MSG_bErreur(EXE_pGetBibContexte(), message, name);
    return win::FALSE;
}

void MDI_vRendCouranteEnfantActive(FENCONTEXTE* w) {
    if (!live(w)) return;
    FENCONTEXTE* frame = w->mdi_kind == mdi::Fille ? w->owner : w;
    // Without an active child the current window stays as it is.
    if (FENCONTEXTE* child = MDI_pEnfantActif(frame)) FEN_bSetFenetreCourante(child, kLieuEnfantActif);
}

void MDI_vTailleClient(FENCONTEXTE* frame) {
    if (!live(frame)) return;
    win::RECT r{};
    win::GetClientRect(frame->handle, &r);
    const int status = bar_height(frame->message_bars), top = bar_height(frame->bars);
    if (win::IsWindow(frame->mdi_client))
        win::MoveWindow(frame->mdi_client, 0, top, r.right, r.bottom - status - top + 1, win::TRUE);
    // Done for a frame without a client as well, since the bars are fields whose overlaps may have
    // changed.
    FEN_bCalculeRecouvrements(frame);
}

void MDI_vEnvoieEnfants(win::HWND client, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    // Works on a copied list and tests each handle again, because handling the message in one
    // child may destroy another.
    for (win::HWND h : children_of(client))
        if (win::IsWindow(h)) win::SendMessageA(h, msg, wparam, lparam);
}

win::LRESULT MDI_lQueryNewPaletteMere(FENCONTEXTE* frame) {
    const win::HWND client = MDI_hGetClient(frame);
    const auto active = client ? static_cast<win::HWND>(win::SendMessageA(client, win::WM_MDIGETACTIVE, 0, 0)) : 0;
    // Without a client or an active child the answer is 0, meaning no palette was realised.
    if (!active) return 0;
    const win::LRESULT answer = win::SendMessageA(active, win::WM_QUERYNEWPALETTE, 0, 0);
    // Sent just when the active child reports a change. Its handle goes in wparam, as
    // WM_PALETTECHANGED requires, so receivers can tell who caused the change.
    if (answer) MDI_vEnvoieEnfants(client, win::WM_PALETTECHANGED, static_cast<win::WPARAM>(active), 0);
    return answer;
}

void MDI_vPaletteChangeeMere(FENCONTEXTE* frame, win::WPARAM wparam, win::LPARAM lparam) {
    MDI_vEnvoieEnfants(MDI_hGetClient(frame), win::WM_PALETTECHANGED, wparam, lparam);
}

void MDI_vActiveFille(FENCONTEXTE* child, win::BOOL activated) {
    const win::HWND frame = MDI_hGetMere(child);
    // The request goes to the frame, not to the child itself; a child being deactivated asks for
    // nothing.
    if (activated && frame) win::SendMessageA(frame, win::WM_QUERYNEWPALETTE, 0, 0);
}

win::LRESULT MDI_lPaletteFille(win::HWND hwnd, FENCONTEXTE* child, win::UINT msg) {
    win::HWND owner = 0;
    // The third argument asks for background realisation, and owner receives the window whose
    // image holds the palette. It stays 0 if none is reported, and then nothing is repainted.
    const std::int32_t changed = IMAGE_nRealisePalette(
        hwnd, child, msg == win::WM_QUERYNEWPALETTE ? win::FALSE : win::TRUE, &owner, nullptr);
    if (changed && owner && win::IsWindowVisible(owner)) win::InvalidateRect(owner, nullptr, win::TRUE);
    return changed;
}

void MDI_ExecuteOption(FENCONTEXTE* frame, const char* action) {
    const win::HWND client = MDI_hGetClient(frame);
    if (!client || !action) return;
    // Four zeroed characters keep the code terminated after at most three letters: "cascade"
    // becomes "CAS", while "ca" stays "CA" and matches no action.
    char code[4] = {};
    for (int i = 0; i < 3 && action[i]; ++i)
        code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(action[i])));
    const auto is = [&](const char* a) { return std::strcmp(code, a) == 0; };
    if (is("CAS")) {
        win::SendMessageA(client, win::WM_MDICASCADE, 0, 0);
    } else if (is("TIL") || is("MOS")) {
        win::SendMessageA(client, win::WM_MDITILE, 0, 0);
    } else if (is("ARR")) {
        win::SendMessageA(client, win::WM_MDIICONARRANGE, 0, 0);
    } else if (is("CLO") || is("FER")) {
        // The handles are taken first: a child's closing changes the list.
        for (win::HWND h : children_of(client))
            if (win::IsWindow(h)) win::SendMessageA(h, win::WM_CLOSE, 0, 0);
    } else if (is("MIN") || is("ICO") || is("RES")) {
        // Minimising and restoring share one path and differ only in the private message posted.
        const win::UINT msg = is("RES") ? msg_fenetre::AfficheSansActiver : msg_fenetre::Iconise;
        const std::vector<win::HWND> children = children_of(client);
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Posted, not sent, so the children handle it when the queue is next read; a handle
            // that has died by then merely makes the call fail.
            win::PostMessageA(children[i], msg, 0, 0);
            // With 20 children the queue is drained after the 8th and the 16th, and the last four
            // messages wait for the normal message loop. Draining may run arbitrary handlers,
            // which is why the handles were copied beforehand.
            if ((i + 1) % kTranche == 0) UTIL_vVideMessages();
        }
    }
}

} // namespace qx
