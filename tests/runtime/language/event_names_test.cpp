// Event names: the reduction to a 3-letter code, the split forms of a
// procedure or process name and the place of a code in a process table.
#include "language/vm/event_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

TEST(EventNames, Reduction) {
    struct Case {
        const char* name;
        bool ok;
        const char* code; // when ok
    } cases[] = {
        {"SORTIE", true, "SOR"},
        {"SOR", true, "SOR"},
        {"sort", true, "SOR"},
        {"Sortie", true, "SOR"},
        {"SORTIEX", false, nullptr},   // longer than the full name
        {"SO", false, nullptr},        // fewer than 3 letters
        {"", false, nullptr},
        {"SORX", false, nullptr},      // not the beginning of the name
        {"ACC", true, "ACC"},          // first of the table
        {"VISIBLE", false, nullptr},   // "VIS" is the whole name
        {"VIS", true, "VIS"},          // last of the table
        {"INITIALISATION", true, "INI"},
        {"initialis", true, "INI"},
        {"INF", true, "INF"},
        {"CLIC", true, "CLI"},
        {"CLG", true, "CLG"},
        {"CLGX", false, nullptr},
        {"MODIFIE", true, "MOD"},
        {"MOD", true, "MOD"},
        {"PRECEDENT", true, "PRE"},
        {"PRF", true, "PRF"},
        {"LENTREE", true, "LEN"},
        {"AAA", false, nullptr},       // below the first name
        {"ZZZ", false, nullptr},       // above the last name
        {"BBB", false, nullptr},       // between two names
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.name);
        const bool ok = VM_bCodeEvenement(buf) != 0;
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_STREQ(buf, c.code) << c.name;
        }
    }
    // Every sorted name and each of its prefixes of 3 letters or more.
    for (const char* full : {"AFFICHE", "DEBUT", "ENTREE", "LSORTIE", "SUIVANT"}) {
        for (std::size_t n = 3; n <= std::strlen(full); ++n) {
            std::string s(full, n);
            char buf[32];
            std::strcpy(buf, s.c_str());
            ASSERT_TRUE(VM_bCodeEvenement(buf)) << s;
            EXPECT_EQ(std::string(buf), std::string(full, 3)) << s;
        }
    }
}

TEST(EventNames, SplitForms) {
    struct Case {
        const char* text;
        bool ok;
        const char *window, *field, *event;
        bool silent;
    } cases[] = {
        {"NOM", true, "", "NOM", "", false},
        {"NOM..SORTIE", true, "", "NOM", "SOR", false},
        {"NOM..sor", true, "", "NOM", "SOR", false},
        {"NOM.ENTREE", true, "", "NOM", "ENT", false},
        {"FEN.NOM", true, "FEN", "NOM", "", false},
        {"FEN.CHAMP.CLIC", true, "FEN", "CHAMP", "CLI", false},
        {"FEN.CHAMP..MODIFIE", true, "FEN", "CHAMP", "MOD", false},
        {"FEN.CHAMP.NIMPORTE", false, "", "", "", false},  // third part no event
        {"FEN.CHAMP..XYZ", false, "", "", "", false},
        {"NOM..XYZ", false, "", "", "", false},
        {"NOM..", false, "", "", "", false},
        {"@FEN.NOM", true, "FEN", "NOM", "", true},
        {"@NOM", true, "", "NOM", "", true},
        {"@", false, "", "", "", true},
        {"", false, "", "", "", false},
        {"FEN.", false, "FEN", "", "", false},               // empty field part
        {"..SOR", false, "", "", "SOR", false},
    };
    for (const Case& c : cases) {
        char window[kLongueurPartieFenetre + 1] = "junk", field[360] = "junk", event[kTailleCodeEvenement] = "jk";
        win::BOOL silent = 2;
        const bool ok = VM_bAnalyseNomEvenement(c.text, window, field, sizeof field, event, &silent) != 0;
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(silent != 0, c.silent) << c.text;
        if (c.ok) {
            EXPECT_STREQ(window, c.window) << c.text;
            EXPECT_STREQ(field, c.field) << c.text;
            EXPECT_STREQ(event, c.event) << c.text;
        }
    }
}

TEST(EventNames, SplitLimits) {
    char window[kLongueurPartieFenetre + 1], field[8], event[kTailleCodeEvenement];
    win::BOOL silent;
    // The field part is cut to its buffer.
    ASSERT_TRUE(VM_bAnalyseNomEvenement("W.ABCDEFGHIJK", window, field, sizeof field, event, &silent));
    EXPECT_STREQ(field, "ABCDEFG");
    ASSERT_TRUE(VM_bAnalyseNomEvenement("ABCDEFGHIJK..FIN", window, field, sizeof field, event, &silent));
    EXPECT_STREQ(field, "ABCDEFG");
    EXPECT_STREQ(event, "FIN");
    // A window part of 260 characters fits, one of 261 is refused.
    std::string w(kLongueurPartieFenetre, 'W');
    EXPECT_TRUE(VM_bAnalyseNomEvenement((w + ".X").c_str(), window, field, sizeof field, event, &silent));
    EXPECT_EQ(std::string(window), w);
    EXPECT_TRUE(VM_bAnalyseNomEvenement((w + ".X.SOR").c_str(), window, field, sizeof field, event, &silent));
    EXPECT_FALSE(VM_bAnalyseNomEvenement((w + "W.X").c_str(), window, field, sizeof field, event, &silent));
    EXPECT_FALSE(VM_bAnalyseNomEvenement((w + "W.X.SOR").c_str(), window, field, sizeof field, event, &silent));
    // A long text after the point is no event name, and overruns nothing.
    std::string longer(1000, 'S');
    EXPECT_FALSE(VM_bAnalyseNomEvenement(("N.." + longer).c_str(), window, field, sizeof field, event, &silent));
    EXPECT_TRUE(VM_bAnalyseNomEvenement(("N." + longer).c_str(), window, field, sizeof field, event, &silent));
    EXPECT_STREQ(window, "N");
    EXPECT_STREQ(event, "");
}

TEST(EventNames, Positions) {
    struct Case {
        const char* code;
        bool field;
        int kind;
        int position;
    } cases[] = {
        {"INF", false, 0, 0},  {"MOD", false, 0, 4},  {"PEF", false, 0, 3},  {"SOR", false, 0, -1},
        {"INI", true, 0, 0},   {"SOR", true, 0, 2},   {"MOD", true, 0, 3},   {"CLD", true, 0, 14},
        {"ACC", true, 0, 3},   {"ACC", true, kTypeChampTable, 6},
        {"ENL", true, 0, 5},   {"VIS", true, 0, 7},   {"LIA", true, 0, 8},   {"LAC", true, 0, 9},
        {"INF", true, 0, -1},  {"XYZ", true, 0, -1},  {"SO", true, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VM_nPositionEvenement(c.code, c.field, c.kind), c.position)
            << c.code << (c.field ? " field" : " window") << " kind " << c.kind;
}

} // namespace
} // namespace qx::test
