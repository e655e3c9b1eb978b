/*
 * Holds the display switch in one file-local variable that the language function, the C setter and
 * the reset all write and the getter reads.
 */
#include "functions/display_format.h"

#include "fields/intl_settings.h"
#include "functions/frame_args.h"

namespace qx {

namespace {
std::uint16_t display_switch = 0;
}

std::uint32_t MASQUE_bGetFormatAffichage() {
    return display_switch;
}

char MASQUE_cGetSepDecimal() {
    return MASQUE_rIntl().decimal_separator;
}

void MASQUE_vRazFormatAffichage() {
    display_switch = 0;
}

win::BOOL QRSTD_bFormatAffichage(CADREAPPEL* f) {
    // The argument becomes an integer before the test, so 0.5 turns the switch off and -3 stores
    // 1.
    const std::uint16_t previous = bSetFormatAffichage(arg_int(f, 1) != 0 ? 1 : 0);
    return QRINTERF_bRenvoieBooleen(f, previous ? 1 : 0);
}

} // namespace qx

std::uint16_t bSetFormatAffichage(std::uint16_t value) {
    const std::uint16_t previous = qx::display_switch;
    qx::display_switch = value;
    return previous;
}
