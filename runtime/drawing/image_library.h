// The image library (module 5, "QX553IMG.DLL"): loaded on first need, its
// file version checked, its entries taken by name and its instance started;
// a failed load is not tried again. Unloaded at the instance's end.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Entries of the image library, in table order; the last is optional.
extern const char* const kEntreesImage[];
extern const std::size_t kNbEntreesImage;

// 0 not tried, 1 loaded, -1 failed.
int IMAGE_nEtatModule();
// Loads the library of the module table's name; TRUE when it is loaded.
win::BOOL IMAGE_bChargeModule();
// The same with a module name of one's own (the image library's load).
win::BOOL IMAGE_bChargeModuleNomme(const char* file);
// Ends its instance and frees it; the state goes back to 0.
void IMAGE_vDechargeModule();
// The value handed to the library's instance start (set by the images'
// start-up; 0 until then).
void IMAGE_vSetValeurInstance(std::uint32_t value);
// An entry of the loaded library, or nullptr.
void* IMAGE_pEntree(const char* name);

} // namespace qx
