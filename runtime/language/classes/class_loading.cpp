// Loading the project's classes from the window-description library: the
// classes it lists, each from its class code, ending code and methods.

#include "language/classes/class_state.h"
#include "language/vm/block_extent.h"
#include "language/vm/vm.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"

#include <limits>

namespace qx {

namespace {

template <class F> F library_entry(const char* name) {
    return reinterpret_cast<F>(FEN_pEntreeDescription(name));
}

// A block the library handed out, validated, kept by the class layer; null
// for no code (2790 is raised for code the validator refuses).
CodeBlock* keep_block(VMCONTEXTE* ctx, const void* code) {
    if (!code)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(code);
    // The library's blocks are whole: their header gives their extent.
    const std::size_t extent = VM_nEtendueBloc(bytes, std::numeric_limits<std::size_t>::max());
    std::unique_ptr<CodeBlock> block = VM_pChargeProcedure(ctx, bytes, extent);
    if (!block)
        return nullptr;
    class_state().blocks.push_back(std::move(block));
    return class_state().blocks.back().get();
}

} // namespace

void CLASSE_vChargeProjet(VMCONTEXTE* ctx) {
    auto next = library_entry<qxw_entry::InfoClasse>("QXQXW_CLA_bTrouveInfoClasse");
    if (next) {
        char name[261];
        qxw_entry::u32 number = 0;
        for (qxw_entry::BOOL first = 1; next(first, name, &number); first = 0) {
            name[sizeof name - 1] = 0;
            CLASSE_vChargeClasse(ctx, name, number);
        }
    }
    CLASSE_vChargeClasse(ctx, nullptr, 0);
}

void CLASSE_vChargeClasse(VMCONTEXTE* ctx, const char* name, std::uint32_t number) {
    if (!name) {
        CLASSE_vOrganiseTout(ctx);
        return;
    }
    auto pcode = library_entry<qxw_entry::PcodeClasse>("QXQXW_CLA_bTrouvePcodeClasse");
    auto method = library_entry<qxw_entry::InfoMethode>("QXQXW_CLA_bTrouveInfoMethode");
    void* code = nullptr;
    void* ending = nullptr;
    if (!pcode || !pcode(number, &code, &ending) || !code)
        return;
    CodeBlock* class_code = keep_block(ctx, code);
    CodeBlock* ending_code = keep_block(ctx, ending);
    if (!class_code || (ending && !ending_code))
        return;
    std::vector<CodeBlock*> methods;
    void* block = nullptr;
    for (qxw_entry::BOOL first = 1; method && method(number, first, &block); first = 0) {
        // A method the library does not hand out is a damaged block.
        CodeBlock* m = block ? keep_block(ctx, block) : nullptr;
        if (!m) {
            if (!block)
                ERR_nSignale(ctx, msg::CodeInvalide, name, nullptr);
            return;
        }
        methods.push_back(m);
    }
    CLASSE_pChargeBlocs(ctx, class_code, ending_code, methods, name, static_cast<std::uint16_t>(number));
}

} // namespace qx
