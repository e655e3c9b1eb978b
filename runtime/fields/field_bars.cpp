// Icon groups (description type 17), message bars (18) and icon bars (19):
// windows of the runtime's own classes, registered on first use.
#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "fields/field_classes.h"
#include "fields/gauge.h"
#include "fields/runtime_classes.h"
#include "fields/field_creators.h"
#include "fields/window_field_tables.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// Each creator uses its number twice: directly when the class cannot be registered, and in the
// creation block for a window that fails.
constexpr std::uint16_t kMsgGroupeIcones = 252, kMsgBarreIcones = 253, kMsgBarreMessage = 254;
constexpr std::uint8_t kNombreMin = 1, kNombreMax = 254;

void duplicate_frame(std::uint8_t* d, std::size_t at) {
    bytes::put_u32(d, at, win::arena::slot_of(GDI_pDupliqueCadre(CHAMP_pBloc(d, at), nullptr)));
}

} // namespace

CHAMPOBJET* CHAMP_pCreeGroupeIcones(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    namespace G = descgroupe;
    // Checked before the frame is duplicated, so a refused count (0 or 255) leaves nothing to give
    // back.
    if (d[G::Nombre] < kNombreMin || d[G::Nombre] > kNombreMax) return nullptr;
    bytes::put_u16(d, 19, bytes::get_u16(d, G::Mot330));
    duplicate_frame(d, G::Cadre);
    // The group is given the kind Bouton, so code that looks at the type alone, such as
    // shows_image, takes it for a button.
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Bouton, w, *at, d, G::Taille, 0, -1, G::Taille, g);
    if (!f) {
        // Without a field, nobody else holds the frame copy, so it is released here. Once the
        // field exists, failures go through CHAMP_pEchecCreation instead.
        CHAMP_vRendBloc(d, G::Cadre);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    f->state = own[G::Etat];
    f->handle_masks[0] = own[G::Poignees];
    // The class must exist before CHAMP_hCreeFenetre, which creates the window by class name.
    if (!FEN_bEnregistreClasse(w->instance, classe_runtime::GroupeIcones))
        return CHAMP_pEchecCreation(f, kMsgGroupeIcones);
    const CREECHAMP block{classe_champ::GroupeIcones, FEN_nIdSuivant(w), at->x, at->y, at->width, at->height,
                          CHAMP_dwStyle(f), kMsgGroupeIcones, 0, nullptr};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    // CHAMP_hCreeFenetre has already shown the error and called CHAMP_pEchecCreation, so the field
    // must not be touched again.
    if (!hwnd) return nullptr;
    bytes::put_u16(own, G::Mot336, bytes::get_u16(own, G::Mot318));
    bytes::put_u16(own, G::Mot338, bytes::get_u16(own, G::Mot320));
    // The group is its main window; it has no control window of its own.
    f->main_window = hwnd;
    return f;
}

CHAMPOBJET* CHAMP_pCreeBarreMessage(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    namespace M = descbarremessage;
    // The font is the runtime's default one, duplicated into the description; the gauge below is
    // created from the same block.
    win::LOGFONTA font = GDI_PoliceDefaut(win::TRUE);
    bytes::put_u32(d, M::Police, win::arena::slot_of(GDI_pDupliqueLogFont(&font)));
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::BarreMessage, w, *at, d, M::Taille, 0, -1, M::Taille, g);
    if (!f) {
        CHAMP_vRendBloc(d, M::Police);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    f->state = static_cast<std::uint8_t>(own[M::Etat] | etat_champ::HorsOrdre);
    if (!FEN_bEnregistreClasse(w->instance, classe_runtime::BarreMessage))
        return CHAMP_pEchecCreation(f, kMsgBarreMessage);
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    // The bar overruns the client area by one pixel on the left, right and bottom, which puts its
    // outer edge out of sight. With a client area of 400 by 300 and a stored height of 18, it is
    // 20 high and 402 wide at (-1, 281), and so ends at 401 and 301.
    const int height = bytes::get_i16(own, M::Hauteur) + 2;
    win::DWORD style = CHAMP_dwStyle(f);
    if (!GDI_bAspect3D()) style |= win::WS_BORDER;
    const CREECHAMP block{classe_champ::BarreMessage,
                          FEN_nIdSuivant(w),
                          -1,
                          static_cast<std::int16_t>(client.bottom + 1 - height),
                          static_cast<std::int16_t>(client.right + 2),
                          static_cast<std::int16_t>(height),
                          style,
                          kMsgBarreMessage,
                          0,
                          nullptr};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    if (!hwnd) return nullptr;
    f->main_window = f->handle = hwnd;
    win::RECT r{};
    // The size is read back from the real window, while the position stays the one requested, in
    // coordinates of the parent.
    win::GetWindowRect(hwnd, &r);
    f->x = block.x;
    f->y = block.y;
    f->width = static_cast<std::int16_t>(r.right - r.left);
    f->height = static_cast<std::int16_t>(r.bottom - r.top);
    if (!FEN_bAjouteBarre(w, f, f->type == genre_champ::BarreMessage)) return nullptr;
    // The window's gauge shows in its status bar: blocks with the 3-D look,
    // a bar without it.
    if (!w->gauge) w->gauge = JAUGE_pCree(CHAMP_pBloc(own, M::Police), GDI_bAspect3D() ? jauge::Demande3D : 0);
    return f;
}

CHAMPOBJET* CHAMP_pCreeBarreIcones(FENCONTEXTE* w, POSCHAMP* at, std::uint8_t* d, const GABARITCHAMP* g) {
    namespace B = descbarreicones;
    duplicate_frame(d, B::Cadre);
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::BarreIcones, w, *at, d, B::Taille, 0, -1, B::Taille, g);
    if (!f) {
        CHAMP_vRendBloc(d, B::Cadre);
        return nullptr;
    }
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    f->state = own[B::Etat];
    if (!FEN_bEnregistreClasse(w->instance, classe_runtime::BarreIcones))
        return CHAMP_pEchecCreation(f, kMsgBarreIcones);
    // The window starts at (0, 0) with no size; the position and size received in at go only to
    // CHAMP_pAlloue.
    const CREECHAMP block{classe_champ::BarreIcones, FEN_nIdSuivant(w), 0, 0, 0, 0,
                          CHAMP_dwStyle(f), kMsgBarreIcones, 0, nullptr};
    win::HWND hwnd = CHAMP_hCreeFenetre(f, block);
    if (!hwnd) return nullptr;
    // Must be set before the bar becomes the container, since CHAMP_hCreeFenetre uses the
    // container's main_window as the parent of later fields.
    f->main_window = f->handle = hwnd;
    if (!FEN_bAjouteBarre(w, f, f->type == genre_champ::BarreMessage)) return nullptr;
    // The second half of the object heads the fields created inside the bar.
    CHAMPOBJET* sentinel = f + 1;
    sentinel->state = etat_champ::Sentinelle;
    sentinel->owner = f;
    sentinel->window = w;
    // A sentinel linked to itself is an empty circular list. The three lists (order, creation,
    // editor) each need their own pair of links closed this way.
    sentinel->next = sentinel->previous = sentinel;
    sentinel->creation_next = sentinel->creation_previous = sentinel;
    sentinel->editor_next = sentinel->editor_previous = sentinel;
    f->children = sentinel;
    // From here on, and still after the return, new fields of the window are created as children
    // of the bar, until the container is changed.
    w->in_container = 1;
    w->container = f;
    return f;
}

CHAMPOBJET* CHAMP_pCreeOCX(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    // ActiveX controls are made by the OLE layer: without it there is no
    // control and no field.
    return nullptr;
}

} // namespace qx
