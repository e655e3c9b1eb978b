// The description library loaded as the runtime loads it, its entries taken
// by name, and description files built from text sources by qxpack build
// into a temporary directory mapped as drive T:.
#pragma once

#include "build.h"
#include "support/temp_data_dir.h"

#include "layer/bytes.h"
#include "win/module.h"
#include "layer/drive_map.h"
#include "windows/description_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace qxtest {

namespace e = qxw_entry;

class DescriptionLibrary : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        dir = root;
        ASSERT_TRUE(win::map_drive('T', dir));
        module = win::LoadLibraryA("QX553QXW.DLL");
        ASSERT_NE(module, 0u);
        entry<e::BOOL (*)(e::u32, const void*)>("QX5InitInstance")(0, nullptr);
    }
    void TearDown() override {
        if (module) {
            entry<void (*)()>("QX5ExitInstance")();
            win::FreeLibrary(module);
        }
        win::unmap_drive('T');
        TempDataDir::TearDown();
    }

    template <class F> F entry(const char* name) {
        auto f = reinterpret_cast<F>(win::GetProcAddress(module, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/src/" + name).parent_path());
        std::ofstream(dir + "/src/" + name, std::ios::binary) << text;
    }
    // Builds the sources written so far into T:\OUT; the exit status.
    int build(const std::vector<std::string>& names, std::string* err = nullptr) {
        qxpack::BuildRequest r;
        for (const auto& n : names)
            r.sources.push_back(dir + "/src/" + n);
        r.output_dir = dir + "/out";
        std::string out, e;
        const int status = qxpack::build(r, &out, &e);
        if (err) *err = e;
        return status;
    }
    static std::string out_path(const std::string& file) { return "T:\\out\\" + file; }

    // Loads a built window or project; fails the test when it does not load.
    std::uint8_t* load(const char* entry_name, const std::string& file, e::u32* handle = nullptr,
                       e::u16* part = nullptr) {
        e::u32 h = 0;
        e::u16 p = 0;
        const int code = entry<e::Charge>(entry_name)(1, out_path(file).c_str(), &h, &p);
        EXPECT_EQ(code, 0) << file;
        if (handle) *handle = h;
        if (part) *part = p;
        return static_cast<std::uint8_t*>(obj(h, p));
    }
    void* obj(e::u32 store, e::u16 number) { return entry<e::GetObj>("QXQXW_pGetObj")(store, number); }
    e::u32 length(e::u32 store, e::u16 number) { return entry<e::GetLng>("QXQXW_dwDllDynGetLng")(store, number); }
    std::string text(const void* object, int language, bool first = false) {
        entry<e::SetLangage>("QXQXW_MULTI_vSetLangage")(2, language);
        return entry<e::Texte>(first ? "QXQXW_MULTI_psz1erTexte" : "QXQXW_MULTI_pszTexteMultiLangue")(2, object);
    }

    std::string dir;
    win::HMODULE module = 0;
};

} // namespace qxtest
