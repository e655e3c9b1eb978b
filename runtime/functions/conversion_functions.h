// Handlers of the standard library that look at a value's type or its raw
// bytes: TypeVariable, Convert (sortable keys), ConvertT, ConvertL, ConvertN,
// the OEM code-page conversions, Max and Min. Each answers FALSE for a syntax
// number it does not know.
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstdint>
#include <string>

namespace qx {

win::BOOL QRSTD_TypeVariable(CADREAPPEL* frame);
win::BOOL QRSTD_Convert(CADREAPPEL* frame);
win::BOOL QRSTD_ConvertT(CADREAPPEL* frame);
win::BOOL QRSTD_ConvertL(CADREAPPEL* frame);
win::BOOL QRSTD_ConvertN(CADREAPPEL* frame);
win::BOOL QRSTD_OemVersAnsi(CADREAPPEL* frame);
win::BOOL QRSTD_AnsiVersOem(CADREAPPEL* frame);
win::BOOL QRSTD_Max(CADREAPPEL* frame);
win::BOOL QRSTD_Min(CADREAPPEL* frame);

// The type number that TypeVariable answers for a type code.
std::uint16_t QRSTD_nNumeroType(std::uint8_t type_code);
// The key of a value whose bytes sort, unsigned from the first, in the order
// of the values (the text itself for texts).
std::string QRSTD_sCle(const void* value, std::uint8_t type_code, std::uint16_t length);

// Start-up and shut-down members of these functions: nothing to do.
void QRSTD_vInitConvert();
void QRSTD_vFinConvert();

} // namespace qx
