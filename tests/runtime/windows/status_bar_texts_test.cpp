// The texts of a window's status bars: a cell's text kept with its leading
// blank and cut to 599 characters, the bar that becomes current, an MDI
// child's message on its frame, a window without bar showing on its parent.
#include "kit.h"

#include "drawing/field_descriptions.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/status_bar_texts.h"
#include "links/message_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

// Builds status bars on bound windows and reads the cell texts back from the descriptor, so these
// tests check what is stored and not what is painted.
class StatusBar : public WindowKit {
protected:
    // Adds one more bar to the window at each call, which lets a test give a window two of them.
    CHAMPOBJET* bar(FENCONTEXTE* w) {
        std::uint8_t d[descbarremessage::Taille];
        CHAMP_vInitDescBarreMessage(d);
        return CHAMP_pCree(w, 0, 0, -1, -1, 18, d, nullptr, nullptr);
    }
    // Cells lie one after another, so cell n starts n times the cell size after the first.
    static std::string text(CHAMPOBJET* bar, int cell = 0) {
        return reinterpret_cast<const char*>(static_cast<std::uint8_t*>(bar->descriptor) + descbarremessage::Cellules +
                                             cell * descbarremessage::TailleCellule +
                                             descbarremessage::TexteCellule);
    }
};

TEST_F(StatusBar, ACellKeepsItsTextAfterABlankAndCutTo599) {
    FENCONTEXTE* w = bound_window("W");
    CHAMPOBJET* b = bar(w);
    ASSERT_NE(b, nullptr);
    const std::string long_text(700, 'x');
    // Null and an empty text both leave the single blank. The 700 characters are cut to 599, which
    // makes 600 with the blank.
    struct Case {
        const char* given;
        std::string kept;
    } cases[] = {{"Hello", " Hello"}, {nullptr, " "}, {"", " "}, {long_text.c_str(), " " + long_text.substr(0, 599)}};
    for (const Case& c : cases) {
        EXPECT_TRUE(FEN_bSetTexteBarreMessage(w, 0, c.given)) << (c.given ? c.given : "null");
        EXPECT_EQ(text(b), c.kept) << (c.given ? c.given : "null");
    }
    EXPECT_FALSE(FEN_bSetTexteBarreMessage(w, 1, "no such cell"));
    EXPECT_FALSE(FEN_bSetTexteBarreMessage(w, -1, "no such cell"));
    // The refused cell numbers 1 and -1 must leave cell 0 as the last case set it.
    EXPECT_EQ(text(b), " " + long_text.substr(0, 599));
    EXPECT_FALSE(FEN_bSetTexteBarreMessage(bound_window("NOBAR"), 0, "x")) << "a window without bar";
    EXPECT_FALSE(FEN_bSetTexteBarreMessage(nullptr, 0, "x"));
}

TEST_F(StatusBar, TheBarAskedForBecomesCurrent) {
    FENCONTEXTE* w = bound_window("W");
    CHAMPOBJET* first = bar(w);
    CHAMPOBJET* second = bar(w);
    ASSERT_TRUE(first && second);
    // The first number is the bar, counted from 0, and the second the cell within it.
    EXPECT_TRUE(FEN_bAfficheMessageBarre(w, 0, 0, "one"));
    EXPECT_EQ(text(first), " one");
    // This call names no bar and writes to the current one. The text lands in the first bar
    // although the second was created later, so the message above made it current.
    EXPECT_TRUE(FEN_bSetTexteBarreMessage(w, 0, "again"));
    EXPECT_EQ(text(first), " again") << "the first bar is now the current one";
    EXPECT_TRUE(FEN_bAfficheMessageBarre(w, 1, 0, "two"));
    EXPECT_EQ(text(second), " two");
    EXPECT_FALSE(FEN_bAfficheMessageBarre(w, 2, 0, "none"));
    EXPECT_FALSE(FEN_bAfficheMessageBarre(nullptr, 0, 0, "none"));
}

TEST_F(StatusBar, AMessageWithoutABarGoesToTheFrameOrTheParent) {
    FENCONTEXTE* frame = bound_window("FRAME");
    CHAMPOBJET* b = bar(frame);
    FENCONTEXTE* child = bound_window("CHILD");
    child->owner = frame;
    // Having an owner is not enough here: the message goes up to the frame once mdi_kind is 2.
    EXPECT_FALSE(FEN_bAfficheMessageBarre(child, 0, 0, "x")) << "not an MDI child";
    child->mdi_kind = 2;
    EXPECT_TRUE(FEN_bAfficheMessageBarre(child, 0, 0, "to the frame"));
    EXPECT_EQ(text(b), " to the frame");
    child->mdi_kind = 0;
    // With mdi_kind back at 0 the window function above refused the message, but this one still
    // reaches the owner's bar. It answers 3 even for a null window, so the text read from the bar
    // is the real proof.
    EXPECT_EQ(QRBIB3_nAfficheMessageBarre(child, "to the parent"), 3);
    EXPECT_EQ(text(b), " to the parent");
    // A null text clears the cell down to its blank.
    EXPECT_EQ(QRBIB3_nAfficheMessageBarre(frame, nullptr), 3);
    EXPECT_EQ(text(b), " ");
    EXPECT_EQ(QRBIB3_nAfficheMessageBarre(nullptr, "x"), 3);
}

} // namespace
} // namespace qx::test
