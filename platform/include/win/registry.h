// The registry: a tree of keys and values kept in a store file that
// survives the process (format in docs/registry.md), under the standard
// roots. HKEY_CURRENT_USER is HKEY_USERS\.Default and HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes. A new store is seeded with fixed,
// documented defaults: the classic system colours, window metrics and fonts
// under HKEY_USERS\.Default\Control Panel. Names match without case. The
// calls answer ERROR_* codes, as the system's do.
#pragma once

#include "win/files.h"
#include "win/types.h"

#include <string>
#include <string_view>

namespace win {

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, HKEY* result);
LONG RegOpenKeyA(HKEY key, LPCSTR sub_key, HKEY* result);
LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result,
                     LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR sub_key, HKEY* result);
// A null `data` asks only for the type and size; a buffer that is too small
// answers ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// The default value of a sub-key, as text.
LONG RegQueryValueA(HKEY key, LPCSTR sub_key, LPSTR data, LPLONG size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegSetValueA(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD size);
// Sub-keys and values in the order they were made; past the last one
// ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPSTR class_name, LPDWORD class_size, FILETIME* last_write);
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD name_size);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD data_size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no sub-keys.
LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

namespace registry {
// The store file: by default registry.qxr in the data directory
// (layer/drive_map.h). Another path (tests use a temporary one) is loaded at the
// next call; an empty text goes back to the default.
void set_store_file(const std::string& linux_path);
std::string store_file();
// Replaces the whole registry by a store text (the format of the store file)
// and saves it; false, changing nothing, when the text is not a valid store.
bool load_text(std::string_view text);
// The registry as store text.
std::string save_text();
// Back to the seeded defaults (saved).
void reset_to_defaults();
} // namespace registry

} // namespace win
