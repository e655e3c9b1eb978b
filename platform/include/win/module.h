// Modules: the program, the platform layer's own system modules, the sibling
// stand-ins and outside shared objects, named by 32-bit module handles.
//
// Names are matched without case, with or without ".DLL". LoadLibraryA finds,
// in this order:
//   1. a module already loaded under that name (its count goes up);
//   2. a built-in module: "KERNEL32.DLL", "USER32.DLL", "GDI32.DLL" and any
//      module that platform code or a test registered (register_export,
//      register_module); their exports are the registered functions;
//   3. the sibling form in the module directory: "QX553QXW.DLL" is
//      "libqx553qxw.so" in the directory of libqxplatform.so (setting
//      modules::set_module_directory, or QX_MODULE_DIR);
//   4. a shared object in one of the configured directories only
//      (modules::set_search_directories, or QX_DLL_PATH, a list separated by
//      ':'), as "NAME.DLL", "NAME.so" or "libNAME.so" without case. The
//      current directory and the system's library path are never searched.
// A name with an absolute Windows path ("C:\LIBS\X.DLL") is looked for in
// that directory only; a relative name with a directory, or a Linux path, is
// refused.
// A missing module fails with ERROR_MOD_NOT_FOUND, a file that is not a
// loadable shared object with ERROR_BAD_EXE_FORMAT, a missing export with
// ERROR_PROC_NOT_FOUND. GetProcAddress answers only the module's own exports,
// never a symbol of a library it depends on.
#pragma once

#include "win/last_error.h"
#include "win/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

using FARPROC = void*;


constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// Reasons given to a library entry.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// A shared object that exports `extern "C" BOOL DllMain(HINSTANCE, DWORD,
// LPVOID)` has it called with DLL_PROCESS_ATTACH once loaded (FALSE unloads it
// again and fails with ERROR_DLL_INIT_FAILED) and with DLL_PROCESS_DETACH
// before it is unloaded.
HMODULE LoadLibraryA(LPCSTR name);
// Lowers the count; the module is unloaded when it reaches 0. The program and
// the built-in and process-linked modules are never unloaded.
BOOL FreeLibrary(HMODULE module);
// module 0 is the program. Ordinals are not supported (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// NULL is the program; a name answers a loaded module without counting it,
// including a sibling shared object that the process linked or loaded itself.
HMODULE GetModuleHandleA(LPCSTR name);
// The module's file in Windows form ("Y:\libqx553qxw.so"); a built-in module
// without a file answers its name in the module directory. A directory on no
// mapped drive is mapped to the first free letter from Y: down. A path that
// does not fit is cut and terminated, answering `size` with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size);
// Keeps the mode (no error box is ever shown) and answers the previous one.
UINT SetErrorMode(UINT mode);
UINT GetErrorMode();

// Adds an export to a built-in module, creating the module if needed. Platform
// code fills the system modules this way, e.g.
//   win::register_export("USER32.DLL", "SetScrollInfo", (void*)&SetScrollInfo);
// A later registration of the same name replaces the earlier one.
void register_export(std::string_view module, std::string_view name, FARPROC function);

// A static registration: `static const win::Export e{"KERNEL32.DLL", "Sleep", (void*)&Sleep};`
struct Export {
    Export(const char* module, const char* name, FARPROC function) {
        register_export(module, name, function);
    }
};

// Registers an in-process module under a name (the runtime linked into a
// program as "QX553EXE.DLL", a test's stand-in sibling). `anchor` is any
// address inside the shared object or program that holds it: its resources
// are that object's, and GetProcAddress looks there after the registered
// exports. Without an anchor the module has registered exports only.
void register_module(std::string_view name, const void* anchor = nullptr);
// Removes a built-in module's registration and its handle (tests make a
// module absent this way).
void unregister_module(std::string_view name);

namespace modules {
// The directory of the sibling shared objects (a Linux path); empty restores
// the default.
void set_module_directory(std::string linux_dir);
std::string module_directory();
// The directories where outside shared objects are looked for (Linux paths).
void set_search_directories(std::vector<std::string> linux_dirs);
std::vector<std::string> search_directories();
// The normalised form of a module name: its last path element, upper-case,
// with ".DLL" added when it has no extension ("qx553qxw" -> "QX553QXW.DLL").
std::string normalized_name(std::string_view name);
// Why the last shared object that was found failed to load (empty if none).
std::string last_load_error();
// The count of a loaded module (0 when not loaded; -1 when never unloaded).
int reference_count(HMODULE module);
} // namespace modules

} // namespace win
