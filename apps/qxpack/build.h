// qxpack build: an application's text sources (docs/descriptions.md) become
// its description files, each an application library holding the
// description text and its compiled procedures, and optionally one library
// holding them all. Nothing is written unless every source is right.
#pragma once

#include <string>
#include <vector>

namespace qxpack {

struct BuildRequest {
    std::vector<std::string> sources;
    std::string output_dir; // description files go there when not empty
    std::string library;    // one library holding them when not empty
};

// Answers the exit status: 0 built, 1 a mistake in a source (reported as
// "FILE:LINE:COLUMN: reason" on `err`) or a file that cannot be written.
int build(const BuildRequest& request, std::string* out, std::string* err);

} // namespace qxpack
