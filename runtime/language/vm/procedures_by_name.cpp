// Procedures and event processes found by name (procedures_by_name.h).
#include "language/vm/procedures_by_name.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "language/classes/class_layer.h"
#include "language/vm/event_names.h"
#include "language/vm/procedure.h"
#include "layer/arena.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/field_names.h"
#include "windows/pending.h"
#include "windows/process_runs.h"
#include "windows/window.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr std::uint32_t kPasDeContexte = 48;
constexpr int kLieuMethode = 113, kLieuNom = 114;

// The window of the calling process, else the current window; message 48
// (with the place given) when there is neither.
FENCONTEXTE* calling_window(VMCONTEXTE* caller, int place) {
    FENCONTEXTE* w = caller ? FEN_pGetFenetreContexte(caller) : nullptr;
    if (!w) w = pstGetProcheContexte();
    if (!w) w = FEN_pGetCouranteValide(FEN_pTable());
    if (!w) MSG_bErreur(EXE_pGetBibContexte(), kPasDeContexte, place);
    return w;
}

// The event process of a field of the name in the window, when the field
// exists and its table has the event.
void* field_process(FENCONTEXTE* w, const char* name, const char* event, CHAMPOBJET** field) {
    if (!*event) return nullptr;
    int count = 0;
    CHAMPOBJET* f = FEN_pChercheChamp(w, name, &count);
    if (!f) return nullptr;
    int position = -1;
    void* block = VM_pCodeEvenement(w, f, event, &position);
    if (position < 0) return nullptr;
    *field = f;
    return block;
}

// The procedure name of a field part and an event: "name" or "name.EVENT".
void procedure_name(char* out, std::size_t size, const char* name, const char* event) {
    if (*event)
        std::snprintf(out, size, "%s.%s", name, event);
    else
        std::snprintf(out, size, "%s", name);
}

} // namespace

void* VM_pCodeEvenement(FENCONTEXTE* w, CHAMPOBJET* f, const char* code, int* position) {
    if (f && !w) w = f->window;
    const int p = VM_nPositionEvenement(code, f != nullptr, f ? f->type : 0);
    if (position) *position = p;
    if (p < 0 || !w) return nullptr;
    const std::uint16_t number = f ? f->processes[p] : w->params.processes[p];
    return number ? FEN_pCodeTraitement(w, number) : nullptr;
}

void* VM_pTrouveProcedureFenetre(FENCONTEXTE* w, const char* name) {
    if (!w || !name || !*name) return nullptr;
    auto get = reinterpret_cast<qxw_entry::GetObj>(FEN_pEntreeDescription("QXQXW_pGetObj"));
    const void* record = get && w->description_number ? get(w->description_number, w->description_part) : nullptr;
    return record ? FEN_pDescriptionObjet(name, record, nullptr) : nullptr;
}

void* VM_pTrouveProcedure(VMCONTEXTE* caller, char* text, FENCONTEXTE** window_out, CHAMPOBJET** field_out,
                          std::uint32_t* message_id, std::uint32_t* object) {
    FENCONTEXTE* ignored_window;
    CHAMPOBJET* ignored_field;
    std::uint32_t ignored_id, ignored_object;
    if (!window_out) window_out = &ignored_window;
    if (!field_out) field_out = &ignored_field;
    if (!message_id) message_id = &ignored_id;
    if (!object) object = &ignored_object;
    *window_out = nullptr;
    *field_out = nullptr;
    *message_id = 0;
    *object = 0;
    if (!text) return nullptr;
    for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // A method of the calling context's current object or of a class: its
    // code, with the object to run it on and the window of the caller.
    if (caller && std::strchr(text, ':')) {
        CodeBlock* method = nullptr;
        std::uint8_t* on = CLASSE_pMethodeNommee(caller, text, &method);
        if (method && !method->bytes.empty()) {
            FENCONTEXTE* w = calling_window(caller, kLieuMethode);
            if (!w) return nullptr;
            *window_out = w;
            *object = on ? win::arena::slot_of(on) : 0;
            FEN_vNoteTailleCode(method->bytes.data(), static_cast<std::uint32_t>(method->bytes.size()));
            return method->bytes.data();
        }
    }

    char window_part[kLongueurPartieFenetre + 1] = "";
    char name[kTailleNomProcedure] = "";
    char event[kTailleCodeEvenement] = "";
    win::BOOL silent = win::FALSE;
    if (!VM_bAnalyseNomEvenement(text, window_part, name, sizeof name, event, &silent)) {
        if (!silent) *message_id = msg_procedure::Syntaxe;
        return nullptr;
    }
    const auto report = [&](std::uint32_t id) -> void* {
        if (!silent) *message_id = id;
        return nullptr;
    };

    FENCONTEXTE* w = nullptr;
    if (!*window_part) {
        w = calling_window(caller, kLieuNom);
        if (!w) return nullptr;
    } else {
        w = ARBOR_pstGetContexteFromName(nullptr, window_part);
        if (!w) return report(msg_procedure::FenetreAbsente);
    }
    CHAMPOBJET* f = nullptr;
    void* block = field_process(w, name, event, &f);
    if (!f) {
        char procedure[kTailleNomProcedure + kTailleCodeEvenement + 1];
        procedure_name(procedure, sizeof procedure, name, event);
        // The name looked up is never longer than the text it came from.
        const std::size_t n = std::min(std::strlen(procedure), std::strlen(text));
        std::memcpy(text, procedure, n);
        text[n] = 0;
        block = VM_pTrouveProcedureFenetre(w, procedure);
        if (!block && *window_part) return report(msg_procedure::ProcedureAbsente);
        if (!block) {
            // The field part may name a window: its event process.
            FENCONTEXTE* named = ARBOR_pstGetContexteFromName(nullptr, name);
            if (!named) return report(msg_procedure::FonctionAbsente);
            int position = -1;
            block = *event ? VM_pCodeEvenement(named, nullptr, event, &position) : nullptr;
            if (!block) return report(msg_procedure::Syntaxe);
            w = named;
        }
    }
    *window_out = w;
    *field_out = f;
    return block;
}

void* VM_pTrouveProcedureSimple(VMCONTEXTE* caller, char* text) {
    return VM_pTrouveProcedure(caller, text, nullptr, nullptr, nullptr, nullptr);
}

} // namespace qx
