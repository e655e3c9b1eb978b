// Members of data access that the instance start and end call before it is
// built (entries in pending.cpp).
#pragma once

namespace qx {

struct EXECONTEXTE;

void ALIAS_vSetFormatBooleen(int form);
void FEN_vRazTableMot(EXECONTEXTE* context);
void MEM_vZoneFinInstance();

} // namespace qx
