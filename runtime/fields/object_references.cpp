#include "fields/object_references.h"

#include "fields/field.h"
#include "language/vm/vm.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "windows/object_names.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_planes.h"
#include "windows/window_tree.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::int16_t kGroupe = 14, kConteneur = 22;
constexpr std::size_t kLongueurNom = 260;
constexpr std::uint16_t kIndiceAbsent = 0xFFFF;

APPELTRAITEMENT* call_of(VMCONTEXTE* ctx) {
    return ctx ? static_cast<APPELTRAITEMENT*>(ctx->call_record) : nullptr;
}

constexpr int kPlanMax = 20;
constexpr std::uint32_t kMsgPlanVide = 189;

// The window a pane name ("_ONGLET<n>", "_PLAN<n>", "_LEVEL<n>" after the
// window part, the prefix in capitals) is of, from the running code's
// window, and the pane number;
// 0 for a name that names no pane, -1 for a pane of no window or a number
// outside 1..20.
int pane_of(APPELTRAITEMENT* call, const char* name, FENCONTEXTE** window) {
    // The prefix is compared as written: the field part of the name itself
    // (the split below puts it in capitals).
    const char* arrow = std::strstr(name, "->");
    const char* dot = std::strchr(name, '.');
    std::string field_part = arrow ? arrow + 2 : dot ? dot + 1 : name;
    field_part.erase(std::min(field_part.find(','), field_part.size()));
    const int plane = FEN_nNumeroPlan(field_part.c_str());
    if (plane < 0) return 0;
    char text[kLongueurNom + 1], window_name[kLongueurNom + 1] = {};
    std::strncpy(text, name, kLongueurNom);
    text[kLongueurNom] = 0;
    std::uint16_t indices[8];
    if (!ARBOR_bDecoupeNomObjet(text, window_name, indices, 8)) return -1;
    *window = ARBOR_pstGetContexteFromName(call ? FEN_pFenetreAppelTraitement(call) : nullptr, window_name);
    return *window && plane >= 1 && plane <= kPlanMax ? plane : -1;
}

// A stored 0-based index as the 1-based index of a reference (-1 absent).
std::uint16_t one_based(std::uint16_t index) {
    return index == kIndiceAbsent ? kIndiceAbsent : static_cast<std::uint16_t>(index + 1);
}

} // namespace

int QLINTERF_bIsChamp(VMCONTEXTE* ctx, const char* name, FieldCell* out) {
    if (!out) return 0;
    *out = FieldCell{};
    out->property = kSansPropriete;
    if (!name) return 0;
    if (std::strcmp(name, "QXTOUCHE") == 0 || std::strcmp(name, "QXKEY") == 0) {
        out->object = kObjetClavier;
        out->kind = genre_objet::Clavier;
        return 1;
    }
    APPELTRAITEMENT* call = call_of(ctx);
    if (std::strcmp(name, "OUVERTURE") == 0 || std::strcmp(name, "OPENING") == 0) {
        FENCONTEXTE* w = call ? FEN_pFenetreAppelTraitement(call) : nullptr;
        if (!w) return 0;
        out->object = win::arena::slot_of(w);
        out->kind = genre_objet::Ouverture;
        return 1;
    }
    char text[kLongueurNom + 1];
    std::strncpy(text, name, kLongueurNom);
    text[kLongueurNom] = 0;
    CHAMPOBJET* f = nullptr;
    if (ARBOR_bGetChampFromName(call, text, &f) && f) {
        out->object = win::arena::slot_of(f);
        out->kind = f->type == kGroupe ? genre_objet::Groupe
                    : f->type == kConteneur ? genre_objet::Conteneur
                                            : genre_objet::Champ;
        out->first = one_based(f->indices[0]);
        out->second = one_based(f->indices[1]);
        return 1;
    }
    // A pane of a window: the plane it shows, or, when no window has it,
    // the tab field the window builds for its panes.
    FENCONTEXTE* holder = nullptr;
    if (const int plane = pane_of(call, name, &holder)) {
        if (plane < 0) {
            MSG_bErreur(EXE_pGetBibContexte(), kMsgPlanVide, name);
            return QLINTERF_bIsChamp(ctx, "#ONGLET", out);
        }
        out->object = win::arena::slot_of(holder);
        out->kind = static_cast<std::uint8_t>(genre_objet::Volet + plane);
        return 1;
    }
    FENCONTEXTE* w = ARBOR_pstGetContexteFromName(call ? FEN_pFenetreAppelTraitement(call) : nullptr, text);
    if (!w || !text[0]) return 0;
    out->object = win::arena::slot_of(w);
    out->kind = genre_objet::Fenetre;
    return 1;
}

} // namespace qx
