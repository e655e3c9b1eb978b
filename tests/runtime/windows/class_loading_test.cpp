// Classes written as [[class]] entries of a component, built by qxpack,
// loaded by the description library and prepared by the class layer at the
// first run: the class code runs once, and an object is constructed, called
// and destroyed; a class whose ancestor was never described is refused.
#include "kit.h"

#include "build.h"
#include "pack.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/drive_map.h"
#include "win/module.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// CPT: an instance member V and a class-wide counter N. The class code sets
// N to 1000, a construction adds 1 and sets V to 10, a destruction adds 100.
// Its description: V and N 32-bit integers reachable from anywhere (63), N
// class-wide (flag 0x10). DERIVED names the ancestor ABSENT, never described.
const char* kComponent = R"(
[component]
name = "SHAPES"
[[class]]
name = "CPT"
code = "CPT_CODE"
methods = ["CONSTRUCTEUR.CPT", "DESTRUCTEUR.CPT", "LIT.CPT"]
[[procedure]]
listing = '''
.proc CPT_CODE
.notfunc
.byname CPT class
.byname N nostore
.bytes D 00 00 03 43 50 54 00 01 56 3F 05 00 00 00 00 00 00 00 00 00 10 01 4E 3F 05 00 00 00 00 00 00 00 00 00 04
.classlist D
 CMEMBER CPT, N, 1
 PUSHI32 1000
 ASSIGN
 END
.end
'''
[[procedure]]
listing = '''
.proc CONSTRUCTEUR.CPT
.notfunc
.access 63
.byname N nostore
.byname V nostore
 CMEMBER.THIS N, 1
 PUSHI32 1
 ADDEQ
 METHCTX 1, 1, V
 PUSHI32 10
 ASSIGN
 END
.end
'''
[[procedure]]
listing = '''
.proc DESTRUCTEUR.CPT
.notfunc
.access 63
.byname N nostore
 CMEMBER.THIS N, 1
 PUSHI32 100
 ADDEQ
 END
.end
'''
[[procedure]]
listing = '''
.proc LIT.CPT
.access 63
.byname V nostore
 METHCTX 1, 0, V
 RETVAL
 END
.end
'''
)";

const char* kDerived = R"(
[[class]]
name = "DERIVED"
code = "DERIVED_CODE"
[[procedure]]
listing = '''
.proc DERIVED_CODE
.notfunc
.bytes D 00 00 07 44 45 52 49 56 45 44 01 06 41 42 53 45 4E 54 3F 04
.classlist D
 END
.end
'''
)";

// New CPT object: its V read by LIT, then it is freed; V + N.
const char* kUse = R"(
.proc P
.byname CPT class
.byname N nostore
.byname LIT nostore
.local O dynobj
 REF O
 NEW CPT, 0
 ASSIGN
 RES.RESERVE
 VAL O
 METHOD LIT
 CALLM 0
 VAL O
 DELETE
 CMEMBER CPT, N, 0
 ADD
 RETVAL
 END
.end
)";

class ClassLoading : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-classes-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
    }
    void TearDown() override {
        if (auto unload = reinterpret_cast<qxw_entry::DechargeClasses>(
                FEN_pEntreeDescription("QXQXW_CLA_bDechargeClasses")))
            unload();
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    // Builds the component and has the library load it.
    void build_component(const std::string& text) {
        std::ofstream(dir / "SHAPES.toml") << text;
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / "SHAPES.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
    }
    void load_component() {
        auto load = reinterpret_cast<qxw_entry::ChargeClasse>(FEN_pEntreeDescription("QXQXW_CLA_bChargeClasse"));
        ASSERT_TRUE(load);
        ASSERT_EQ(load("T:\\SHAPES.QXC"), 1);
    }
    // Rewrites the header word at `at` of the component's procedure member.
    void damage(const std::string& member, std::size_t at, std::uint16_t word) {
        qxpack::Packer packer;
        std::string error;
        const std::string lib = (dir / "SHAPES.QXC").string(), file = (dir / member).string();
        ASSERT_TRUE(packer.extract(lib, member, file, &error)) << error;
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        f.write(bytes, 2);
        f.close();
        ASSERT_TRUE(packer.add(lib, file, member, &error)) << error;
    }
    // Runs P as native code waiting for its end: its result, or the error.
    std::string run_first() {
        const auto* bytes = static_cast<const std::uint8_t*>(code(kUse));
        std::unique_ptr<CodeBlock> block = VM_pChargeProcedure(bytes, blocks.back().size(), nullptr);
        EXPECT_TRUE(block);
        if (!block)
            return "";
        VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, block.get());
        EXPECT_TRUE(ctx);
        if (!ctx)
            return "";
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->AjouteRef();
        const bool released = VM_pExecuteContexte(ctx, 0) == nullptr || ctx->references == 1;
        std::string shown = ctx->error ? "error " + std::to_string(ctx->error->message_id)
                                       : "i32 " + std::to_string(ctx->result.i32());
        if (ctx->error)
            shown += ": " + ctx->error->pszTexteComplet();
        if (!released)
            VM_pTermineContexte(ctx);
        VM_bRelacheContexte(ctx);
        return shown;
    }
    fs::path dir;
};

TEST_F(ClassLoading, AnObjectOfAClassFromADescriptionIsConstructedCalledAndDestroyed) {
    build_component(kComponent);
    load_component();
    // V 10 + N: 1000 from the class code, 1 construction, 1 destruction.
    EXPECT_EQ(run_first(), "i32 1111");
}

TEST_F(ClassLoading, AClassWhoseAncestorWasNeverDescribedIsRefused) {
    build_component(std::string(kComponent) + kDerived);
    load_component();
    const std::string shown = run_first();
    EXPECT_EQ(shown.rfind("error 4207", 0), 0u) << shown;
    EXPECT_NE(shown.find("ABSENT"), std::string::npos) << shown;
}

// A method block whose code area would lie past its end is not handed out:
// the class is refused with 2790 instead of being read beyond the block;
// the message names the component the class came from.
TEST_F(ClassLoading, AClassWithADamagedMethodBlockIsRefused) {
    build_component(kComponent);
    damage("P0004.QXO", 36, 0xFFF0); // LIT.CPT's code area offset
    load_component();
    const std::string shown = run_first();
    EXPECT_EQ(shown.rfind("error 2790", 0), 0u) << shown;
    EXPECT_NE(shown.find("(T:\\SHAPES.QXC)"), std::string::npos) << shown;
}

} // namespace
} // namespace qx::test
