/*
 * Carries a script's reads and writes of object properties to the handler for each property. Two
 * tables with matching positions, one for writing and one for reading, are indexed by the same
 * property number. For each access a PropertyCall packs the object, its kind and its index into an
 * arena block, points a call frame at them, and run() calls the chosen row and turns the outcome
 * into a status. A read then takes its result from argument 0 of the frame. The interpreter
 * reaches this through the engine object, once PROP_vInstalleMoteur has registered it.
 */
#include "fields/property_table.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/property_handlers.h"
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
#include "windows/window_titles.h"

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
// Longest title handled, in bytes without its terminator. Writing allots one byte more, 32768 in
// all; reading uses it as a ceiling on the room passed to GetWindowTextA.
constexpr std::uint32_t kTitreMax = 32767;

const LibraryTables kTablesEcriture{kProprietesEcriture, kNbProprietes, nullptr, 0, nullptr, 0};

// Valeur / Titre, written: the keyboard's value answers the external call
// being run (a number as the status value, a text as the key); a field gets
// the value as its text through a write request.
win::BOOL PROP_Valeur(CADREAPPEL* f) {
    const PROPOBJET r = PROP_Objet(f);
    // Argument 4 is the value written. For the keyboard its type decides whether the answer is a
    // key or a number; the other kinds take it as text whatever its type.
    const std::uint8_t value_type = QRINTERF_nTypeParametre(f, 4);
    if (r.kind == genre_objet::Clavier) {
        // A dynamic string written through PROP_bEcrit does not stop here, because set_value
        // presents it as kTypeTexte.
        if (value_type == type::DynString || value_type == type::Memo) return win::FALSE;
        if (EXECONTEXTE* context = EXE_pGetContexte()) context->reply_mark = 1;
        // Relies on the numeric order of the type codes: every code from Fixed to ZText is taken
        // as text, and the rest go through the number branch.
        if (value_type >= type::Fixed && value_type <= type::ZText) {
            char key[kBrouillon + 1];
            if (!QRINTERF_bTexteParametre(f, 4, key, sizeof key)) return win::FALSE;
            CMD_SetStatutRetour(nullptr, key, 0, statut_retour::Touche);
        } else {
            char number[kBrouillon + 1];
            if (!QRINTERF_bTexteParametre(f, 4, number, sizeof number)) return win::FALSE;
            // The number travels as decimal text and is cut to 16 bits: "12" gives 12, "-1" gives
            // 65535, "65537" gives 1, and text without leading digits gives 0.
            const auto code = static_cast<std::uint16_t>(std::strtol(number, nullptr, 10));
            CMD_SetStatutRetour(nullptr, nullptr, code, statut_retour::Valeur);
        }
        return win::TRUE;
    }
    if (r.kind == genre_objet::Fenetre) {
        // An object that resolves to no window is not an error: the write succeeds and changes
        // nothing. The same holds below for a missing field and for kinds not handled here.
        if (!r.window) return win::TRUE;
        std::string title(kTitreMax + 1, '\0');
        if (!QRINTERF_bTexteParametre(f, 4, title.data(), title.size())) return win::FALSE;
        FEN_bSetTitre(r.window, title.c_str());
        return win::TRUE;
    }
    if (r.kind != genre_objet::Champ) return win::TRUE;
    CHAMPOBJET* field = r.field;
    if (!field) return win::TRUE;
    std::uint32_t capacity = 0;
    // The frame's result buffer doubles as the request's text buffer. PropertyCall points it at
    // the work buffer, so without one there is nowhere to put the value and the write fails.
    auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    if (!buffer || capacity == 0) return win::FALSE;
    std::string text(capacity + 1, '\0');
    if (!QRINTERF_bTexteParametre(f, 4, text.data(), text.size())) return win::FALSE;
    UTIL_nCopieBornee(buffer, text.c_str(), static_cast<int>(capacity));
    REQPROPRIETE request{};
    request.buffer = buffer;
    request.buffer_capacity = capacity;
    // The request may have to run on another object than the one named, so the returned target,
    // not field, is used from here on.
    CHAMPOBJET* target = PROP_pPrepare(field, &request, r.index, requete::Ecrit);
    // Added with OR after the preparation, so mode bits already present in the request are kept.
    request.mode |= mode_prop::SansResultat;
    request.calling_context = cadre_object(f, cadre::CallRecord);
    // An answer other than Servi leaves status 2 in the frame. run() hands it to PROP_bEcrit's
    // caller, and FieldProperties::write returns 2 to the interpreter.
    if (PROP_nTraiteChamp(target, &request, f) != reponse_prop::Servi) QRINTERF_bSetStatut(f, kStatutSuite);
    return win::TRUE;
}

// Valeur / Titre, read: the opening window's opening state, a field's value
// as its kind gives it, a window's title.
win::BOOL PROP_LitValeur(CADREAPPEL* f) {
    const PROPOBJET r = PROP_Objet(f);
    switch (r.kind) {
    case genre_objet::Ouverture: {
        const FENCONTEXTE* w = r.window;
        // The test for w comes first, so an opening without a window reads as 0 and its state is
        // not touched.
        return QRINTERF_bRenvoieBooleen(f, w && (w->state & etat::Initialisation) ? 1 : 0);
    }
    case genre_objet::Champ: {
        CHAMPOBJET* field = r.field;
        if (!field) return QRINTERF_bRenvoieChaine(f, "", 0);
        std::uint32_t capacity = 0;
        auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
        if (!buffer) return win::FALSE;
        // Emptied before the request runs, so text left in the buffer by earlier work cannot pass
        // for this field's value.
        buffer[0] = 0;
        REQPROPRIETE request{};
        request.buffer = buffer;
        request.buffer_capacity = capacity;
        request.calling_context = cadre_object(f, cadre::CallRecord);
        CHAMPOBJET* target = PROP_pPrepare(field, &request, r.index, requete::Lit);
        // The answer is not examined and, unlike the write, no status 2 is set. This branch
        // returns no value itself; the frame goes along with the request for that purpose.
        PROP_nTraiteChamp(target, &request, f);
        return win::TRUE;
    }
    case genre_objet::Fenetre: {
        const FENCONTEXTE* w = r.window;
        std::uint32_t capacity = 0;
        auto* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
        if (!w || !buffer) return QRINTERF_bRenvoieChaine(f, "", 0);
        // The size given to GetWindowTextA includes the terminator while its return value does
        // not: with room for 100 bytes at most 99 characters arrive, and n is then 99.
        const int n = win::GetWindowTextA(w->handle, buffer, static_cast<int>(std::min(capacity, kTitreMax)));
        return QRINTERF_bRenvoieChaine(f, buffer, n);
    }
    default: return QRINTERF_bRenvoieBooleen(f, 0);
    }
}

// A write run's row (object, kind, index 1, value) and a read run's row
// (object, kind, index 1).
#define QX_PROP_W(fr, en, value, handler) QX_FN(fr, en, handler, syn(rBool, L, L, L, value))
// Three declared arguments here and four in the write row match the counts that PROP_bLit and
// PROP_bEcrit give to PropertyCall; they have to change together.
#define QX_PROP_R(fr, en, handler) QX_FN(fr, en, handler, syn(rAny, L, L, L))

} // namespace

// A row's position is its property number: PROP_nCherche returns it and run() indexes with it.
// Adding or moving a row therefore means doing the same in the reading table and adjusting
// kNbProprietes. Accented letters are written as single bytes (\xe9) because names are compared
// with the ANSI function lstrcmpiA. Rows 0 and 35 share one handler, which tells its cases apart
// by the object's kind.
const ENTREENOMS kProprietesEcriture[kNbProprietes] = {
    /* 0 */ QX_PROP_W("Valeur", "Value", A, PROP_Valeur),
    /* 1 */ QX_PROP_W("Etat", "State", N, PROP_Etat),
    /* 2 */ QX_PROP_W("Message", "Message", T, PROP_Message),
    /* 3 */ QX_PROP_W("Ligne", "Line", N, PROP_Ligne),
    /* 4 */ QX_PROP_W("Colonne", "Column", N, PROP_Colonne),
    /* 5 */ QX_PROP_W("Nom", "Name", T, PROP_SansEffet),
    /* 6 */ QX_PROP_W("Occurrence", "Occurrence", N, PROP_SansEffet),
    /* 7 */ QX_PROP_W("Hauteur", "Height", N, PROP_Hauteur),
    /* 8 */ QX_PROP_W("Largeur", "Width", N, PROP_Largeur),
    /* 9 */ QX_PROP_W("Taille", "Size", N, PROP_Taille),
    /* 10 */ QX_PROP_W("BorneMin", "MinValue", N, PROP_BorneMin),
    /* 11 */ QX_PROP_W("BorneMax", "MaxValue", N, PROP_BorneMax),
    /* 12 */ QX_PROP_W("AvanceRapide", "ScrollValue", N, PROP_AvanceRapide),
    /* 13 */ QX_PROP_W("EnCours", "Current", T, PROP_SansEffet),
    /* 14 */ QX_PROP_W("Modifi\xe9", "Modified", N, PROP_Modifie),
    /* 15 */ QX_PROP_W("Nouveau", "New", N, PROP_Nouveau),
    /* 16 */ QX_PROP_W("Vide", "Empty", N, PROP_SansEffet),
    /* 17 */ QX_PROP_W("Note", "Note", T, PROP_Note),
    /* 18 */ QX_PROP_W("Couleur", "Color", T, PROP_Couleur),
    /* 19 */ QX_PROP_W("Libell\xe9", "Text", T, PROP_Libelle),
    /* 20 */ QX_PROP_W("Curseur", "Cursor", N, PROP_Curseur),
    /* 21 */ QX_PROP_W("FinCurseur", "CursorEnd", N, PROP_FinCurseur),
    /* 22 */ QX_PROP_W("CouleurFond", "BrushColor", T, PROP_CouleurFond),
    /* 23 */ QX_PROP_W("Bulle", "ToolTip", T, PROP_Bulle),
    /* 24 */ QX_PROP_W("DnDSource", "DnDSource", N, PROP_DnDSource),
    /* 25 */ QX_PROP_W("DnDCible", "DnDTarget", N, PROP_DnDCible),
    /* 26 */ QX_PROP_W("FichierOLE", "OLEFile", T, PROP_SansEffet),
    /* 27 */ QX_PROP_W("CurseurSouris", "MouseCursor", T, PROP_CurseurSouris),
    /* 28 */ QX_PROP_W("Police", "Font", N, PROP_Police),
    /* 29 */ QX_PROP_W("MasqueSaisie", "InputMask", T, PROP_MasqueSaisie),
    /* 30 */ QX_PROP_W("FormatRetourn\xe9", "ReturnedFormat", T, PROP_SansEffet),
    /* 31 */ QX_PROP_W("Type", "Type", N, PROP_SansEffet),
    /* 32 */ QX_PROP_W("DeviseAffichage", "DisplayCurrency", N, PROP_DeviseAffichage),
    /* 33 */ QX_PROP_W("DeviseMemoire", "MemoryCurrency", N, PROP_DeviseMemoire),
    /* 34 */ QX_PROP_W("MenuContextuel", "PopupMenu", T, PROP_MenuContextuel),
    /* 35 */ QX_PROP_W("Titre", "Title", T, PROP_Valeur),
};

// Must stay in step with the writing table, row for row. The name search looks only at the writing
// table, so a name changed here alone has no effect on PROP_nCherche.
const ENTREENOMS kProprietesLecture[kNbProprietes] = {
    /* 0 */ QX_PROP_R("Valeur", "Value", PROP_LitValeur),
    /* 1 */ QX_PROP_R("Etat", "State", PROP_LitEtat),
    /* 2 */ QX_PROP_R("Message", "Message", PROP_LitMessage),
    /* 3 */ QX_PROP_R("Ligne", "Line", PROP_LitLigne),
    /* 4 */ QX_PROP_R("Colonne", "Column", PROP_LitColonne),
    /* 5 */ QX_PROP_R("Nom", "Name", PROP_LitNom),
    /* 6 */ QX_PROP_R("Occurrence", "Occurrence", PROP_LitOccurrence),
    /* 7 */ QX_PROP_R("Hauteur", "Height", PROP_LitHauteur),
    /* 8 */ QX_PROP_R("Largeur", "Width", PROP_LitLargeur),
    /* 9 */ QX_PROP_R("Taille", "Size", PROP_LitTaille),
    /* 10 */ QX_PROP_R("BorneMin", "MinValue", PROP_LitBorneMin),
    /* 11 */ QX_PROP_R("BorneMax", "MaxValue", PROP_LitBorneMax),
    /* 12 */ QX_PROP_R("AvanceRapide", "ScrollValue", PROP_LitAvanceRapide),
    /* 13 */ QX_PROP_R("EnCours", "Current", PROP_LitFaux),
    /* 14 */ QX_PROP_R("Modifi\xe9", "Modified", PROP_LitModifie),
    /* 15 */ QX_PROP_R("Nouveau", "New", PROP_LitTable),
    /* 16 */ QX_PROP_R("Vide", "Empty", PROP_LitTable),
    /* 17 */ QX_PROP_R("Note", "Note", PROP_LitNote),
    /* 18 */ QX_PROP_R("Couleur", "Color", PROP_LitCouleur),
    /* 19 */ QX_PROP_R("Libell\xe9", "Text", PROP_LitLibelle),
    /* 20 */ QX_PROP_R("Curseur", "Cursor", PROP_LitCurseur),
    /* 21 */ QX_PROP_R("FinCurseur", "CursorEnd", PROP_LitFinCurseur),
    /* 22 */ QX_PROP_R("CouleurFond", "BrushColor", PROP_LitCouleurFond),
    /* 23 */ QX_PROP_R("Bulle", "ToolTip", PROP_LitBulle),
    /* 24 */ QX_PROP_R("DnDSource", "DnDSource", PROP_LitDnDSource),
    /* 25 */ QX_PROP_R("DnDCible", "DnDTarget", PROP_LitDnDCible),
    /* 26 */ QX_PROP_R("FichierOLE", "OLEFile", PROP_LitFichierOLE),
    /* 27 */ QX_PROP_R("CurseurSouris", "MouseCursor", PROP_LitVide),
    /* 28 */ QX_PROP_R("Police", "Font", PROP_LitPolice),
    /* 29 */ QX_PROP_R("MasqueSaisie", "InputMask", PROP_LitMasqueSaisie),
    /* 30 */ QX_PROP_R("FormatRetourn\xe9", "ReturnedFormat", PROP_LitVide),
    /* 31 */ QX_PROP_R("Type", "Type", PROP_LitType),
    /* 32 */ QX_PROP_R("DeviseAffichage", "DisplayCurrency", PROP_LitDeviseAffichage),
    /* 33 */ QX_PROP_R("DeviseMemoire", "MemoryCurrency", PROP_LitDeviseMemoire),
    /* 34 */ QX_PROP_R("MenuContextuel", "PopupMenu", PROP_LitMenuContextuel),
    /* 35 */ QX_PROP_R("Titre", "Title", PROP_LitValeur),
};

#undef QX_PROP_W
#undef QX_PROP_R

win::BOOL PROP_bNonDisponible(CADREAPPEL* f) {
    return QRLIB_bNonDisponible(f, kTablesEcriture);
}

// Finds a property number by its French or English name, ignoring case: "Ligne" and "LINE" both
// give 3. The first matching row wins; a null or unknown name gives -1.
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
        // If either allocation failed the object stays unfilled, and ready() reports it; callers
        // must test that before using the frame.
        if (!block_ || !frame_) return;
        // The zeroes matter later: they make the scratch an empty text, and set_value uses the
        // zeroed value room as the empty text for a null string.
        std::memset(block_, 0, kTaille);
        bytes::put_u32(block_ + kObjet, 0, ref.object);
        bytes::put_i32(block_ + kGenre, 0, ref.kind);
        // The low 16 bits are taken as a signed number, so 0xFFFF reaches the handler as -1.
        bytes::put_i32(block_ + kIndice, 0, static_cast<std::int16_t>(ref.first));
        cadre_set_u16(frame_, cadre::Size, cadre::kSize);
        // Declared as 300 bytes although 301 are reserved, which leaves one zero byte beyond the
        // declared room.
        QRINTERF_bSetParametre(frame_, 0, block_ + kBrouillon0, kTypeTexte, static_cast<std::uint16_t>(kBrouillon));
        QRINTERF_bSetParametre(frame_, 1, block_ + kObjet, kTypeEntier32, 4);
        QRINTERF_bSetParametre(frame_, 2, block_ + kGenre, kTypeEntier32, 4);
        QRINTERF_bSetParametre(frame_, 3, block_ + kIndice, kTypeEntier32, 4);
        QRINTERF_bSetStatut(frame_, 0);
        if (ctx) {
            // The context's identifier is made on first use and kept in the context, so later
            // accesses reuse it.
            if (!ctx->frame_id) ctx->frame_id = frame_object_id(ctx);
            cadre_set_u32(frame_, cadre::Context, ctx->frame_id);
            cadre_set_object(frame_, cadre::CallRecord, ctx->call_record);
        }
        cadre_set_u16(frame_, cadre::Function, static_cast<std::uint16_t>(ref.property));
        std::uint32_t size = 0;
        std::uint8_t* work = EXE_pGetBufferTravail(&size);
        // The frame stores an arena slot, not a pointer, so only a work buffer lying in the arena
        // can be recorded. ready() requires this slot.
        if (work && win::arena::contains(work)) {
            cadre_set_u32(frame_, cadre::ResultBuffer, win::arena::slot_of(work));
            cadre_set_u32(frame_, cadre::ResultCapacity, size);
        }
    }
    ~PropertyCall() {
        // The frame is released first, while the block its arguments were set from still exists.
        QRINTERF_vLibereCadre(frame_);
        win::arena::free(block_);
    }
    // Copying is barred because two copies would release the same frame and block.
    PropertyCall(const PropertyCall&) = delete;
    PropertyCall& operator=(const PropertyCall&) = delete;

    bool ready() const { return block_ && frame_ && cadre_u32(frame_, cadre::ResultBuffer); }
    // The value written: a text by its own bytes, a number by its value.
    bool set_value(const CELLULEVM& v) {
        const std::uint8_t t = v.base();
        if (v.type_word() == type::DynString) {
            const char* s = v.string();
            // A null string is written as an empty text: one byte, the terminator, from the zeroed
            // value room.
            if (!s) return QRINTERF_bSetParametre(frame_, 4, block_ + kValeur0, kTypeTexte, 1);
            // The cell's own bytes are passed instead of going through the 10-byte room, so a text
            // may be longer than that. The size counts the terminator: five characters give 6.
            return QRINTERF_bSetParametre(frame_, 4, const_cast<char*>(s), kTypeTexte,
                                          static_cast<std::uint16_t>(VAL_nChaineLongueur(s) + 1));
        }
        // Arrays, references and types outside Char to Currency are refused; PROP_bEcrit turns the
        // false into status 32.
        if (v.desc().dim_count() || v.by_ref() || t < type::Char || t > type::Currency) return false;
        // The whole 10-byte value area is copied whatever the type; kTypeSize then tells the
        // handler how many bytes count.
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
        // The constructor gave argument 0 the type kTypeTexte, so finding that type still there
        // counts as no result, as does a missing Written mark. The limit of 32 bounds the index
        // into kTypeSize.
        if (QRINTERF_cMarqueParametre(frame_, 0) == cadre::Written && t != kTypeTexte && t < 32) {
            std::memcpy(c.value(), QRINTERF_pParametre(frame_, 0), kTypeSize[t]);
            // Byte 10 of a cell, just after its ten value bytes, holds the type.
            c.b[10] = t;
            return c;
        }
        c.set_string(nullptr);
        return c;
    }

private:
    // Block layout: three 4-byte integers at 0, 4 and 8, the value at 12 to 21, and the scratch
    // from 24 with 301 bytes, 325 in all.
    static constexpr std::size_t kObjet = 0, kGenre = 4, kIndice = 8, kValeur0 = 12, kBrouillon0 = 24,
                                 kTaille = kBrouillon0 + kBrouillon + 1;
    VMCONTEXTE* ctx_;
    std::uint8_t* block_;
    CADREAPPEL* frame_;
};

// Calls the row for the property and reports the outcome through status. A nonzero answer from the
// call means failure and becomes status 32; otherwise the status is the one the handler left in
// the frame. An unready call also returns 0, so callers must judge by status and not by the return
// value.
int run(PropertyCall& call, const ENTREENOMS* run_rows, const FieldCell& ref, std::uint16_t* status) {
    if (status) *status = 0;
    // A number past the table calls nothing and leaves status 0, so the interpreter raises no
    // error for it.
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
        // Statuses are tested as bits: 32 and 2 do not overlap, so each can be checked on its own.
        if (status & kStatutRefus) ops::raise(ctx, msg::ErreurSyntaxe, msg::UneAffectation);
        *ctx->push() = value;
    }
    int write(VMCONTEXTE* ctx, const FieldCell& field, const CELLULEVM& value) override {
        std::uint16_t status = 0;
        PROP_bEcrit(ctx, field, value, &status);
        if (status & kStatutRefus) ops::raise(ctx, msg::ErreurSyntaxe, msg::UneAffectation);
        // Returning 2 tells the interpreter that the write goes on as a resumable call; 0 means
        // there is nothing to resume.
        return (status & kStatutSuite) ? 2 : 0;
    }
};
FieldProperties engine;

} // namespace

int PROP_bEcrit(VMCONTEXTE* ctx, const FieldCell& ref, const CELLULEVM& value, std::uint16_t* status) {
    PropertyCall call(ctx, ref, 4);
    // A call that is not ready skips set_value, which needs the block and frame, and is left for
    // run() to report as status 32.
    if (call.ready() && !call.set_value(value)) {
        if (status) *status = kStatutRefus;
        return 0;
    }
    return run(call, kProprietesEcriture, ref, status);
}

int PROP_bLit(VMCONTEXTE* ctx, const FieldCell& ref, CELLULEVM* result, std::uint16_t* status) {
    PropertyCall call(ctx, ref, 3);
    const int answer = run(call, kProprietesLecture, ref, status);
    // Taken while call still exists, since its destructor releases the block and frame the result
    // is copied from. It is filled even when the status is a refusal.
    if (result) *result = call.result();
    return answer;
}

// Registers the single static engine, which has no state of its own, or clears the registration
// with a null pointer.
void PROP_vInstalleMoteur(bool on) {
    VM_pSetMoteurProprietes(on ? &engine : nullptr);
}

} // namespace qx
