// The registry's tree and its store text (docs/registry.md).
#pragma once

#include "win/types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::reg {

struct Value {
    std::string name; // empty for the default value
    DWORD type = 0;
    std::string data;
};

struct Key {
    std::string name;
    std::vector<std::unique_ptr<Key>> children; // in the order they were made
    std::vector<Value> values;

    Key* child(std::string_view n) const;
    Key& make_child(std::string_view n);
    bool remove_child(std::string_view n);
    Value* value(std::string_view n);
    void set_value(std::string_view n, DWORD type, std::string data);
    bool remove_value(std::string_view n);
};

// Parses a store text into a tree whose top keys are the roots
// ("HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"); nullopt, with
// the reason in `error`, when the text is not a valid store.
std::optional<Key> parse_store(std::string_view text, std::string* error);
std::string format_store(const Key& top);

// The documented defaults of a new store.
void seed_defaults(Key& top);

} // namespace win::reg
