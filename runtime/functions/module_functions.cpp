// The language's functions over compiled components and procedure modules.
#include "functions/frame_args.h"
#include "functions/standard_library.h"
#include "functions/window_library.h"
#include "layer/codepage.h"
#include "windows/procedure_modules.h"

namespace qx {

namespace {
// The module name upper-cased in place, and whether to report a failure
// (the second argument, TRUE when absent).
const char* module_name(CADREAPPEL* f, win::BOOL* report) {
    ArgText name = arg_text(f, 1);
    for (std::uint32_t i = 0; i < name.length; ++i)
        name.text[i] = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(name.text[i])));
    *report = arg_syntax(f) == 1 ? (arg_int(f, 2) != 0 ? win::TRUE : win::FALSE) : win::TRUE;
    return name.text ? name.text : "";
}
} // namespace

win::BOOL QRSTD_bChargeQXL(CADREAPPEL* f) {
    const ArgText file = arg_text(f, 1);
    return QRINTERF_bRenvoieLong(f, static_cast<std::uint32_t>(EXE_lChargeQXL(file.text ? file.text : "", frame_context(f))));
}

win::BOOL QRSTD_bDechargeQXL(CADREAPPEL* f) {
    return QRINTERF_bRenvoieBooleen(f, EXE_bDechargeQXL(static_cast<std::uint32_t>(arg_int(f, 1))) ? 1 : 0);
}

win::BOOL QRBIB3_bChargeProcedure(CADREAPPEL* f) {
    win::BOOL report = win::TRUE;
    const char* name = module_name(f, &report);
    return QRINTERF_bRenvoieBooleen(f, VM_bChargeProcedure(name, report) ? 1 : 0);
}

win::BOOL QRBIB3_bDechargeProcedure(CADREAPPEL* f) {
    win::BOOL report = win::TRUE;
    const char* name = module_name(f, &report);
    return QRINTERF_bRenvoieBooleen(f, VM_bDechargeProcedure(name, report) ? 1 : 0);
}

} // namespace qx
