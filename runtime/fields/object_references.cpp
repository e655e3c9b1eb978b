#include "fields/object_references.h"

#include "fields/field.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "windows/object_names.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_tree.h"

#include <cstring>

namespace qx {

namespace {

constexpr std::int16_t kGroupe = 14, kConteneur = 22;
constexpr std::size_t kLongueurNom = 260;
constexpr std::uint16_t kIndiceAbsent = 0xFFFF;

APPELTRAITEMENT* call_of(VMCONTEXTE* ctx) {
    return ctx ? static_cast<APPELTRAITEMENT*>(ctx->call_record) : nullptr;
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
    FENCONTEXTE* w = ARBOR_pstGetContexteFromName(call ? FEN_pFenetreAppelTraitement(call) : nullptr, text);
    if (!w || !text[0]) return 0;
    out->object = win::arena::slot_of(w);
    out->kind = genre_objet::Fenetre;
    return 1;
}

} // namespace qx
