/*
 * Simulates extension libraries whose answers a test sets in advance. Each fake has its own entry
 * point, and all of them lead to one dispatcher, which logs the command and answers from the state
 * of that fake. A test fills a fake, hands its entry point or module name to the code under test,
 * then looks at the log. The fakes are global, so what one test sets stays until fake_reset.
 */
#include "fake_library.h"

#include "win/module.h"

#include <cstring>

namespace qx::test {

namespace {

FakeLibrary fakes[kFakes];

std::uintptr_t dispatch(int i, std::int16_t command, std::uintptr_t value, void* block) {
    FakeLibrary& f = fakes[i];
    // Logged before the command is handled, so refused commands count too.
    f.commands.emplace_back(command, value);
    switch (command) {
    case libcmd::Version:
        *static_cast<std::uint32_t*>(block) = f.version;
        return 1;
    case libcmd::Describe: {
        if (!f.describes)
            return 0;
        auto* s = static_cast<LIBRAIRIE*>(block);
        s->number = f.number;
        s->functions.count = static_cast<std::uint16_t>(f.functions.size());
        // Points into the fake's own vectors, as do the constants and variables: adding entries
        // after this answer could move them and leave the library with stale pointers.
        s->functions.records = f.functions.empty() ? nullptr : f.functions.data();
        s->constants.count = static_cast<std::uint16_t>(f.constants.size());
        s->constants.records = f.constants.empty() ? nullptr : f.constants.data();
        s->variables.count = static_cast<std::uint16_t>(f.variables.size());
        s->variables.records = f.variables.empty() ? nullptr : f.variables.data();
        s->first_extension = f.first_extension;
        s->last_extension = f.last_extension;
        std::strcpy(s->trace_file, "c:\\fake.txt");
        return 1;
    }
    case libcmd::Open:
        if (!f.opens)
            return 0;
        // The address of the fake's own context serves as its mark; the Variable command refuses a
        // request that brings another.
        static_cast<LIBRAIRIE*>(block)->context = &f.context;
        return 1;
    case libcmd::Variable: {
        auto* request = static_cast<DEMANDEVARIABLE*>(block);
        if (value >= f.variables.size() || request->context != &f.context)
            return 0;
        *request->out = f.variables[value].d;
        return 1;
    }
    case libcmd::CheckType: return f.known_types.count(static_cast<std::uint16_t>(value)) ? 1 : 0;
    // Here value carries a pointer to the call frame and block the library. Without a convert
    // function the answer is 0.
    case libcmd::ConvertArgument:
        return f.convert && f.convert(reinterpret_cast<CADREAPPEL*>(value), static_cast<LIBRAIRIE*>(block)) ? 1 : 0;
    default: return 1;
    }
}

// An entry point receives nothing that says which fake is meant, so the number is built into a
// separate function for each.
template <int I> std::uintptr_t entry(std::int16_t command, std::uintptr_t value, void* block) {
    return dispatch(I, command, value, block);
}

// One entry per fake: raising kFakes without extending this list would leave null entry points at
// the end.
const LibraryCommand entries[kFakes] = {entry<0>, entry<1>, entry<2>, entry<3>,
                                        entry<4>, entry<5>, entry<6>, entry<7>};

} // namespace

void FakeLibrary::add(const char* french, const char* english, std::vector<SYNTAXE> forms, LibraryHandler handler,
                      std::uint16_t init_library) {
    syntaxes.push_back(std::move(forms));
    // The function record points to the forms stored here, not to the parameter, which is gone
    // after the call.
    const auto& s = syntaxes.back();
    functions.push_back({static_cast<std::uint8_t>(s.size()), s.empty() ? nullptr : s.data(), french, english,
                         handler, init_library});
}

int FakeLibrary::count(std::int16_t command) const {
    int n = 0;
    for (const auto& c : commands)
        n += c.first == command;
    return n;
}

FakeLibrary& fake(int i) { return fakes[i]; }
LibraryCommand fake_entry(int i) { return entries[i]; }

std::string fake_module(int i) {
    const std::string name = "FAKE" + std::to_string(i) + ".DLL";
    // Registered as an export, so that a library looked up by module name, such as "FAKE3.DLL" for
    // 3, reaches the same entry point as fake_entry.
    win::register_export(name, "DLL_bCommande", reinterpret_cast<void*>(entries[i]));
    return name;
}

void fake_reset() {
    // Frees the vectors too, so records obtained through Describe must no longer be in use.
    for (auto& f : fakes)
        f = FakeLibrary{};
}

SYNTAXE syntax(std::vector<std::uint16_t> types, std::uint8_t result, bool more) {
    SYNTAXE s{};
    // The count shares its byte with the kMoreArguments flag, which marks a form that accepts
    // further arguments.
    s.count = static_cast<std::uint8_t>(types.size() | (more ? kMoreArguments : 0));
    s.result = result;
    for (std::size_t i = 0; i < types.size() && i < 10; ++i)
        s.params[i] = {types[i], nullptr};
    return s;
}

} // namespace qx::test
