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

struct IMAGEDESC;

// The calling forms of the library's entries, shared with the library that
// exports them (which checks its definitions against them): an entry called
// through another form is undefined behaviour.
namespace img_entry {
using LectureImage2 = void* (*)(std::uint32_t, std::uint32_t, const void* name_or_block, std::int32_t mode,
                                std::uint32_t flags, std::int32_t size);
using LectureImage3 = void* (*)(std::uint32_t, std::uint32_t, const void* name_or_block, std::int32_t mode,
                                std::uint32_t flags, std::int32_t size, IMAGEDESC* image);
using FormatReconnu = char* (*)(char* end, std::int32_t capacity);
using TypeImage2 = std::int32_t (*)(std::uint32_t, const void* name_or_block, std::int32_t mode, std::int32_t size);
using InitInstance = std::int32_t (*)(std::uint32_t, std::uint32_t value, const void* module_table);
using FinInstance = std::int32_t (*)(std::uint32_t);
using GetMessage = char* (*)(std::uint32_t, char* buffer, std::int32_t size, std::int32_t);
using Convert = std::int32_t (*)(std::uint32_t dib, const char* name, std::int32_t kind, std::int32_t option);
using GetExtension = std::int32_t (*)(std::int32_t kind, char* buffer, std::int32_t size);
using Libere = std::int32_t (*)(std::uint32_t, std::int32_t kind, void* record, void* bits);
} // namespace img_entry

} // namespace qx
