#include "fields/property_table.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/messages.h"
#include "functions/frame_args.h"
#include "functions/library_shared.h"
#include "functions/name_tables.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_registry.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "language/vm/op_helpers.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "links/command_status.h"
#include "win/lstr.h"
#include "win/user.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_planes.h"
#include "windows/window_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

using namespace names;

// Statuses a handler leaves: the property cannot be written that way; the
// operation goes on as a resumable call.
constexpr std::uint16_t kStatutRefus = 32, kStatutSuite = 2;
constexpr std::uint8_t kTypeEntier32 = type::I32, kTypeTexte = type::ZText;
// The scratch text of argument 0, and the room of a value argument.
constexpr std::size_t kBrouillon = 300, kValeur = 10;
constexpr std::uint32_t kTitreMax = 32767;
constexpr int kPlanMax = 20;
constexpr std::uint32_t kMsgNumeroPlan = 179;

struct Reference {
    std::uint32_t object;
    std::uint8_t kind;
    std::int16_t index;
};

Reference reference_of(const CADREAPPEL* f) {
    auto integer = [&](int n) {
        const void* p = QRINTERF_pParametre(f, n);
        return p ? bytes::get_i32(p) : 0;
    };
    return {static_cast<std::uint32_t>(integer(1)), static_cast<std::uint8_t>(integer(2)),
            static_cast<std::int16_t>(integer(3))};
}

CHAMPOBJET* field_of(const Reference& r) {
    auto* f = win::arena::ptr_as<CHAMPOBJET>(r.object);
    return f && FEN_bChampVivant(f) ? f : nullptr;
}

FENCONTEXTE* window_of(const Reference& r) {
    auto* w = win::arena::ptr_as<FENCONTEXTE>(r.object);
    return w && FEN_bEstValide(FEN_pTable(), w) ? w : nullptr;
}

const LibraryTables kTablesEcriture{kProprietesEcriture, kNbProprietes, nullptr, 0, nullptr, 0};

// The rows whose handlers this version does not have: "not available" (2791)
// with the property's name.
win::BOOL non_disponible(CADREAPPEL* f) {
    return QRLIB_bNonDisponible(f, kTablesEcriture);
}

// Valeur / Titre, written: the keyboard's value answers the external call
// being run (a number as the status value, a text as the key); a field gets
// the value as its text through a write request.
win::BOOL PROP_Valeur(CADREAPPEL* f) {
    const Reference r = reference_of(f);
    const std::uint8_t value_type = QRINTERF_nTypeParametre(f, 4);
    if (r.kind == genre_objet::Clavier) {
        if (value_type == type::DynString || value_type == type::Memo) return win::FALSE;
        if (EXECONTEXTE* context = EXE_pGetContexte()) context->reply_mark = 1;
        if (value_type >= type::Fixed && value_type <= type::ZText) {
            char key[kBrouillon + 1];
            if (!QRINTERF_bTexteParametre(f, 4, key, sizeof key)) return win::FALSE;
            CMD_SetStatutRetour(nullptr, key, 0, statut_retour::Touche);
        } else {
            char number[kBrouillon + 1];
            if (!QRINTERF_bTexteParametre(f, 4, number, sizeof number)) return win::FALSE;
            const auto code = static_cast<std::uint16_t>(std::strtol(number, nullptr, 10));
            CMD_SetStatutRetour(nullptr, nullptr, code, statut_retour::Valeur);
        }
        return win::TRUE;
    }
    if (r.kind == genre_objet::Fenetre) return non_disponible(f);
    if (r.kind != genre_objet::Champ) return win::TRUE;
    CHAMPOBJET* field = field_of(r);
    if (!field) return win::TRUE;
    std::uint32_t capacity = 0;
    auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (!buffer || capacity == 0) return win::FALSE;
    std::string text(capacity + 1, '\0');
    if (!QRINTERF_bTexteParametre(f, 4, text.data(), text.size())) return win::FALSE;
    UTIL_nCopieBornee(buffer, text.c_str(), static_cast<int>(capacity));
    REQPROPRIETE request{};
    request.buffer = buffer;
    request.buffer_capacity = capacity;
    CHAMPOBJET* target = PROP_pPrepare(field, &request, r.index, requete::Ecrit);
    request.mode |= mode_prop::SansResultat;
    request.calling_context = frame_object(cadre_u32(f, cadre::CallRecord));
    if (PROP_nTraiteChamp(target, &request, f) != reponse_prop::Servi) QRINTERF_bSetStatut(f, kStatutSuite);
    return win::TRUE;
}

// The language's state value (1 display only, 2 hidden, 4 greyed, which
// may combine; 0 active) as the field engine's state bits.
std::uint8_t state_bits(std::int32_t value) {
    std::uint8_t bits = 0;
    if (value & 1) bits |= etat_champ::Inactif;
    if (value & 2) bits |= etat_champ::Invisible;
    if (value & 4) bits |= etat_champ::Grise;
    return bits;
}

// Etat, written on a window's pane (loaded at the first request, as a
// resumable call of the running process) or on a pane pseudo-field; the
// other kinds are not built yet.
win::BOOL PROP_Etat(CADREAPPEL* f) {
    const Reference r = reference_of(f);
    const std::uint8_t bits = state_bits(arg_int(f, 4));
    if (r.kind > genre_objet::Volet) {
        const int plane = r.kind - genre_objet::Volet;
        if (plane > kPlanMax) {
            MSG_bErreur(EXE_pGetBibContexte(), kMsgNumeroPlan, plane);
            return win::TRUE;
        }
        FENCONTEXTE* w = window_of(r);
        if (!w) return win::TRUE;
        auto* call = static_cast<APPELTRAITEMENT*>(frame_object(cadre_u32(f, cadre::CallRecord)));
        APPELDIFFERE own{};
        APPELDIFFERE* record = call && call->new_record ? call->new_record : &own;
        const std::int16_t filled = FEN_nEtatPlan(w, plane, bits, win::FALSE, 0, record);
        if (filled == pas::Fini) return win::TRUE;
        // Without a running process to come back to, the loading runs to its end here.
        if (record == &own) FEN_nAppelleSynchrone(w, filled, win::TRUE, &own);
        else QRINTERF_bSetStatut(f, kStatutSuite);
        return win::TRUE;
    }
    if (r.kind == genre_objet::Conteneur) {
        CHAMPOBJET* pane = field_of(r);
        if (pane) FEN_bSetEtatGroupe(pane, bits, 0);
        return win::TRUE;
    }
    return non_disponible(f);
}

// Valeur / Titre, read: the opening window's opening state, a field's value
// as its kind gives it, a window's title.
win::BOOL PROP_LitValeur(CADREAPPEL* f) {
    const Reference r = reference_of(f);
    switch (r.kind) {
    case genre_objet::Ouverture: {
        const FENCONTEXTE* w = window_of(r);
        return QRINTERF_bRenvoieBooleen(f, w && (w->state & etat::Initialisation) ? 1 : 0);
    }
    case genre_objet::Champ: {
        CHAMPOBJET* field = field_of(r);
        if (!field) return QRINTERF_bRenvoieChaine(f, "", 0);
        std::uint32_t capacity = 0;
        auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
        if (!buffer) return win::FALSE;
        buffer[0] = 0;
        REQPROPRIETE request{};
        request.buffer = buffer;
        request.buffer_capacity = capacity;
        request.calling_context = frame_object(cadre_u32(f, cadre::CallRecord));
        CHAMPOBJET* target = PROP_pPrepare(field, &request, r.index, requete::Lit);
        PROP_nTraiteChamp(target, &request, f);
        return win::TRUE;
    }
    case genre_objet::Fenetre: {
        const FENCONTEXTE* w = window_of(r);
        std::uint32_t capacity = 0;
        auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
        if (!w || !buffer) return QRINTERF_bRenvoieChaine(f, "", 0);
        const int n = win::GetWindowTextA(w->handle, buffer, static_cast<int>(std::min(capacity, kTitreMax)));
        return QRINTERF_bRenvoieChaine(f, buffer, n);
    }
    default: return QRINTERF_bRenvoieBooleen(f, 0);
    }
}

// A write run's row (object, kind, index 1, value) and a read run's row
// (object, kind, index 1).
#define QX_PROP_W(fr, en, value, handler) QX_FN(fr, en, handler, syn(rBool, L, L, L, value))
#define QX_PROP_R(fr, en, handler) QX_FN(fr, en, handler, syn(rAny, L, L, L))

} // namespace

const ENTREENOMS kProprietesEcriture[kNbProprietes] = {
    /* 0 */ QX_PROP_W("Valeur", "Value", A, PROP_Valeur),
    /* 1 */ QX_PROP_W("Etat", "State", N, PROP_Etat),
    /* 2 */ QX_PROP_W("Message", "Message", T, non_disponible),
    /* 3 */ QX_PROP_W("Ligne", "Line", N, non_disponible),
    /* 4 */ QX_PROP_W("Colonne", "Column", N, non_disponible),
    /* 5 */ QX_PROP_W("Nom", "Name", T, non_disponible),
    /* 6 */ QX_PROP_W("Occurrence", "Occurrence", N, non_disponible),
    /* 7 */ QX_PROP_W("Hauteur", "Height", N, non_disponible),
    /* 8 */ QX_PROP_W("Largeur", "Width", N, non_disponible),
    /* 9 */ QX_PROP_W("Taille", "Size", N, non_disponible),
    /* 10 */ QX_PROP_W("BorneMin", "MinValue", N, non_disponible),
    /* 11 */ QX_PROP_W("BorneMax", "MaxValue", N, non_disponible),
    /* 12 */ QX_PROP_W("AvanceRapide", "ScrollValue", N, non_disponible),
    /* 13 */ QX_PROP_W("EnCours", "Current", T, non_disponible),
    /* 14 */ QX_PROP_W("Modifi\xe9", "Modified", N, non_disponible),
    /* 15 */ QX_PROP_W("Nouveau", "New", N, non_disponible),
    /* 16 */ QX_PROP_W("Vide", "Empty", N, non_disponible),
    /* 17 */ QX_PROP_W("Note", "Note", T, non_disponible),
    /* 18 */ QX_PROP_W("Couleur", "Color", T, non_disponible),
    /* 19 */ QX_PROP_W("Libell\xe9", "Text", T, non_disponible),
    /* 20 */ QX_PROP_W("Curseur", "Cursor", N, non_disponible),
    /* 21 */ QX_PROP_W("FinCurseur", "CursorEnd", N, non_disponible),
    /* 22 */ QX_PROP_W("CouleurFond", "BrushColor", T, non_disponible),
    /* 23 */ QX_PROP_W("Bulle", "ToolTip", T, non_disponible),
    /* 24 */ QX_PROP_W("DnDSource", "DnDSource", N, non_disponible),
    /* 25 */ QX_PROP_W("DnDCible", "DnDTarget", N, non_disponible),
    /* 26 */ QX_PROP_W("FichierOLE", "OLEFile", T, non_disponible),
    /* 27 */ QX_PROP_W("CurseurSouris", "MouseCursor", T, non_disponible),
    /* 28 */ QX_PROP_W("Police", "Font", N, non_disponible),
    /* 29 */ QX_PROP_W("MasqueSaisie", "InputMask", T, non_disponible),
    /* 30 */ QX_PROP_W("FormatRetourn\xe9", "ReturnedFormat", T, non_disponible),
    /* 31 */ QX_PROP_W("Type", "Type", N, non_disponible),
    /* 32 */ QX_PROP_W("DeviseAffichage", "DisplayCurrency", N, non_disponible),
    /* 33 */ QX_PROP_W("DeviseMemoire", "MemoryCurrency", N, non_disponible),
    /* 34 */ QX_PROP_W("MenuContextuel", "PopupMenu", T, non_disponible),
    /* 35 */ QX_PROP_W("Titre", "Title", T, PROP_Valeur),
};

const ENTREENOMS kProprietesLecture[kNbProprietes] = {
    /* 0 */ QX_PROP_R("Valeur", "Value", PROP_LitValeur),
    /* 1 */ QX_PROP_R("Etat", "State", non_disponible),
    /* 2 */ QX_PROP_R("Message", "Message", non_disponible),
    /* 3 */ QX_PROP_R("Ligne", "Line", non_disponible),
    /* 4 */ QX_PROP_R("Colonne", "Column", non_disponible),
    /* 5 */ QX_PROP_R("Nom", "Name", non_disponible),
    /* 6 */ QX_PROP_R("Occurrence", "Occurrence", non_disponible),
    /* 7 */ QX_PROP_R("Hauteur", "Height", non_disponible),
    /* 8 */ QX_PROP_R("Largeur", "Width", non_disponible),
    /* 9 */ QX_PROP_R("Taille", "Size", non_disponible),
    /* 10 */ QX_PROP_R("BorneMin", "MinValue", non_disponible),
    /* 11 */ QX_PROP_R("BorneMax", "MaxValue", non_disponible),
    /* 12 */ QX_PROP_R("AvanceRapide", "ScrollValue", non_disponible),
    /* 13 */ QX_PROP_R("EnCours", "Current", non_disponible),
    /* 14 */ QX_PROP_R("Modifi\xe9", "Modified", non_disponible),
    /* 15 */ QX_PROP_R("Nouveau", "New", non_disponible),
    /* 16 */ QX_PROP_R("Vide", "Empty", non_disponible),
    /* 17 */ QX_PROP_R("Note", "Note", non_disponible),
    /* 18 */ QX_PROP_R("Couleur", "Color", non_disponible),
    /* 19 */ QX_PROP_R("Libell\xe9", "Text", non_disponible),
    /* 20 */ QX_PROP_R("Curseur", "Cursor", non_disponible),
    /* 21 */ QX_PROP_R("FinCurseur", "CursorEnd", non_disponible),
    /* 22 */ QX_PROP_R("CouleurFond", "BrushColor", non_disponible),
    /* 23 */ QX_PROP_R("Bulle", "ToolTip", non_disponible),
    /* 24 */ QX_PROP_R("DnDSource", "DnDSource", non_disponible),
    /* 25 */ QX_PROP_R("DnDCible", "DnDTarget", non_disponible),
    /* 26 */ QX_PROP_R("FichierOLE", "OLEFile", non_disponible),
    /* 27 */ QX_PROP_R("CurseurSouris", "MouseCursor", non_disponible),
    /* 28 */ QX_PROP_R("Police", "Font", non_disponible),
    /* 29 */ QX_PROP_R("MasqueSaisie", "InputMask", non_disponible),
    /* 30 */ QX_PROP_R("FormatRetourn\xe9", "ReturnedFormat", non_disponible),
    /* 31 */ QX_PROP_R("Type", "Type", non_disponible),
    /* 32 */ QX_PROP_R("DeviseAffichage", "DisplayCurrency", non_disponible),
    /* 33 */ QX_PROP_R("DeviseMemoire", "MemoryCurrency", non_disponible),
    /* 34 */ QX_PROP_R("MenuContextuel", "PopupMenu", non_disponible),
    /* 35 */ QX_PROP_R("Titre", "Title", PROP_LitValeur),
};

#undef QX_PROP_W
#undef QX_PROP_R

int PROP_nCherche(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kNbProprietes; ++i)
        if (win::lstrcmpiA(name, kProprietesEcriture[i].french) == 0 ||
            win::lstrcmpiA(name, kProprietesEcriture[i].english) == 0)
            return i;
    return -1;
}

namespace {

// The call frame of one property access: argument 0 the scratch (or the
// result's slot), 1 to 3 the object, its kind and index 1 as 32-bit
// integers, 4 the value written; every value in one block of the arena.
class PropertyCall {
public:
    PropertyCall(VMCONTEXTE* ctx, const FieldCell& ref, int arguments)
        : ctx_(ctx), block_(static_cast<std::uint8_t*>(win::arena::alloc(kTaille))),
          frame_(QRINTERF_pCreeCadre(static_cast<std::uint16_t>(arguments))) {
        if (!block_ || !frame_) return;
        std::memset(block_, 0, kTaille);
        bytes::put_u32(block_ + kObjet, 0, ref.object);
        bytes::put_i32(block_ + kGenre, 0, ref.kind);
        bytes::put_i32(block_ + kIndice, 0, static_cast<std::int16_t>(ref.first));
        cadre_set_u16(frame_, cadre::Size, cadre::kSize);
        QRINTERF_bSetParametre(frame_, 0, block_ + kBrouillon0, kTypeTexte, static_cast<std::uint16_t>(kBrouillon));
        QRINTERF_bSetParametre(frame_, 1, block_ + kObjet, kTypeEntier32, 4);
        QRINTERF_bSetParametre(frame_, 2, block_ + kGenre, kTypeEntier32, 4);
        QRINTERF_bSetParametre(frame_, 3, block_ + kIndice, kTypeEntier32, 4);
        QRINTERF_bSetStatut(frame_, 0);
        if (ctx) {
            if (!ctx->frame_id) ctx->frame_id = frame_object_id(ctx);
            cadre_set_u32(frame_, cadre::Context, ctx->frame_id);
            cadre_set_object(frame_, cadre::CallRecord, ctx->call_record);
        }
        cadre_set_u16(frame_, cadre::Function, static_cast<std::uint16_t>(ref.property));
        std::uint32_t size = 0;
        std::uint8_t* work = EXE_pGetBufferTravail(&size);
        if (work && win::arena::contains(work)) {
            cadre_set_u32(frame_, cadre::ResultBuffer, win::arena::slot_of(work));
            cadre_set_u32(frame_, cadre::ResultCapacity, size);
        }
    }
    ~PropertyCall() {
        QRINTERF_vLibereCadre(frame_);
        win::arena::free(block_);
    }
    PropertyCall(const PropertyCall&) = delete;
    PropertyCall& operator=(const PropertyCall&) = delete;

    bool ready() const { return block_ && frame_ && cadre_u32(frame_, cadre::ResultBuffer); }
    // The value written: a text by its own bytes, a number by its value.
    bool set_value(const CELLULEVM& v) {
        const std::uint8_t t = v.base();
        if (v.type_word() == type::DynString) {
            const char* s = v.string();
            if (!s) return QRINTERF_bSetParametre(frame_, 4, block_ + kValeur0, kTypeTexte, 1);
            return QRINTERF_bSetParametre(frame_, 4, const_cast<char*>(s), kTypeTexte,
                                          static_cast<std::uint16_t>(VAL_nChaineLongueur(s) + 1));
        }
        if (v.desc().dim_count() || v.by_ref() || t < type::Char || t > type::Currency) return false;
        std::memcpy(block_ + kValeur0, v.value(), kValeur);
        return QRINTERF_bSetParametre(frame_, 4, block_ + kValeur0, t, kTypeSize[t]);
    }
    int call(const ENTREENOMS& row) { return VM_bAppelAvecSyntaxe(&row, frame_); }
    std::uint16_t status() const { return QRINTERF_nGetStatut(frame_); }
    // The result the handler left in argument 0, as a value cell; an empty
    // text when it left none.
    CELLULEVM result() const {
        CELLULEVM c;
        c.clear();
        const std::uint8_t t = QRINTERF_nTypeParametre(frame_, 0);
        if (QRINTERF_cMarqueParametre(frame_, 0) == cadre::Written && t != kTypeTexte && t < 32) {
            std::memcpy(c.value(), QRINTERF_pParametre(frame_, 0), kTypeSize[t]);
            c.b[10] = t;
            return c;
        }
        c.set_string(nullptr);
        return c;
    }

private:
    static constexpr std::size_t kObjet = 0, kGenre = 4, kIndice = 8, kValeur0 = 12, kBrouillon0 = 24,
                                 kTaille = kBrouillon0 + kBrouillon + 1;
    VMCONTEXTE* ctx_;
    std::uint8_t* block_;
    CADREAPPEL* frame_;
};

int run(PropertyCall& call, const ENTREENOMS* run_rows, const FieldCell& ref, std::uint16_t* status) {
    if (status) *status = 0;
    if (ref.property >= kNbProprietes) return 0;
    if (!call.ready()) {
        if (status) *status = kStatutRefus;
        return 0;
    }
    const int answer = call.call(run_rows[ref.property]);
    if (status) *status = answer ? kStatutRefus : call.status();
    return answer;
}

// The interpreter's reads and writes of field cells.
class FieldProperties : public PropertyEngine {
public:
    void read(VMCONTEXTE* ctx, const FieldCell& field) override {
        CELLULEVM value;
        std::uint16_t status = 0;
        PROP_bLit(ctx, field, &value, &status);
        if (status & kStatutRefus) ops::raise(ctx, msg::ErreurSyntaxe, msg::UneAffectation);
        *ctx->push() = value;
    }
    int write(VMCONTEXTE* ctx, const FieldCell& field, const CELLULEVM& value) override {
        std::uint16_t status = 0;
        PROP_bEcrit(ctx, field, value, &status);
        if (status & kStatutRefus) ops::raise(ctx, msg::ErreurSyntaxe, msg::UneAffectation);
        return (status & kStatutSuite) ? 2 : 0;
    }
};
FieldProperties engine;

} // namespace

int PROP_bEcrit(VMCONTEXTE* ctx, const FieldCell& ref, const CELLULEVM& value, std::uint16_t* status) {
    PropertyCall call(ctx, ref, 4);
    if (call.ready() && !call.set_value(value)) {
        if (status) *status = kStatutRefus;
        return 0;
    }
    return run(call, kProprietesEcriture, ref, status);
}

int PROP_bLit(VMCONTEXTE* ctx, const FieldCell& ref, CELLULEVM* result, std::uint16_t* status) {
    PropertyCall call(ctx, ref, 3);
    const int answer = run(call, kProprietesLecture, ref, status);
    if (result) *result = call.result();
    return answer;
}

void PROP_vInstalleMoteur(bool on) {
    VM_pSetMoteurProprietes(on ? &engine : nullptr);
}

} // namespace qx
