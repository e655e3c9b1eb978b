// Object names of the language resolved to windows, fields, occurrences and
// indexes, and the field-name table of a window as fields come and go.
#include "kit.h"

#include "windows/field_names.h"
#include "windows/object_names.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <string>

namespace {

using namespace qx;

// WIN holds three fields with one name and a single g; AUTRE has its own NOM, so a lookup has to
// tell occurrences and windows apart. The mixed case of the names checks that case is ignored.
class Names : public test::WindowKit {
protected:
    void SetUp() override {
        test::WindowKit::SetUp();
        w = bound_window("WIN");
        for (int i = 0; i < 3; ++i) f[i] = field(w, "Nom");
        g = field(w, "g");
        other = bound_window("AUTRE");
        h = field(other, "NOM");
        // A name without a window part is looked up in the current window, so WIN is made current
        // after AUTRE is opened.
        FEN_nSetIndexCourant(table(), w->table_index);
    }

public:
    // These are public because the case table takes &Names::g and &Names::h, and C++ does not let
    // a derived test class form such pointers to protected members through the base's name.
    FENCONTEXTE *w = nullptr, *other = nullptr;
    CHAMPOBJET* f[3] = {};
    CHAMPOBJET *g = nullptr, *h = nullptr;
};

TEST_F(Names, NamesResolveToFieldsOccurrencesAndIndexes) {
    // The result is 3 for the name shared by three fields, 1 for a name with one field and 0 on
    // failure. Occurrences here count from 0, so "NOM,3" expects f[2]. The mask has one bit for
    // each index given: 1 for "NOM,3", 3 for "NOM,1,5".
    struct Case {
        std::string name;
        int result;
        CHAMPOBJET* Names::*single;
        int occurrence; // of f when single is null
        std::uint8_t mask;
    } cases[] = {
        {"WIN.NOM,3", 3, nullptr, 2, 1},
        {"win->nom,3", 3, nullptr, 2, 1},
        {"NOM,3", 3, nullptr, 2, 1},          // the current window's
        {" win . nom , 2", 3, nullptr, 1, 1}, // blanks around the parts
        {"WIN.NOM", 3, nullptr, 0, 0},
        {"NOM,1,5", 3, nullptr, 0, 3},
        {"WIN.G", 1, &Names::g, 0, 0},
        {"AUTRE.NOM", 1, &Names::h, 0, 0},
        {"WIN.NONE", 0, nullptr, -1, 0},
        {"NOWIN.NOM", 0, nullptr, -1, 0},
        {"WIN..NOM", 0, nullptr, -1, 0},
        {"WIN." + std::string(31, 'X'), 0, nullptr, -1, 0},
        {std::string(261, 'W') + ".NOM", 0, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        CHAMPOBJET* out = nullptr;
        EXPECT_EQ(ARBOR_bGetChampFromName(nullptr, c.name.c_str(), &out), c.result) << c.name;
        // A member pointer wins, then an occurrence of f; -1 means that out must be null.
        CHAMPOBJET* expected = c.single ? this->*c.single : c.occurrence >= 0 ? f[c.occurrence] : nullptr;
        EXPECT_EQ(out, expected) << c.name;
        if (out) {
            EXPECT_EQ(out->index_mask, c.mask) << c.name;
        }
    }
    CHAMPOBJET* out = nullptr;
    // The indexes are stored in the field itself, so the lookup is repeated just before they are
    // read. The written 1 and 5 become 0 and 4, and the unused third is marked absent.
    ARBOR_bGetChampFromName(nullptr, "NOM,1,5", &out);
    EXPECT_EQ(out->indices[0], 0);
    EXPECT_EQ(out->indices[1], 4);
    EXPECT_EQ(out->indices[2], kIndiceAbsent);
    // The field's own name words need the running process of a call record.
    EXPECT_EQ(ARBOR_bGetChampFromName(nullptr, "MOIMEME", &out), 0);
    EXPECT_EQ(ARBOR_pChercheChamp("AUTRE.NOM"), h);
}

TEST_F(Names, OccurrencesFollowFieldsThatGo) {
    int count = 0;
    EXPECT_EQ(FEN_pChercheChamp(w, "nom", &count), f[0]);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i]->occurrence, i);
        EXPECT_EQ(CHAMP_pGetOccurrence(f[0], i), f[i]);
    }
    // An occurrence out of range, above or below, gives f[0] and not null.
    EXPECT_EQ(CHAMP_pGetOccurrence(f[0], 3), f[0]);
    EXPECT_EQ(CHAMP_pGetOccurrence(f[0], -1), f[0]);

    // The middle one goes: the others are renumbered.
    ASSERT_TRUE(FEN_bRetireNomChamp(f[1]));
    EXPECT_EQ(FEN_pChercheChamp(w, "NOM", &count), f[0]);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f[2]->occurrence, 1);
    EXPECT_EQ(CHAMP_pGetOccurrence(f[0], 1), f[2]);
    // The first one goes: the next holds the name.
    ASSERT_TRUE(FEN_bRetireNomChamp(f[0]));
    EXPECT_EQ(FEN_pChercheChamp(w, "NOM", &count), f[2]);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(f[2]->occurrence, 0);
    // A field left alone under its name no longer has an occurrence list.
    EXPECT_EQ(f[2]->occurrences, nullptr);
    ASSERT_TRUE(FEN_bRetireNomChamp(f[2]));
    EXPECT_EQ(FEN_pChercheChamp(w, "NOM", &count), nullptr);
    EXPECT_EQ(count, 0);
    // Removing a name a second time fails, and the other name in the window is still found.
    EXPECT_FALSE(FEN_bRetireNomChamp(f[2]));
    EXPECT_EQ(FEN_pChercheChamp(w, "G", &count), g);
}

TEST_F(Names, ManyNamesGrowTheTable) {
    for (int i = 0; i < 60; ++i) field(w, ("F" + std::to_string(i)).c_str());
    for (int i = 0; i < 60; ++i) {
        int count = 0;
        // Searching in lower case with a count of 1 also shows that F1 is not confused with F10.
        CHAMPOBJET* found = FEN_pChercheChamp(w, ("f" + std::to_string(i)).c_str(), &count);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(count, 1);
    }
}

TEST_F(Names, CombinedIndexes) {
    struct Case {
        int a, b;
        std::uint16_t index;
    } cases[] = {{3, -1, 2}, {3, 0, 2}, {-1, 4, 3}, {0, 4, 3}, {2, 3, 3}, {1, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(CMD_nCombineIndices(c.a, c.b), c.index) << c.a << "," << c.b;
}

} // namespace
