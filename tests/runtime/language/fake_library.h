// Fake libraries of language functions for the registry tests: each has its
// own command entry answering from a description the test fills, records the
// commands it receives, and can be loaded by name as the in-process module
// "FAKEn.DLL".
#pragma once

#include "language/registry/library_registry.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

struct FakeLibrary {
    std::uint16_t number = 6;
    std::vector<ENTREENOMS> functions;
    std::vector<CONSTANTE> constants;
    std::vector<VARIABLEPRED> variables;
    std::int16_t first_extension = 0, last_extension = -1;
    std::uint32_t version = 5;
    bool opens = true;      // command 1 answers non-zero
    bool describes = true;  // command 3 answers non-zero
    std::set<std::uint16_t> known_types;                    // command 13
    std::function<bool(CADREAPPEL*, LIBRAIRIE*)> convert;   // command 14
    std::vector<std::pair<std::int16_t, std::uintptr_t>> commands; // every command received
    int context = 0;                                        // the library's context is its address
    std::deque<std::vector<SYNTAXE>> syntaxes;              // storage of the functions' syntaxes

    // Adds a function with its syntaxes (kept by the library).
    void add(const char* french, const char* english, std::vector<SYNTAXE> forms, LibraryHandler handler,
             std::uint16_t init_library = 0);
    int count(std::int16_t command) const;
};

constexpr int kFakes = 8;
FakeLibrary& fake(int i);
LibraryCommand fake_entry(int i);
// "FAKEn.DLL": a module whose DLL_bCommande is fake(n)'s entry.
std::string fake_module(int i);
// Clears every fake library.
void fake_reset();

// A syntax: parameter types (no rules), the result kind, bit 7 when further
// arguments may follow.
SYNTAXE syntax(std::vector<std::uint16_t> types, std::uint8_t result = 0, bool more = false);

} // namespace qx::test
