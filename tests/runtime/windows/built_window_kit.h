// A fixture that builds windows from description sources with qxpack into a
// temporary folder mapped as drive T: and opens them with their fields
// through the window-description library.
#pragma once

#include "build.h"
#include "kit.h"
#include "layer/drive_map.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_names.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx::test {

class BuiltWindowKit : public WindowKit {
protected:
    // The folder is named from `prefix` and the process.
    void start(const std::string& prefix) {
        dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE),
                      win::TRUE);
        }
        reinterpret_cast<qxw_entry::SetLangage>(FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(
            0, 5);
    }
    // Builds the source file and opens the window `name` it describes.
    void open_built(const std::string& file, const std::string& name) {
        std::string out, err;
        ASSERT_EQ(qxpack::build({{file}, dir.string(), ""}, &out, &err), 0) << err;
        CHARGEFENETRE q{};
        q.x = q.y = -1;
        ASSERT_EQ(FEN_bChargeFenetre(("T:\\" + name).c_str(), &q), 0);
        w = q.window;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(FEN_bCreeContenu(w), win::TRUE);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        std::filesystem::remove_all(dir);
    }
    CHAMPOBJET* named(const char* name) {
        int count = 0;
        return FEN_pChercheChamp(w, name, &count);
    }
    std::filesystem::path dir;
    FENCONTEXTE* w = nullptr;
};

} // namespace qx::test
