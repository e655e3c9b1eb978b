// Test kit of field creation from descriptions: a window description built
// from text and loaded, and a dispatcher that records what each creation was
// given (its parameters, its descriptor block, the edit mask it points at).
#pragma once

#include "kit.h"
#include "build.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/field_creation.h"
#include "windows/field_kind_readers.h"
#include "windows/window_loading.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {

// One call of the dispatcher, with what it was given.
struct Creation {
    std::string name;
    std::int16_t type;
    std::int16_t width, height;
    // A copy by value, so it can still be read after the loader has dropped its own block. It
    // stays zeroed when the call came without parameters, and the name above is then empty too.
    PARAMCHAMP parameters;
    std::vector<std::uint8_t> block;
    std::string mask; // the edit block's mask text, when it points at one
};

// The size of the descriptor block of a description type.
inline std::size_t block_size(std::int16_t type) {
    // These sizes bound the copy made by record_creation. A type that is not listed gives 0, so
    // its block is recorded as empty instead of being read at a guessed length.
    switch (type) {
    case 2: return 62;
    case 3: return bloc_saisie::Taille;
    case 4: case 5: return 178;
    case 8: return 419;
    case 9: return 26;
    case 10: case 28: return 103;
    case 11: return 102;
    case 13: case 15: return 423;
    case 20: return 687;
    case 23: return 176;
    case 24: return 480;
    case 29: return 58;
    case 30: return 556;
    case 31: return 286;
    default: return 0;
    }
}

inline std::vector<Creation> calls;
// Memory handed out as fields. The recorder allocates it and TearDown frees it, once the windows
// that refer to it are closed.
inline std::vector<void*> made;
// When true, a creation is still recorded but answers null, which lets a test see how the loader
// takes a failure.
inline bool refuse = false;

inline CHAMPOBJET* record_creation(FENCONTEXTE*, std::int16_t, std::int16_t, std::int16_t width,
                                   std::int16_t height, std::int16_t type, void* description, const void*,
                                   const void* parameters) {
    Creation c{};
    c.type = type;
    c.width = width;
    c.height = height;
    if (parameters) {
        c.parameters = *static_cast<const PARAMCHAMP*>(parameters);
        c.name = c.parameters.name;
    }
    if (description) {
        const auto* b = static_cast<const std::uint8_t*>(description);
        c.block.assign(b, b + block_size(type));
        // Only the edit block carries a mask, stored as a 32-bit arena address. The text is copied
        // at once, because the block's owner may release it after the call.
        if (type == 3)
            if (const char* m = win::arena::ptr_as<const char>(bytes::get_u32(b, bloc_saisie::Masque))) c.mask = m;
    }
    calls.push_back(c);
    // The call is already recorded here, so refused creations also appear in calls.
    if (refuse || !parameters) return nullptr;
    void* field = win::arena::alloc(sizeof(CHAMPOBJET));
    made.push_back(field);
    return static_cast<CHAMPOBJET*>(field);
}

class Creating : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = std::filesystem::temp_directory_path() / ("qx-fields-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        // The description project is started once and TearDown leaves it running. Later tests of
        // the same process find the entry present and skip the start.
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        reinterpret_cast<qxw_entry::SetLangage>(FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, 5);
        calls.clear();
        refuse = false;
        FEN_vSetCreateurChamp(record_creation);
    }
    // The recorder is detached first, then the windows are closed while their fields still exist,
    // and only then is the field memory freed. The drive is unmapped before its directory is
    // deleted.
    void TearDown() override {
        FEN_vSetCreateurChamp(nullptr);
        FEN_vFermeToutes(table());
        for (void* p : made) win::arena::free(p);
        made.clear();
        WindowKit::TearDown();
        win::unmap_drive('T');
        std::filesystem::remove_all(dir);
    }
    // Builds and loads a window description; its fields are not created yet.
    void open(const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when the build reads it. The given text continues the window table until it opens a
        // table of its own.
        std::ofstream(dir / "W.toml") << "[window]\nname = \"W\"\n" << text;
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / "W.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
        CHARGEFENETRE q{};
        q.x = q.y = -1;
        ASSERT_EQ(FEN_bChargeFenetre("T:\\W", &q), 0);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }
    // Returns the first creation of that name. A missing one fails the test without stopping it,
    // and the static empty record keeps the returned reference valid.
    const Creation& call(const std::string& name) const {
        for (const auto& c : calls)
            if (c.name == name) return c;
        ADD_FAILURE() << "no creation of " << name;
        static const Creation none{};
        return none;
    }
    std::filesystem::path dir;
};

} // namespace qx::test
