/*
 * Answers the protocol requests that libraries have in common, working from the LibraryTables each
 * caller passes and keeping no state of its own. The shared command switch leads to the variable
 * copy and the release of error texts, while the description is filled by a separate call. For an
 * unavailable function, the record is found first, then its name, and then the error is reported.
 */
#include "functions/library_shared.h"

#include "foundation/memory.h"
#include "language/registry/library_registry.h"
#include "language/vm/errors.h"
#include "layer/codepage.h"

namespace qx {

std::uintptr_t QRLIB_bDecrit(void* block, const LibraryTables& t, std::uint16_t number,
                             const char* trace_file, std::int16_t first_type, std::int16_t last_type) {
    auto* slot = static_cast<LIBRAIRIE*>(block);
    if (!slot)
        return 0;
    // The slot takes the addresses of the tables, not copies of their rows, so the tables must
    // outlive it.
    slot->functions.count = t.function_count;
    slot->functions.records = t.functions;
    slot->constants.count = t.constant_count;
    slot->constants.records = t.constants;
    slot->variables.count = t.variable_count;
    slot->variables.records = t.variables;
    slot->number = number;
    UTIL_nCopieBornee(slot->trace_file, trace_file, sizeof slot->trace_file);
    slot->trace_flag = 0;
    slot->first_extension = first_type;
    slot->last_extension = last_type;
    return 1;
}

std::uintptr_t QRLIB_bCopieVariable(const LibraryTables& t, std::uintptr_t index, void* block) {
    auto* request = static_cast<DEMANDEVARIABLE*>(block);
    // Only the low 16 bits count, so 0x10002 asks for row 2; rows start at 0.
    const auto n = static_cast<std::uint16_t>(index & 0xFFFF);
    if (!request || !request->out || n >= t.variable_count)
        return 0;
    *request->out = t.variables[n].d;
    return 1;
}

void QRLIB_vLibereListeTextes(LISTETEXTES* list) {
    if (!list)
        return;
    if (list->count && list->records) {
        // The texts go first because their addresses are held in the records block. Emptying the
        // list afterwards makes a second call free nothing.
        for (std::uint16_t i = 0; i < list->count; ++i)
            MEM_Libere(list->records[i].text);
        MEM_Libere(list->records);
    }
    list->count = 0;
    list->records = nullptr;
}

std::uintptr_t QRLIB_bCommandeCommune(const LibraryTables& t, std::int16_t command, std::uintptr_t value,
                                      void* block) {
    switch (command) {
    case libcmd::ModuleTable:
    case libcmd::CheckType:
    case libcmd::ConvertArgument:
        return 1;
    case libcmd::Variable:
        return QRLIB_bCopieVariable(t, value, block);
    case libcmd::FreeErrorTexts:
        QRLIB_vLibereListeTextes(static_cast<LISTETEXTES*>(block));
        return 1;
    default:
        return 0;
    }
}

std::string QRLIB_sNomFonction(const ENTREENOMS* record) {
    char name[600];
    return QRINTERF_pszNomEntree(record, name, sizeof name);
}

const ENTREENOMS* QRLIB_pFonctionAppelee(const CADREAPPEL* frame, const LibraryTables& t) {
    if (auto* record = static_cast<const ENTREENOMS*>(cadre_object(frame, cadre::NameRecord)))
        return record;
    const std::uint16_t number = cadre_u16(frame, cadre::Function);
    // Function numbers start at 1: number 1 is row 0, and number 0 or one above the count gives
    // null.
    return t.functions && number >= 1 && number <= t.function_count ? &t.functions[number - 1] : nullptr;
}

win::BOOL QRLIB_bNonDisponible(CADREAPPEL* frame, const LibraryTables& t) {
    const std::string name = QRLIB_sNomFonction(QRLIB_pFonctionAppelee(frame, t));
    auto* ctx = static_cast<VMCONTEXTE*>(frame_object(cadre_u32(frame, cadre::Context)));
    if (!ctx)
        return QRINTERF_bSetErreur(frame, msg::NonDisponible);
    // `name` owns the characters passed here, so it has to live until the call returns.
    ERR_nSignale(ctx, msg::NonDisponible, name.c_str(), nullptr);
    QRINTERF_bSetStatut(frame, 32);
    return win::TRUE;
}

} // namespace qx
