// The window library's opening functions: Ouvre, OuvreFille, OuvreSoeur and
// Utilise turn their name argument into an open request for the window
// engine and report its answer through the call's status; and the parser
// of the option characters, alias and numbers of a window name.
#include "functions/frame_args.h"
#include "functions/pending.h"
#include "functions/window_library.h"

#include "foundation/file_dialogs.h"
#include "foundation/memory.h"
#include "language/pending.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/window.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

// Kinds of opening (the request's first option bits).
namespace genre {
constexpr std::uint16_t Ouvre = 0x0003, Fille = 0x0002, Soeur = 0x0004, Utilise = 0x0083;
constexpr std::uint16_t Modale = 0x0001, PremiereFenetre = 0x0080, Rendu = 0x2000;
} // namespace genre

// Statuses of the call: the opening runs as a sub-call of the process (10),
// the process ends (64), the call failed and was reported (32).
constexpr std::uint16_t kStatutOuverture = 10, kStatutFin = 64, kStatutEchec = 32;
constexpr std::uint32_t kMsgPremiereSoeur = 234, kMsgSoeurInterdite = 235, kMsgFilleProjet = 278;
constexpr std::size_t kLongueurNom = 260;

bool has_handle(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w) && w->handle && win::IsWindow(w->handle);
}

FENCONTEXTE* calling_window(CADREAPPEL* f) {
    return FEN_pGetFenetreContexte(frame_context(f));
}

win::BOOL refuse(CADREAPPEL* f, std::uint32_t message) {
    ERR_nErreurMessage(frame_context(f), 2, message);
    return QRINTERF_bSetStatut(f, kStatutEchec);
}

// Removes the first occurrence of `c` from the text; true when there was one.
bool take(char* text, char c) {
    char* p = std::strchr(text, c);
    if (!p) return false;
    std::memmove(p, p + 1, std::strlen(p + 1) + 1);
    return true;
}

} // namespace

void FEN_AnalyseDemandeOuverture(std::uint8_t* q) {
    if (!q) return;
    char* name = reinterpret_cast<char*>(q + demande::Nom);
    name[demande::NomArbre - demande::Nom - 1] = 0;
    std::uint16_t options = bytes::get_u16(q, demande::Options);
    if (take(name, '\1')) options |= 0x0008;
    if (take(name, '\2')) options |= 0x0010;
    if (take(name, '\3')) options |= 0x0200;
    take(name, '\4');
    bytes::put_u16(q, demande::Options, options);

    char* alias = reinterpret_cast<char*>(q + demande::NomArbre);
    alias[0] = 0;
    if (char* equal = std::strchr(name, '=')) {
        *equal = 0;
        std::strncpy(alias, name, kLongueurNom);
        alias[kLongueurNom] = 0;
        std::memmove(name, equal + 1, std::strlen(equal + 1) + 1);
    }
    bytes::put_u16(q, demande::Mot1, 0xFFFF);
    bytes::put_u16(q, demande::Mot2, 0xFFFF);
    if (char* comma = std::strchr(name, ',')) {
        *comma = 0;
        char* first = comma + 1;
        char* second = std::strchr(first, ',');
        if (second) *second++ = 0;
        bytes::put_u16(q, demande::Mot1, static_cast<std::uint16_t>(std::atoi(first)));
        if (second) bytes::put_u16(q, demande::Mot2, static_cast<std::uint16_t>(std::atoi(second)));
    }
}

// The body of the opening functions (syntax 0 only, but for the opening of
// a window to render, whose name is argument 1 in every syntax): the request
// made from argument 1, handed to the first window for Utilise, else opened
// from the calling window as a sub-call of the running process.
win::BOOL QRBIB3_nOuvreFenetre(CADREAPPEL* f, std::uint16_t kind, FENCONTEXTE** opened) {
    if (opened) *opened = nullptr;
    if (arg_syntax(f) != 0 && !(kind & genre::Rendu)) return win::FALSE;
    std::uint8_t q[demande::Taille] = {};
    const ArgText text = arg_text(f, 1);
    char* name = reinterpret_cast<char*>(q + demande::Nom);
    const std::size_t n = text.text ? std::min<std::size_t>(text.length, kLongueurNom) : 0;
    for (std::size_t i = 0; i < n; ++i) name[i] = FIC_cMajuscule(text.text[i]);
    bytes::put_u16(q, demande::Options, kind);
    FEN_AnalyseDemandeOuverture(q);
    std::uint16_t options = bytes::get_u16(q, demande::Options);

    if (options & genre::PremiereFenetre) {
        if (ARBOR_pGetPremiereFenetre()) {
            auto* copy = static_cast<std::uint8_t*>(MEM_pAlloue(demande::Taille, gmem::FixedZero));
            if (!copy) return QRINTERF_bSetStatut(f, kStatutEchec);
            std::memcpy(copy, q, demande::Taille);
            if (!EVT_bPosteEvenement(evt::Ouverture, copy)) {
                MEM_Libere(copy);
                return QRINTERF_bSetStatut(f, kStatutEchec);
            }
            return QRINTERF_bSetStatut(f, kStatutFin);
        }
        options = static_cast<std::uint16_t>((options & ~genre::PremiereFenetre) | 0x0003);
        bytes::put_u16(q, demande::Options, options);
    }
    char* alias = reinterpret_cast<char*>(q + demande::NomArbre);
    if (!alias[0]) ARBOR_ChoisitNomFenetre(name, alias);

    APPELDIFFERE scratch{};
    APPELDIFFERE* new_record = FEN_pNouvelAppel(cadre_object(f, cadre::CallRecord));
    const std::int16_t r = FEN_nOuvre(calling_window(f), q, nullptr, new_record ? new_record : &scratch, 0);
    if (opened) *opened = win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(q, demande::Fenetre));
    // Without a process to run it under, the opening's step runs on the
    // current window's stack at once.
    if (r == pas::SousEtape && !new_record) {
        FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
        scratch.kind = appel::Etape;
        if (current && FEN_bEmpileAppel(current, &scratch)) FEN_nDerouleAppels(current, win::FALSE);
        return win::TRUE;
    }
    if (r == pas::SousEtape) return QRINTERF_bSetStatut(f, kStatutOuverture);
    if (r == pas::Echec) return QRINTERF_bSetStatut(f, kStatutEchec);
    return win::TRUE;
}

win::BOOL QRBIB3_bOuvre(CADREAPPEL* f) {
    return QRBIB3_nOuvreFenetre(f, genre::Ouvre, nullptr);
}

win::BOOL QRBIB3_bUtilise(CADREAPPEL* f) {
    return QRBIB3_nOuvreFenetre(f, genre::Utilise, nullptr);
}

// A child window needs a window to open from: the calling one, else the
// current one.
win::BOOL QRBIB3_bOuvreFille(CADREAPPEL* f) {
    if (!has_handle(calling_window(f)) && !has_handle(FEN_pGetCouranteValide(FEN_pTable())))
        return refuse(f, kMsgFilleProjet);
    return QRBIB3_nOuvreFenetre(f, genre::Fille, nullptr);
}

// A sister shares the parent of the calling window (else of the current
// one), which must be neither the first window nor modal.
win::BOOL QRBIB3_bOuvreSoeur(CADREAPPEL* f) {
    FENCONTEXTE* reference = calling_window(f);
    if (!has_handle(reference)) reference = FEN_pGetCouranteValide(FEN_pTable());
    if (!has_handle(reference)) return refuse(f, kMsgPremiereSoeur);
    if (reference->open_options & genre::Modale) return refuse(f, kMsgSoeurInterdite);
    return QRBIB3_nOuvreFenetre(f, genre::Soeur, nullptr);
}

} // namespace qx
