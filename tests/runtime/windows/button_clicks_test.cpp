// What a click process does before any code of the field runs: the menu
// field answers the host's command with the option chosen, a validation
// button sends the focus to the first field that fails its entry check
// instead of running (help buttons: example_window_test).
#include "focus_kit.h"

#include "fields/field_object.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "windows/entry_checks.h"
#include "windows/field_helpers.h"
#include "windows/focus_order.h"
#include "windows/window_creation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

class Clicks : public FocusMove {
protected:
    void SetUp() override {
        FocusMove::SetUp();
        // The field processes run for real.
        CHAMP_vObservateurTraitement(nullptr, nullptr);
    }
    std::int16_t click(CHAMPOBJET* f) {
        APPELDIFFERE r{};
        return CHAMP_nExecuteTraitement(f, genre_traitement::CLI, 0, &r);
    }
    CHAMPOBJET* button(const char* name, std::uint16_t kind) {
        CHAMPOBJET* b = control_field(name, genre_champ::Bouton, "BUTTON");
        b->descriptor = MEM_pAlloue(100, gmem::MoveableZero);
        static_cast<std::uint8_t*>(b->descriptor)[genre_bouton::Octet] = static_cast<std::uint8_t>(kind);
        return b;
    }
    static std::string last_box() {
        const auto& j = win::msgbox::journal();
        return j.empty() ? std::string() : j.back().text;
    }
};

TEST_F(Clicks, AMenuOptionWithoutCodeAnswersTheHostWithItsNumberAndPath) {
    ASSERT_TRUE(FEN_bCreeMenuObjet(w));
    CHAMPOBJET* m = w->menu_object;
    ASSERT_TRUE(m);
    char* text = CHAMP_pszZoneNom(m);
    ASSERT_TRUE(text);
    std::memcpy(text, "12\0FO", 6);
    char reply[300] = {};
    CMD_SetBufferRetour(reply);
    EXE_pGetContexte()->reply_mark = 0;
    EXPECT_EQ(click(m), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(reply[0]), 0x80 | 0x18);
    EXPECT_EQ(std::string(reply + 2, 3), "*M*");
    EXPECT_EQ(std::string(reply + 48, 5), std::string("12\0FO", 5)) << "the number, then the path";
    EXPECT_EQ(EXE_pGetContexte()->reply_mark, 1u) << "an answer is pending";
    CMD_SetBufferRetour(nullptr);
}

TEST_F(Clicks, AValidationButtonSendsTheFocusToTheFirstFieldThatFails) {
    CHAMPOBJET* ok = button("OK", genre_bouton::Validation);
    auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(desc_saisie::Taille, gmem::MoveableZero));
    bytes::put_u16(d, desc_saisie::Options, option_saisie::Obligatoire);
    b->descriptor = d;
    win::SetWindowTextA(b->handle, "");
    w->focus_fields[focus::Cible] = nullptr;
    const std::uint32_t before = w->state;
    EXPECT_EQ(click(ok), 0);
    EXPECT_EQ(w->focus_fields[focus::Cible], b);
    EXPECT_NE(w->state & ~before, 0u) << "the window is told the target comes from outside the move";
    EXPECT_NE(last_box().find("Saisie obligatoire"), std::string::npos);
    // Filled in, nothing fails and the button's own process runs (it has
    // none here).
    win::SetWindowTextA(b->handle, "rempli");
    w->focus_fields[focus::Cible] = nullptr;
    EXPECT_EQ(click(ok), 0);
    EXPECT_EQ(w->focus_fields[focus::Cible], nullptr);
}

} // namespace
} // namespace qx::test
