// The drag-and-drop call-back: the event block copied into the variables and
// back, the procedure a field bound to the event kind run, and the answers
// for unknown targets and kinds.
#include "kit.h"

#include "fields/field_object.h"
#include "functions/drag_and_drop.h"
#include "layer/bytes.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qx::test {
namespace {

class DragAndDrop : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("W");
        f = field(w, "TARGET");
        f->handle = make_window("control", false);
        // The event block names its target by window handle, so the control must be registered for
        // the call-back to get from the handle to the field.
        ASSERT_TRUE(CHAMP_bEnregistreControle(f->handle, f));
        bytes::put_u32(block, dndevt::Cible, static_cast<std::uint32_t>(f->handle));
        std::strcpy(reinterpret_cast<char*>(block + dndevt::ChampSource), "SOURCE");
        bytes::put_u16(block, dndevt::Action, 2);
        bytes::put_u32(block, dndevt::Donnees, 0x1234);
    }
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* f = nullptr;
    std::uint8_t block[dndevt::Taille] = {};
};

TEST_F(DragAndDrop, TheBoundProcedureRunsWithTheEventInTheVariables) {
    const LIAISONDND drop{nullptr, w, code(".proc P\n .notfunc\n END\n.end\n"), nullptr};
    // Only kind 4 gets a procedure, which leaves kind 3 free for the unbound case further down.
    ASSERT_TRUE(QRBIB3_bAffecteProcDnD(f, 4, drop));
    // The answer 1 says that a procedure was found and run.
    EXPECT_EQ(DND_nExecuteEvenement(4, block), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(DND_pVariables() + dndevt::ChampSource), "SOURCE");
    EXPECT_EQ(bytes::get_u16(DND_pVariables(), dndevt::Action), 2);
    EXPECT_EQ(bytes::get_u32(DND_pVariables(), dndevt::Donnees), 0u) << "the data object is forgotten";
    EXPECT_EQ(bytes::get_u32(block, dndevt::Donnees), 0x1234u) << "the block keeps its own";
    // An answer written into the variables goes back into the block.
    bytes::put_u16(DND_pVariables(), dndevt::Action, 0);
    // The variables hold action 0 and the block holds 2. The block is copied in before the
    // procedure is looked for, so the 0 is overwritten and the copy back returns 2; without that
    // first copy the block would end with 0.
    EXPECT_EQ(DND_nExecuteEvenement(3, block), 0) << "no procedure for that kind";
    EXPECT_EQ(bytes::get_u16(block, dndevt::Action), 2) << "the block was copied in again first";
}

TEST_F(DragAndDrop, UnknownTargetsAndKindsAnswer0) {
    const LIAISONDND drop{nullptr, w, code(".proc P\n .notfunc\n END\n.end\n"), nullptr};
    // With all six valid kinds bound, a 0 below can come only from a bad kind or a bad target, not
    // from a missing procedure.
    for (int kind = 1; kind <= 6; ++kind) ASSERT_TRUE(QRBIB3_bAffecteProcDnD(f, kind, drop));
    EXPECT_FALSE(QRBIB3_bAffecteProcDnD(f, 0, drop));
    EXPECT_FALSE(QRBIB3_bAffecteProcDnD(f, 7, drop));
    EXPECT_FALSE(QRBIB3_bAffecteProcDnD(nullptr, 1, drop));
    for (int kind : {0, 7, -1}) EXPECT_EQ(DND_nExecuteEvenement(kind, block), 0) << kind;
    bytes::put_u32(block, dndevt::Cible, static_cast<std::uint32_t>(make_window("stranger", false)));
    EXPECT_EQ(DND_nExecuteEvenement(1, block), 0) << "a window that is no field";
    // This handle is known to the runtime, but it belongs to a window and not to a field, so it
    // must be turned down like the stranger above.
    bytes::put_u32(block, dndevt::Cible, static_cast<std::uint32_t>(w->handle));
    EXPECT_EQ(DND_nExecuteEvenement(1, block), 0) << "a window object has no bindings";
    EXPECT_EQ(DND_nExecuteEvenement(1, nullptr), 0);
    // The address handed out for registration must be that of the very function tested here.
    EXPECT_EQ(CHAMP_pGetProcDnD(), reinterpret_cast<void*>(&DND_nExecuteEvenement));
}

} // namespace
} // namespace qx::test
