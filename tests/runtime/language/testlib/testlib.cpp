// A library DLL of language functions, built apart from the runtime against
// the library protocol: library 12 with one function "QxEssai"/"QxTry" that
// answers 42 plus its integer argument, a constant and the command log.
#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"

#include <cstdint>
#include <cstring>

namespace {

int context_word = 0;
char log_text[64] = {};

void note(char c) {
    const std::size_t n = std::strlen(log_text);
    if (n + 1 < sizeof log_text) {
        log_text[n] = c;
        log_text[n + 1] = 0;
    }
}

win::BOOL essai(qx::CADREAPPEL* f) {
    const void* v = qx::QRINTERF_pParametre(f, 1);
    std::int32_t a = 0;
    std::memcpy(&a, v, 4);
    return qx::QRINTERF_bRenvoieLong(f, static_cast<std::uint32_t>(42 + a));
}

const qx::SYNTAXE kSyntaxes[] = {{1, qx::kind::Long, {{qx::ptype::AnyLong, nullptr}}}};
const qx::ENTREENOMS kFunctions[] = {{1, kSyntaxes, "QxEssai", "QxTry", essai, 0}};
const qx::CONSTANTE kConstants[] = {{"qxDix", "qxTen", 3, 10, nullptr}};

} // namespace

extern "C" std::uintptr_t DLL_bCommande(std::int16_t command, std::uintptr_t, void* block) {
    note(static_cast<char>('a' + command));
    switch (command) {
    case qx::libcmd::Version:
        *static_cast<std::uint32_t*>(block) = QXLIB_VERSION;
        return 1;
    case qx::libcmd::Describe: {
        auto* slot = static_cast<qx::LIBRAIRIE*>(block);
        slot->number = 12;
        slot->functions.count = 1;
        slot->functions.records = kFunctions;
        slot->constants.count = 1;
        slot->constants.records = kConstants;
        std::strcpy(slot->trace_file, "c:\\qxlib.txt");
        return 1;
    }
    case qx::libcmd::Open:
        static_cast<qx::LIBRAIRIE*>(block)->context = &context_word;
        return 1;
    default:
        return 1;
    }
}

// The commands received, one letter each ('a' + command).
extern "C" const char* qxlib_log() {
    return log_text;
}
