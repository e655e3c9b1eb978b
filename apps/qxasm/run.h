// qxasm run: assembles a listing and runs one of its procedures in a runtime
// instance, printing the procedure's result.
#pragma once

#include <string>
#include <vector>

namespace qxasm {

// `args` are what follows "run": [OPTION]... FILE [PROCEDURE [ARGUMENT...]].
// The result goes to `out` as "TYPE VALUE" (UTF-8) and a line end; errors go
// to `err` ("qxasm: PROCEDURE: error N: TEXT" for a run error). Answers the
// exit status: 0 done, 1 a listing that does not assemble or a run that
// ended in error, 2 a wrong command line.
int run(const std::vector<std::string>& args, std::string* out, std::string* err);

// Reads a whole file; false when it cannot be read.
bool read_file(const std::string& path, std::string& out);
// Reads a listing (UTF-8) as Windows-1252; false with the message, naming
// the file, line and column, added to `err`.
bool read_listing(const std::string& path, std::string& out, std::string* err);

} // namespace qxasm
