#include "functions/window_state.h"

#include "functions/current_fields.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/message_pump.h"
#include "foundation/system_utils.h"
#include "functions/frame_args.h"
#include "functions/pending.h"
#include "functions/window_library.h"
#include "language/pending.h"
#include "links/command_status.h"
#include "win/rect.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/focus_machine.h"
#include "windows/mdi.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_close.h"
#include "windows/window_creation.h"
#include "windows/window_table.h"
#include "windows/window_titles.h"
#include "windows/window_tree.h"

#include <cctype>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::uint16_t kStatutRefus = 32;
constexpr std::uint32_t kMsgFenetreIntrouvable = 8, kMsgFenetreInvalide = 10;
constexpr std::size_t kNom = 261, kTitreMax = 32767, kImageMax = 260;
constexpr char kModeFondNormal = 'N';
// The activity bits of the display-state word, and the display-state bits.
constexpr std::uint16_t kBitsActivite = affichage::Visible | affichage::Grisee | affichage::Cachee |
                                        affichage::HorsEcran;
constexpr std::uint16_t kBitsAffichage = affichage::Normale | affichage::Agrandie | affichage::Iconisee;
// The function numbers of FenExtPosV (the first of the eight size and
// position functions) and of the window library's rows used here.
constexpr std::uint16_t kFenExtPosV = 48;

bool has_window(const FENCONTEXTE* w) {
    return w && w->handle && win::IsWindow(w->handle);
}

// The window a function without a window argument, or with the one given
// as argument 1, is about; the name for the message.
FENCONTEXTE* target(CADREAPPEL* f, bool named, char* name) {
    name[0] = 0;
    return named ? QRBIB3_pGetContexteArgument(f, name, kNom, 1) : QRBIB3_pFenetreAppel(f);
}

win::BOOL missing(CADREAPPEL* f, std::uint32_t message, const char* name, bool stop) {
    ERR_nErreurMessage(frame_context(f), 1, message, name);
    if (stop) QRINTERF_bSetStatut(f, kStatutRefus);
    return win::TRUE;
}

win::BOOL display(CADREAPPEL* f, int state) {
    char name[kNom];
    FENCONTEXTE* w = target(f, arg_syntax(f) == 1, name);
    if (!w) return missing(f, kMsgFenetreIntrouvable, name, false);
    FEN_bSetEtatAffichage(w, state);
    return win::TRUE;
}

// The window rectangle, relative to the MDI frame's for one of its
// children.
win::RECT outer(const FENCONTEXTE* w) {
    win::RECT r{};
    win::GetWindowRect(w->handle, &r);
    if (MDI_bEstFille(w)) {
        win::RECT p{};
        if (const win::HWND parent = win::GetParent(w->handle)) win::GetWindowRect(parent, &p);
        win::OffsetRect(&r, -p.left, -p.top);
    }
    return r;
}

} // namespace

FENCONTEXTE* QRBIB3_pFenetreAppel(const CADREAPPEL* f) {
    FENCONTEXTE* w = nullptr;
    if (f) {
        w = FEN_pGetFenetreContexte(frame_context(f));
    } else {
        w = FEN_pGetCouranteValide(FEN_pTable());
    }
    return has_window(w) ? w : FEN_pGetFenetreEnSaisie();
}

FENCONTEXTE* QRBIB3_pGetContexteArgument(CADREAPPEL* f, char* buffer, std::size_t size, int n) {
    if (!buffer || !size) return nullptr;
    buffer[0] = 0;
    if (cadre_u16(f, cadre::LastArgument) >= n && !QRINTERF_bTexteParametre(f, n, buffer, size)) return nullptr;
    for (char* c = buffer; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    FENCONTEXTE* calling = FEN_pGetFenetreContexte(frame_context(f));
    FENCONTEXTE* w = nullptr;
    if (!buffer[0])
        w = has_window(calling) ? calling : FEN_pGetCouranteValide(FEN_pTable());
    else
        w = ARBOR_pstGetContexteFromName(calling, buffer);
    if (w && !has_window(w))
        if (FENCONTEXTE* input = FEN_pGetFenetreEnSaisie()) w = input;
    return w;
}

int FEN_nGetEtatAffichage(const FENCONTEXTE* w) {
    if (!w) return 0;
    if (w->display_state & (affichage::CacheeSeule | affichage::CacheeAvec)) return 1;
    if (w->display_state & affichage::Iconisee) return 1;
    if (w->display_state & affichage::Agrandie) return 2;
    return 0;
}

win::BOOL FEN_bSetEtatAffichage(FENCONTEXTE* w, int state) {
    if (!has_window(w)) return win::FALSE;
    int command = 0;
    std::uint16_t bits = 0;
    switch (state) {
    case 0:
        command = win::SW_SHOWNORMAL;
        bits = affichage::Normale;
        break;
    case 1:
        command = win::SW_SHOWMINIMIZED;
        bits = affichage::Iconisee;
        break;
    case 2:
        command = win::SW_SHOWMAXIMIZED;
        bits = affichage::Agrandie;
        break;
    default: return win::FALSE;
    }
    // A change the program made: the window's handlers leave it as it is.
    w->state |= etat::EtatParProgramme;
    win::ShowWindow(w->handle, command);
    w->display_state = static_cast<std::uint16_t>((w->display_state & ~kBitsAffichage) | bits);
    UTIL_vVideMessages();
    return win::TRUE;
}

int FEN_nGetEtatActivite(const FENCONTEXTE* w) {
    if (!w) return 8;
    switch (w->display_state & kBitsActivite) {
    case affichage::Grisee: return 1;
    case affichage::Cachee: return 2;
    case affichage::HorsEcran: return 16;
    default: return 0;
    }
}

int FEN_nChangeEtat(CADREAPPEL* f, FENCONTEXTE* w, int state) {
    if (!has_window(w)) return 0;
    const win::HWND h = w->handle;
    const std::uint16_t before = w->display_state & kBitsActivite;
    win::RECT r{};
    win::GetWindowRect(h, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Back from off the screen to where the window was.
    auto back = [&](win::BOOL repaint) {
        if (before == affichage::HorsEcran)
            win::MoveWindow(h, w->off_screen_origin.x, w->off_screen_origin.y, width, height, repaint);
    };
    auto save = [&] { w->off_screen_origin = {r.left, r.top}; };
    std::uint16_t bits = 0;
    switch (state) {
    case 0:
    case 1:
        win::ShowWindow(h, win::SW_SHOW);
        win::EnableWindow(h, state == 0 ? win::TRUE : win::FALSE);
        bits = state == 0 ? affichage::Visible : affichage::Grisee;
        back(win::TRUE);
        break;
    case 2: {
        const bool was_active = win::GetActiveWindow() == h;
        if (before == affichage::Visible || before == affichage::Grisee) save();
        back(win::FALSE);
        win::ShowWindow(h, win::SW_HIDE);
        win::EnableWindow(h, win::FALSE);
        bits = affichage::Cachee;
        if (!(w->open_options & ouverture::Modale) && was_active) {
            if (FENCONTEXTE* next = ARBOR_pGetFenetreAActiver(w)) {
                FEN_bSetFenetreCourante(next, 4);
                FEN_nActiveFenetre(next);
            }
        }
        break;
    }
    case 16:
        win::EnableWindow(h, win::TRUE);
        win::ShowWindow(h, win::SW_SHOW);
        if (before != affichage::HorsEcran) save();
        win::MoveWindow(h, -width, -height, width, height, win::TRUE);
        bits = affichage::HorsEcran;
        break;
    case 8: {
        // Closed: the bits stay; the closing's status goes to the call.
        const std::uint16_t status = QRBIB3_nFermeFenetre(f, w);
        if (status && f) QRINTERF_bSetStatut(f, status);
        return 1;
    }
    default: return 0;
    }
    w->display_state = static_cast<std::uint16_t>((w->display_state & ~kBitsActivite) | bits);
    if (bits != before) w->open_options &= static_cast<std::uint16_t>(~(ouverture::DessusSoeurs | ouverture::ToujoursDessus));
    return 1;
}

win::BOOL QRBIB3_bMaximise(CADREAPPEL* f) { return display(f, 2); }
win::BOOL QRBIB3_bRestaure(CADREAPPEL* f) { return display(f, 0); }
win::BOOL QRBIB3_bIconise(CADREAPPEL* f) { return display(f, 1); }

// FenTaille: (), (window), (state), (window, state), (v, h, width, height),
// (window, v, h, width, height).
win::BOOL QRBIB3_bFenTaille(CADREAPPEL* f) {
    const std::uint16_t syntax = arg_syntax(f);
    const bool named = syntax == 1 || syntax == 3 || syntax == 5;
    char name[kNom];
    FENCONTEXTE* w = target(f, named, name);
    if (!has_window(w)) return missing(f, kMsgFenetreIntrouvable, name, true);
    const int previous = FEN_nGetEtatAffichage(w);
    const int first = named ? 2 : 1;
    if (syntax == 2 || syntax == 3) {
        FEN_bSetEtatAffichage(w, arg_int(f, first));
    } else if (syntax >= 4) {
        w->state |= etat::EtatParProgramme;
        const win::RECT r = outer(w);
        auto kept = [&](int n, int current, bool size) {
            const std::int32_t v = arg_int(f, first + n);
            return v == -1 || (size && v == 65535) ? current : v;
        };
        const int y = kept(0, r.top, false), x = kept(1, r.left, false);
        const int width = kept(2, r.right - r.left, true), height = kept(3, r.bottom - r.top, true);
        win::MoveWindow(w->handle, x, y, width, height, win::TRUE);
    }
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(previous));
}

namespace {

// FenEtat (window, mode text): the foreground mode from the code of the
// text's first character (0 none, 1 above its siblings, 2 always on top);
// the answer is the previous mode as a one-character text.
win::BOOL foreground_mode(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = target(f, true, name);
    if (!w) return put_text(f, "");
    constexpr std::uint16_t kBits = ouverture::DessusSoeurs | ouverture::ToujoursDessus;
    const char previous = (w->open_options & ouverture::DessusSoeurs) ? 1 : (w->open_options & ouverture::ToujoursDessus) ? 2 : 0;
    const ArgText mode = arg_text(f, 2);
    const int code = mode.text ? static_cast<unsigned char>(mode.text[0]) : 0;
    if (code <= 2) {
        const std::uint16_t bits = code == 1 ? ouverture::DessusSoeurs : code == 2 ? ouverture::ToujoursDessus : 0;
        w->open_options = static_cast<std::uint16_t>((w->open_options & ~kBits) | bits);
        if (code < 2 && has_window(w)) UTIL_bPremierPlan(w->handle, win::FALSE);
        ARBOR_AfficheFilles(w, win::TRUE);
    }
    return put_text(f, std::string_view(&previous, 1));
}

} // namespace

// FenEtat: (), (window), (window, state), (window, mode text).
win::BOOL QRBIB3_bFenEtat(CADREAPPEL* f) {
    const std::uint16_t syntax = arg_syntax(f);
    if (syntax == 3) return foreground_mode(f);
    char name[kNom];
    FENCONTEXTE* w = target(f, syntax >= 1, name);
    if (w) FEN_vMajEtat(w);
    const int previous = w ? FEN_nGetEtatActivite(w) : 8;
    if (w && syntax == 2) FEN_nChangeEtat(f, w, arg_int(f, 2));
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(previous));
}

win::BOOL QRBIB3_bPositionFenetre(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = target(f, arg_syntax(f) == 1, name);
    if (!has_window(w)) return missing(f, kMsgFenetreInvalide, name, true);
    const win::RECT r = outer(w);
    win::RECT c{};
    win::GetClientRect(w->handle, &c);
    win::RECT a = c;
    FEN_bAjusteRectangle(w, &a);
    int value = 0;
    switch (cadre_u16(f, cadre::Function) - kFenExtPosV) {
    case 0: value = r.top; break;
    case 1: value = r.left; break;
    case 2: value = r.top - a.top; break;
    case 3: value = r.left - a.left; break;
    case 4: value = r.bottom - r.top; break;
    case 5: value = r.right - r.left; break;
    case 6: value = c.bottom - c.top; break;
    default: value = c.right - c.left; break;
    }
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(value));
}

win::BOOL QRBIB3_bTitreEnCours(CADREAPPEL* f) {
    FENCONTEXTE* w = QRBIB3_pFenetreAppel(f);
    if (!w) return win::TRUE;
    std::string title(kTitreMax + 1, '\0');
    if (!QRINTERF_bTexteParametre(f, 1, title.data(), title.size())) return win::FALSE;
    FEN_bSetTitre(w, title.c_str());
    return win::TRUE;
}

// FenImageFond (window, image, mode): the window's title becomes ESC, the
// mode's letter and the image name, which the window engine takes as its
// background image; the answer is whether the image was taken. A mode of 0
// is the normal display: a zero byte would cut the title before the name.
win::BOOL QRBIB3_bFenImageFond(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = QRBIB3_pGetContexteArgument(f, name, kNom, 1);
    if (!has_window(w)) return QRINTERF_bRenvoieBooleen(f, win::FALSE);
    const ArgText image = arg_text(f, 2);
    const auto mode = static_cast<char>(arg_int(f, 3) & 0xFF);
    std::string title{kTitreFond, mode ? mode : kModeFondNormal};
    title.append(image.text ? image.text : "", 0, kImageMax);
    return QRINTERF_bRenvoieBooleen(f, FEN_bSetTitre(w, title.c_str()));
}

win::BOOL QRBIB3_bNombreFenetre(CADREAPPEL* f) {
    return QRINTERF_bRenvoieEntier(f, static_cast<std::uint16_t>(ARBOR_nGetNbFenetre()));
}

win::BOOL QRBIB3_bFenEnCours(CADREAPPEL* f) {
    const FENCONTEXTE* w = FEN_pGetFenetreEnSaisie();
    return put_text(f, w ? w->registered_name : "");
}

// ChampEnCours: (), (window): the name of the window's current field; empty
// when the focus is on no field of its own.
win::BOOL QRBIB3_bChampEnCours(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = QRBIB3_pGetContexteArgument(f, name, kNom, 1);
    if (!w) return missing(f, kMsgFenetreIntrouvable, name, false);
    char field[kNom];
    QRBIB3_nChampEnCours(w, true, field, sizeof field);
    return put_text(f, field);
}

// IndiceEnCours: the row or index of the calling window's current field;
// ColonneEnCours: its column (-1 without a window).
win::BOOL QRBIB3_bIndiceEnCours(CADREAPPEL* f) {
    FENCONTEXTE* w = QRBIB3_pFenetreAppel(f);
    if (!w) return missing(f, kMsgFenetreIntrouvable, "", true);
    char field[kNom];
    return QRINTERF_bRenvoieEntier(f, QRBIB3_nChampEnCours(w, true, field, sizeof field));
}

win::BOOL QRBIB3_bColonneEnCours(CADREAPPEL* f) {
    FENCONTEXTE* w = QRBIB3_pFenetreAppel(f);
    char field[kNom];
    return QRINTERF_bRenvoieEntier(f, w ? QRBIB3_nChampEnCours(w, false, field, sizeof field) : kAucunChamp);
}

// ChampSuivant and IndiceSuivant: (), (window): the name and the index of
// the field that takes the input next; an empty name when there is none.
win::BOOL QRBIB3_bChampSuivant(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = QRBIB3_pGetContexteArgument(f, name, kNom, 1);
    if (!w) return missing(f, kMsgFenetreInvalide, name, true);
    char field[kNom];
    const std::uint16_t index = QRBIB3_nChampSuivant(w, true, field, sizeof field);
    return put_text(f, index == kAucunChamp ? "" : field);
}

win::BOOL QRBIB3_bIndiceSuivant(CADREAPPEL* f) {
    char name[kNom];
    FENCONTEXTE* w = QRBIB3_pGetContexteArgument(f, name, kNom, 1);
    if (!w) return missing(f, kMsgFenetreInvalide, name, true);
    char field[kNom];
    return QRINTERF_bRenvoieEntier(f, QRBIB3_nChampSuivant(w, true, field, sizeof field));
}

win::BOOL QRBIB3_bFenPrecedente(CADREAPPEL* f) {
    const FENCONTEXTE* w = FEN_pGetFenetrePrecedente();
    return put_text(f, w ? w->registered_name : "");
}

// RenvoieQXTouche: (), the key "ESC"; (key text); (number). The answer goes
// to the caller, as a write of the keyboard object's value does, and the
// host gets control back when the process ends. No external command waits
// for a window's focus state in this version: the run is not left stopped
// for a resume that nothing would make.
win::BOOL QRBIB3_bRenvoieQXTouche(CADREAPPEL* f) {
    if (EXECONTEXTE* context = EXE_pGetContexte()) context->reply_mark = 1;
    switch (arg_syntax(f)) {
    case 0: CMD_SetStatutRetour(nullptr, "ESC", 0, statut_retour::Touche); break;
    case 1: {
        const ArgText key = arg_text(f, 1);
        CMD_SetStatutRetour(nullptr, key.text ? key.text : "", 0, statut_retour::Touche);
        break;
    }
    default:
        CMD_SetStatutRetour(nullptr, nullptr, static_cast<std::uint32_t>(arg_int(f, 1)), statut_retour::Valeur);
        break;
    }
    return win::TRUE;
}

} // namespace qx
