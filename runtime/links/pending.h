// Members of the external links that the instance start and end call before
// they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

win::BOOL OLEX_bChargeDll(const char* module_file);
win::BOOL OLEX_bLibereDll();
win::BOOL OLEX_bInit();
void OLEX_vTermineConteneur();
void DDE_vInitEtat();
void DDE_vTermine();
void CPLX_Init();

} // namespace qx
