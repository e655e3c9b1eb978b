/*
 * Follows modules from a requested name to a handle, its exports, and finally its unloading. A
 * name is normalised, then answered from registered modules, from shared objects in the configured
 * search directories, from the module directory, or from the directory of an absolute drive path.
 * Exports, search directories, the drive map, the environment and the last error are shared by the
 * whole process, so tests that set search directories empty them again at the end. The test
 * library reports its entry calls through an exported function and an environment variable.
 */
#include "layer/drive_map.h"
#include "win/last_error.h"
#include "win/lstr.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/time.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// readlink writes no terminator, so the string is built from the returned length; a failed call
// gives an empty path. Cutting at the last slash turns "/a/b/prog" into "/a/b".
std::string exe_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

std::string test_dll_dir() {
    return exe_dir() + "/testdlls";
}

using AddFn = int (*)(int, int);

// Stands in for a real export: the test can recognise it by its address or by its result, 3 giving
// 30.
int fake_set_scroll_info(int bar) {
    return bar * 10;
}

// The directory is dropped, letters are upper-cased including accented ones, and .DLL is added
// when there is no extension. A trailing dot means "no extension" and is removed, so "sansext."
// does not become SANSEXT.DLL.
TEST(Modules, NamesAreNormalised) {
    EXPECT_EQ(win::modules::normalized_name("qx553qxw"), "QX553QXW.DLL");
    EXPECT_EQ(win::modules::normalized_name("User32.dll"), "USER32.DLL");
    EXPECT_EQ(win::modules::normalized_name("C:\\WINDOWS\\SYSTEM\\mpr"), "MPR.DLL");
    EXPECT_EQ(win::modules::normalized_name("pilote.drv"), "PILOTE.DRV");
    EXPECT_EQ(win::modules::normalized_name("sansext."), "SANSEXT");
    EXPECT_EQ(win::modules::normalized_name("\xE9t\xE9"), "\xC9T\xC9.DLL");
}

TEST(Modules, SystemModulesAnswerRegisteredPlatformFunctions) {
    win::register_export("USER32.DLL", "SetScrollInfo",
                         reinterpret_cast<void*>(&fake_set_scroll_info));
    // The name is given without extension and in lower case, yet must reach the module registered
    // as USER32.DLL.
    win::HMODULE user = win::LoadLibraryA("user32");
    ASSERT_NE(user, 0u);
    EXPECT_EQ(win::GetModuleHandleA("USER32.DLL"), user);
    auto f = reinterpret_cast<int (*)(int)>(win::GetProcAddress(user, "SetScrollInfo"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(3), 30);
    // Export names keep their case, as the system matches them.
    EXPECT_EQ(win::GetProcAddress(user, "setscrollinfo"), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PROC_NOT_FOUND);
    // A look-up by ordinal fails with the same error as an unknown name.
    EXPECT_EQ(win::GetProcAddress(user, win::MAKEINTRESOURCEA(5)), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PROC_NOT_FOUND);
    // The system modules stay loaded whatever the program frees.
    EXPECT_TRUE(win::FreeLibrary(user));
    // Two frees against a single load: the extra one must succeed as well and leave the handle
    // valid. The count of -1 below marks a module that is not reference counted.
    EXPECT_TRUE(win::FreeLibrary(user));
    EXPECT_EQ(win::GetModuleHandleA("user32.dll"), user);
    EXPECT_EQ(win::modules::reference_count(user), -1);
    EXPECT_NE(win::GetModuleHandleA("KERNEL32"), 0u);
    EXPECT_NE(win::GetModuleHandleA("gdi32.dll"), 0u);
}

TEST(Modules, TheKernelsOwnFunctionsAreExported) {
    win::HMODULE kernel = win::GetModuleHandleA("KERNEL32.DLL");
    // Comparing addresses shows that a look-up by name leads to the very function that a direct
    // call reaches.
    EXPECT_EQ(win::GetProcAddress(kernel, "GetTickCount"),
              reinterpret_cast<void*>(&win::GetTickCount));
    EXPECT_EQ(win::GetProcAddress(kernel, "lstrcmpiA"), reinterpret_cast<void*>(&win::lstrcmpiA));
    win::HMODULE version = win::LoadLibraryA("VERSION.DLL");
    ASSERT_NE(version, 0u);
    EXPECT_EQ(win::GetProcAddress(version, "VerQueryValueA"),
              reinterpret_cast<void*>(&win::VerQueryValueA));
    // What the runtime looks up by name at start and in the file layer.
    EXPECT_NE(win::GetProcAddress(kernel, "GetDiskFreeSpaceExA"), nullptr);
    EXPECT_NE(win::GetProcAddress(win::LoadLibraryA("MPR.DLL"), "WNetAddConnectionA"), nullptr);
    // Functions of another module are not found in this one.
    EXPECT_EQ(win::GetProcAddress(kernel, "VerQueryValueA"), nullptr);
}

// Constructing the Export object is what registers the module and its function; nothing reads e
// afterwards. The export name is borrowed from MPR, which does no harm because look-ups stay
// within one module.
TEST(Modules, StaticRegistrationAddsAModule) {
    // A module of its own: taking away one the layer registers (MPR) would
    // leave it missing for every later test of the process.
    const win::Export e{"QXSTATIC.DLL", "WNetAddConnectionA", reinterpret_cast<void*>(&fake_set_scroll_info)};
    win::HMODULE added = win::LoadLibraryA("QXSTATIC.DLL");
    ASSERT_NE(added, 0u);
    EXPECT_EQ(win::GetProcAddress(added, "WNetAddConnectionA"),
              reinterpret_cast<void*>(&fake_set_scroll_info));
    // The name goes in without .DLL and still matches. The old handle dies with the registration,
    // so the look-up through it below reports an invalid handle rather than a missing function.
    win::unregister_module("QXSTATIC");
    EXPECT_EQ(win::LoadLibraryA("QXSTATIC.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(win::GetProcAddress(added, "WNetAddConnectionA"), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

TEST(Modules, MissingModuleAndMissingExport) {
    // The last error is cleared before a failing call so that a value left by an earlier call
    // cannot satisfy the check.
    win::SetLastError(0);
    EXPECT_EQ(win::LoadLibraryA("QX553ZZZ.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
    win::SetLastError(0);
    EXPECT_EQ(win::GetModuleHandleA("QX553ZZZ"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(win::LoadLibraryA(""), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    // No load returned this handle. Both calls must reject the handle itself, which is a different
    // error from a missing export.
    EXPECT_EQ(win::GetProcAddress(0x7FFFFFF0u, "x"), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(win::FreeLibrary(0x7FFFFFF0u));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

TEST(Modules, OutsideLibrariesComeFromConfiguredDirectoriesOnly) {
    win::modules::set_search_directories({});
    EXPECT_EQ(win::LoadLibraryA("QXTESTDLL.DLL"), 0u);
    // Not from the current directory either.
    std::string here = std::filesystem::current_path().string();
    // The library now lies in the current directory, so only the search rule can keep it from
    // being found. The old directory is restored afterwards because it belongs to the whole
    // process.
    ASSERT_EQ(chdir(test_dll_dir().c_str()), 0);
    EXPECT_EQ(win::LoadLibraryA("QXTESTDLL.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
    // A relative path that does lead to the library is refused too.
    EXPECT_EQ(win::LoadLibraryA("..\\testdlls\\QXTESTDLL.DLL"), 0u);
    ASSERT_EQ(chdir(here.c_str()), 0);

    win::modules::set_search_directories({test_dll_dir()});
    // The file is QxTestDll.so: the match ignores case and replaces the extension.
    win::HMODULE h = win::LoadLibraryA("qxtestdll");
    ASSERT_NE(h, 0u) << win::modules::last_load_error();
    auto add = reinterpret_cast<AddFn>(win::GetProcAddress(h, "qxtest_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    // Symbols of the libraries it depends on are not its exports.
    EXPECT_EQ(win::GetProcAddress(h, "malloc"), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(win::GetProcAddress(h, "qxtest_missing"), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(win::FreeLibrary(h));
    win::modules::set_search_directories({});
}

TEST(Modules, AFileThatIsNotASharedObjectIsRefused) {
    // The process id in the name keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("qx_modules_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(dir / "Junk.so") << "MZ this is no shared object";
    win::modules::set_search_directories({dir.string()});
    win::SetLastError(0);
    EXPECT_EQ(win::LoadLibraryA("JUNK.DLL"), 0u);
    // The file was found but could not be loaded, so the error differs from that of a missing
    // module, and the stored text names the file.
    EXPECT_EQ(win::GetLastError(), win::ERROR_BAD_EXE_FORMAT);
    EXPECT_NE(win::modules::last_load_error().find("Junk.so"), std::string::npos)
        << win::modules::last_load_error();
    EXPECT_EQ(win::GetModuleHandleA("JUNK"), 0u);
    EXPECT_EQ(win::GetFileVersionInfoSizeA("JUNK.DLL", nullptr), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_TYPE_NOT_FOUND);
    win::modules::set_search_directories({});
    std::filesystem::remove_all(dir);
}

TEST(Modules, ReferenceCountsDecideWhenALibraryIsUnloaded) {
    win::modules::set_search_directories({test_dll_dir()});
    const std::string file = test_dll_dir() + "/QxTestDll.so";
    win::HMODULE a = win::LoadLibraryA("QXTESTDLL.DLL");
    ASSERT_NE(a, 0u);
    // Another spelling of the same module gives the same handle and only raises the count to 2.
    win::HMODULE b = win::LoadLibraryA("QxTestDll");
    EXPECT_EQ(a, b);
    EXPECT_EQ(win::modules::reference_count(a), 2);
    // The counter lives in the library's own data and grows with each call. 1 then 2 shows the
    // same copy is still mapped; 1 again after the reload shows fresh data.
    auto counter = reinterpret_cast<int (*)()>(win::GetProcAddress(a, "qxtest_counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter(), 1);

    EXPECT_TRUE(win::FreeLibrary(a));
    EXPECT_EQ(win::GetModuleHandleA("QXTESTDLL.DLL"), a);
    EXPECT_EQ(counter(), 2); // still mapped
    EXPECT_TRUE(win::FreeLibrary(a));
    EXPECT_EQ(win::GetModuleHandleA("QXTESTDLL.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
    // RTLD_NOLOAD returns a handle only for a library that is already mapped, so null proves that
    // the last free really unloaded it.
    EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the shared object is still mapped";
    EXPECT_FALSE(win::FreeLibrary(a));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);

    // Loaded again, it starts afresh under a new handle.
    win::HMODULE c = win::LoadLibraryA("QXTESTDLL.DLL");
    ASSERT_NE(c, 0u);
    // A new handle value keeps stale copies of the old one from reaching the reloaded library.
    EXPECT_NE(c, a);
    counter = reinterpret_cast<int (*)()>(win::GetProcAddress(c, "qxtest_counter"));
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(win::FreeLibrary(c));
    win::modules::set_search_directories({});
}

TEST(Modules, TheLibraryEntryRunsAtLoadAndUnload) {
    win::modules::set_search_directories({test_dll_dir()});
    // Frees in other tests may have set this variable. The library uses it to report its
    // unloading, since its functions can no longer be called by then; the value is the module
    // handle in decimal.
    unsetenv("QXTEST_DETACHED");
    win::HMODULE h = win::LoadLibraryA("QXTESTDLL.DLL");
    ASSERT_NE(h, 0u);
    auto attached_as =
        reinterpret_cast<unsigned (*)()>(win::GetProcAddress(h, "qxtest_attached_as"));
    ASSERT_NE(attached_as, nullptr);
    EXPECT_EQ(attached_as(), h);
    EXPECT_EQ(std::getenv("QXTEST_DETACHED"), nullptr);
    EXPECT_TRUE(win::FreeLibrary(h));
    ASSERT_NE(std::getenv("QXTEST_DETACHED"), nullptr);
    EXPECT_EQ(std::string(std::getenv("QXTEST_DETACHED")), std::to_string(h));

    // An entry that refuses to start leaves nothing loaded.
    setenv("QXTEST_REFUSE_ATTACH", "1", 1);
    win::SetLastError(0);
    EXPECT_EQ(win::LoadLibraryA("QXTESTDLL.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_DLL_INIT_FAILED);
    EXPECT_EQ(win::GetModuleHandleA("QXTESTDLL.DLL"), 0u);
    // Left set, this would make every later load of the test library in the process fail.
    unsetenv("QXTEST_REFUSE_ATTACH");
    win::modules::set_search_directories({});
}

TEST(Modules, AnAbsolutePathIsLookedForInItsDirectory) {
    win::modules::set_search_directories({});
    // With no search directories set, only the mapped drive can lead to the library. The path
    // below uses a lower-case letter, so drive letters match in either case.
    ASSERT_TRUE(win::map_drive('T', test_dll_dir()));
    std::string path = "t:\\QXTESTDLL.DLL";
    win::HMODULE h = win::LoadLibraryA(path.c_str());
    ASSERT_NE(h, 0u) << path;
    EXPECT_EQ(win::GetModuleHandleA("QXTESTDLL"), h);
    EXPECT_TRUE(win::FreeLibrary(h));
    // Linux paths do not pass the drive map.
    EXPECT_EQ(win::LoadLibraryA((test_dll_dir() + "/QxTestDll.so").c_str()), 0u);
}

TEST(Modules, SiblingNamesMapToSharedObjectsOfTheModuleDirectory) {
    EXPECT_EQ(win::modules::module_directory(), exe_dir());
    EXPECT_EQ(win::GetModuleHandleA("QX553TST.DLL"), 0u);
    // QX553TST.DLL becomes libqx553tst.so in the module directory: lower case, with the lib prefix
    // and the .so extension. No search directory is needed for it.
    win::HMODULE h = win::LoadLibraryA("QX553TST.DLL");
    ASSERT_NE(h, 0u) << win::modules::last_load_error();
    char path[win::MAX_PATH];
    win::DWORD n = win::GetModuleFileNameA(h, path, sizeof path);
    std::string expected = win::windows_path_of(exe_dir() + "/libqx553tst.so");
    EXPECT_EQ(std::string(path), expected);
    // The returned length leaves out the terminator.
    EXPECT_EQ(n, expected.size());
    // The module directory lies on no drive of the map: it got one of its own,
    // so that the name answered leads back to the file.
    EXPECT_EQ(path[1], ':');
    EXPECT_EQ(win::linux_path_of(path), exe_dir() + "/libqx553tst.so");
    // A buffer too small gets the path cut and terminated.
    char small[8];
    win::SetLastError(0);
    // Eight bytes hold seven characters and the terminator. The call returns the buffer size, 8,
    // instead of the 7 characters copied, and sets the error, so callers can detect the cut.
    EXPECT_EQ(win::GetModuleFileNameA(h, small, sizeof small), 8u);
    EXPECT_EQ(std::string(small), expected.substr(0, 7));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    // The module's own string table.
    char text[64];
    // 14 is the length of "Module de test" without its terminator.
    EXPECT_EQ(win::LoadStringA(h, 1, text, sizeof text), 14);
    EXPECT_STREQ(text, "Module de test");
    EXPECT_EQ(win::LoadStringA(h, 10001, text, sizeof text), 11);
    EXPECT_TRUE(win::FreeLibrary(h));
    EXPECT_EQ(win::GetModuleHandleA("QX553TST.DLL"), 0u);

    // A module directory set for tests replaces the default.
    win::modules::set_module_directory(test_dll_dir());
    EXPECT_EQ(win::LoadLibraryA("QX553TST.DLL"), 0u);
    win::modules::set_module_directory("");
    EXPECT_EQ(win::modules::module_directory(), exe_dir());
}

TEST(Modules, AModuleThatTheProcessLoadedItselfIsFoundAndKept) {
    // A library of its own: the layer keeps it registered for the rest of the
    // process, which another test's module would then find loaded.
    const std::string file = test_dll_dir() + "/QxHeldDll.so";
    void* own = dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(own, nullptr);
    // GetModuleHandleA loads nothing, but it needs the directory to connect the name with the
    // library already mapped from there.
    win::modules::set_search_directories({test_dll_dir()});
    win::HMODULE h = win::GetModuleHandleA("qxhelddll");
    ASSERT_NE(h, 0u);
    // The layer has counted no load of its own yet, hence -1 and not 0 or 1.
    EXPECT_EQ(win::modules::reference_count(h), -1);
    EXPECT_EQ(win::LoadLibraryA("QXHELDDLL.DLL"), h);
    EXPECT_TRUE(win::FreeLibrary(h));
    EXPECT_NE(dlsym(own, "qxtest_add"), nullptr) << "the process's own reference keeps it";
    h = win::GetModuleHandleA("qxhelddll");
    ASSERT_NE(h, 0u);
    EXPECT_NE(win::GetProcAddress(h, "qxtest_add"), nullptr);
    win::modules::set_search_directories({});
    // Balances the dlopen above; until here that reference kept the library mapped whatever the
    // layer freed.
    dlclose(own);
}

TEST(Modules, AModuleFoundInTheProcessRunsItsEntryWhenFirstLoaded) {
    // A library the process holds itself, looked up before it is loaded: the
    // look-up runs nothing, the first load starts it and the last free ends it.
    const std::string file = test_dll_dir() + "/QxTestDll.so";
    void* own = dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(own, nullptr);
    // Taken through the process's own handle, so the entry's state can be read before the layer
    // knows the module.
    auto attached_as = reinterpret_cast<unsigned (*)()>(dlsym(own, "qxtest_attached_as"));
    ASSERT_NE(attached_as, nullptr);
    win::modules::set_search_directories({test_dll_dir()});
    unsetenv("QXTEST_DETACHED");
    win::HMODULE h = win::GetModuleHandleA("QXTESTDLL.DLL");
    ASSERT_NE(h, 0u);
    // Still 0: finding the module did not run its entry. The load below runs it with the handle
    // the look-up returned.
    EXPECT_EQ(attached_as(), 0u);
    EXPECT_EQ(win::LoadLibraryA("QXTESTDLL.DLL"), h);
    EXPECT_EQ(attached_as(), h);
    // The earlier look-up counted for nothing, so the first load makes it 1. The second makes it
    // 2, and two frees are needed before the entry is told to detach.
    EXPECT_EQ(win::modules::reference_count(h), 1);
    EXPECT_EQ(win::LoadLibraryA("QXTESTDLL.DLL"), h);
    EXPECT_TRUE(win::FreeLibrary(h));
    EXPECT_EQ(std::getenv("QXTEST_DETACHED"), nullptr);
    EXPECT_TRUE(win::FreeLibrary(h));
    ASSERT_NE(std::getenv("QXTEST_DETACHED"), nullptr);
    EXPECT_EQ(std::string(std::getenv("QXTEST_DETACHED")), std::to_string(h));
    win::modules::set_search_directories({});
    // Released last, because attached_as points into the library.
    dlclose(own);
}

TEST(Modules, TheProgramAndInProcessModules) {
    win::HMODULE program = win::GetModuleHandleA(nullptr);
    ASSERT_NE(program, 0u);
    // The program answers to its name with .exe although the file on disk has no extension.
    EXPECT_EQ(win::GetModuleHandleA("test_platform_kernel.exe"), program);
    char path[win::MAX_PATH];
    ASSERT_GT(win::GetModuleFileNameA(0, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), win::windows_path_of(exe_dir() + "/test_platform_kernel"));
    // Freeing the program's handle succeeds but must not remove it.
    EXPECT_TRUE(win::FreeLibrary(program));
    EXPECT_EQ(win::GetModuleHandleA(nullptr), program);

    // The runtime, linked into a program, registers itself under its name and
    // answers its resources (here the test program's).
    static int anchor;
    // The anchor is static, so its address lies in the test program's image and not on the stack;
    // the module then answers with this program's file and resources.
    win::register_module("QX553EXE.DLL", &anchor);
    win::HMODULE exe = win::GetModuleHandleA("qx553exe");
    ASSERT_NE(exe, 0u);
    char text[80];
    EXPECT_GT(win::LoadStringA(exe, 5, text, sizeof text), 0);
    EXPECT_EQ(text[0], '2');
    ASSERT_GT(win::GetModuleFileNameA(exe, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), win::windows_path_of(exe_dir() + "/test_platform_kernel"));
    // A built-in module without a file answers its name in the module directory.
    ASSERT_GT(win::GetModuleFileNameA(win::GetModuleHandleA("KERNEL32"), path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), win::windows_path_of(exe_dir() + "/KERNEL32.DLL"));
}

TEST(Modules, ErrorModeIsKept) {
    win::UINT old = win::SetErrorMode(win::SEM_NOOPENFILEERRORBOX);
    // SetErrorMode returns the mode it replaces, so this one call both checks the value set above
    // and restores the old one.
    EXPECT_EQ(win::SetErrorMode(old), win::SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(win::GetErrorMode(), old);
}

} // namespace
