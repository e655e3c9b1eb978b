// What the module table shares with the resource and version code.
#pragma once

#include "kernel/upper_text.h"
#include "layer/resource_blob.h"
#include "win/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace win::detail {

// The resource blobs of a module (module 0 is the program); empty when the
// handle is not a module or the module has none. *valid tells which.
std::vector<const rsrc::Blob*> module_blobs(HMODULE module, bool* valid = nullptr);

// The Linux file a module name would be loaded from (empty when none), for
// reading resources of a module that is not loaded.
std::string find_module_file(std::string_view name);

// The loaded module of a name, without counting it (0 when not loaded).
HMODULE loaded_module(std::string_view name);

// The blobs registered by the object (shared object or program) whose
// link map is `object`.
std::vector<const rsrc::Blob*> object_blobs(const void* object);

// The link map of the shared object or program holding an address.
const void* object_of_address(const void* p);

// Called by the module table when a module goes away.
void forget_module_resources(HMODULE module);

} // namespace win::detail
