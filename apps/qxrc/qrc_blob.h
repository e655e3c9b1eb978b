// The compiled blob of a resource file (layer/resource_blob.h).
#pragma once

#include "qrc_source.h"

namespace qxrc {

std::vector<win::BYTE> version_block(const VersionInfo& v);
std::vector<win::BYTE> compile_blob(const ResourceFile& file);

} // namespace qxrc
