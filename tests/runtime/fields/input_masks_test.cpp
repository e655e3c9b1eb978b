// Typing into positional masks: each row types its keys one by one into an
// empty text (the caret after the previous accepted key) and gives the text,
// the caret, and whether the last key was accepted.
#include "fields/input_masks.h"
#include "fields/intl_settings.h"
#include "foundation/memory.h"
#include "foundation/system_utils.h"
#include "win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

namespace {

using namespace qx;

struct Row {
    const char* mask;
    std::uint16_t kind;
    std::string keys;
    const char* text;
    std::uint16_t caret;
    bool last_accepted;
};

TEST(InputMasks, TypingTable) {
    MASQUE_vInitIntl();
    const Row rows[] = {
        {"JJ/MM/AAAA", 1, "5", "05/", 3, true},
        {"JJ/MM/AAAA", 1, "1/", "01/", 3, true},
        {"JJ/MM/AAAA", 1, "32", "3", 1, false},
        {"JJ/MM/AAAA", 1, "3113", "31/1", 4, false},
        {"JJ/MM/AAAA", 1, "127", "12/07/", 6, true},
        {"JJ/MM/AAAA", 1, "1210", "12/10/", 6, true},
        {"JJ/MM/AAAA", 1, "&", "1", 1, true},
        {"JJ/MM/AAAA", 1, "01022024", "01/02/2024", 10, true},
        {"JJ/MM/AAAA", 1, "010220241", "01/02/2024", 10, false},
        {"JJ/MM/AAAA", 1, "x", "", 0, false},
        {"HH:MM", 2, "3", "", 0, false},
        {"HH:MM", 2, "24", "2", 1, false},
        {"HH:MM", 2, "23", "23:", 3, true},
        {"HH:MM", 2, "236", "23:", 3, false},
        {"HH:MM", 2, "2359", "23:59", 5, true},
        {"LL-999", 3, "\xe9", "E", 1, true},
        {"LL-999", 3, "7", "", 0, false},
        {"LL-999", 3, "ab", "AB-", 3, true},
        {"LL-999", 3, "ab1x", "AB-1", 4, false},
        {"aa?C", 3, "Q\xe9# ", "q\xe9# ", 4, true},
        // Codes below 32 are refused before the mask letter is read.
        {"C", 3, "\t", "", 0, false},
    };
    for (const Row& r : rows) {
        char text[64] = "";
        std::uint16_t caret = 0, full = 0;
        bool accepted = false;
        for (char k : r.keys) {
            accepted = MASQUE_bVerifieSaisie(r.mask, text, static_cast<unsigned char>(k), &caret, caret, &full,
                                             10, 255, r.kind) != 0;
        }
        EXPECT_EQ(std::string(text), r.text) << r.mask << " keys " << r.keys;
        EXPECT_EQ(caret, r.caret) << r.mask << " keys " << r.keys;
        EXPECT_EQ(accepted, r.last_accepted) << r.mask << " keys " << r.keys;
    }
}

TEST(InputMasks, CommandsAndFull) {
    char text[64] = "";
    std::uint16_t caret = 0, full = 0;
    EXPECT_TRUE(MASQUE_bVerifieSaisie("JJ/MM/AAAA", text, 0, &caret, 0, &full, 10, 255, 1));
    EXPECT_STREQ(text, "__/__/____");
    std::strcpy(text, "12:30");
    caret = 5;
    EXPECT_FALSE(MASQUE_bVerifieSaisie("HH:MM", text, '1', &caret, 5, &full, 5, 255, 2));
    EXPECT_EQ(full, 1);
    EXPECT_TRUE(MASQUE_bVerifieSaisie("HH:MM", text, 8, &caret, 5, &full, 5, 255, 2));
    EXPECT_STREQ(text, "12:3 ");
    EXPECT_EQ(caret, 4);
    caret = 2;
    EXPECT_TRUE(MASQUE_bVerifieSaisie("HH:MM", text, 7, &caret, 2, &full, 5, 255, 2));
    EXPECT_STREQ(text, "12");
    // No mask: accepted, nothing changes; kinds outside 1 to 3 refused here.
    EXPECT_TRUE(MASQUE_bVerifieSaisie(nullptr, text, 'x', &caret, 2, &full, 5, 0, 3));
    EXPECT_STREQ(text, "12");
    EXPECT_FALSE(MASQUE_bVerifieSaisie("99", text, '1', &caret, 2, &full, 5, 255, 9));
}

// Typing over a complete date keeps its end; a selection of more than one
// character typed over does not.
TEST(InputMasks, TypingOverADate) {
    MASQUE_vInitIntl();
    struct Case {
        const char* start;
        std::uint16_t caret, selection_end;
        char key;
        const char* text;
        std::uint16_t caret_after;
    } cases[] = {
        {"01/02/2024", 0, 0, '1', "11/02/2024", 1},
        {"01/02/2024", 3, 3, '1', "01/12/2024", 4},
        {"01/02/2024", 6, 6, '1', "01/02/1024", 7},
        {"01/02/2024", 0, 5, '1', "1", 1},
        // A text still holding a blank position is cut at the caret.
        {"01/__/2024", 0, 0, '1', "1", 1},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.start);
        std::uint16_t caret = c.caret, full = 0;
        EXPECT_TRUE(MASQUE_bVerifieSaisie("JJ/MM/AAAA", text, static_cast<unsigned char>(c.key), &caret,
                                          c.selection_end, &full, 10, 255, 1))
            << c.start << " at " << c.caret;
        EXPECT_STREQ(text, c.text) << c.start << " at " << c.caret;
        EXPECT_EQ(caret, c.caret_after) << c.start << " at " << c.caret;
    }
}

// Shift+Delete with a selection puts the selected characters on the
// clipboard, in positional and free-length masks alike.
TEST(InputMasks, CutCopiesTheSelection) {
    struct Case {
        const char* mask;
        std::uint16_t kind, code;
        const char* start;
        std::uint16_t from, to;
        const char* copied;
        const char* text;
    } cases[] = {
        {"LL-999", 3, 255, "AB-123", 1, 4, "B-1", "A"},
        {nullptr, 4, 0, "hello world", 2, 7, "llo w", "heorld"},
        {"999,99", 5, 0, "123,45", 3, 6, ",45", "123"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.start);
        std::uint16_t caret = c.from, full = 0;
        ASSERT_TRUE(MASQUE_bVerifieSaisie(c.mask, text, masque_car::Coupe, &caret, c.to, &full, 20, c.code, c.kind));
        EXPECT_STREQ(text, c.text) << c.start;
        EXPECT_EQ(caret, c.from) << c.start;
        std::uint32_t size = 0;
        void* copy = UTIL_bLitPressePapiers(win::CF_TEXT, &size);
        ASSERT_NE(copy, nullptr) << c.start;
        EXPECT_STREQ(static_cast<const char*>(copy), c.copied) << c.start;
        MEM_Libere(copy);
    }
}

} // namespace
