// Overlap lists: which fields lie over the window and over each field, the
// rectangles in both coordinate spaces, who takes part, and the array's limit.
#include <gtest/gtest.h>

#include "kit.h"

#include "fields/field_geometry.h"
#include "fields/field_painting.h"
#include "layer/backend.h"
#include "win/gdi.h"
#include "win/rect.h"
#include "win/window.h"
#include "windows/field_overlaps.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qx::test {

namespace {

// Compares the four edges exactly, so two empty rectangles with different corners are not the
// same. The expected {} therefore stands for all zeros, not just for any empty area.
bool same(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives left, top, right, bottom for failure messages.
std::string text(const win::RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

// Fixture for the overlap lists. All lists of a window share one array of records, and a header,
// one for the window and one for each field, marks a run in it by first index and count. Tests
// place controls, let FEN_bCalculeRecouvrements fill the array, then read the runs through record
// and listed.
class FieldOverlaps : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("FORM_O");
        ASSERT_TRUE(w);
    }
    // A field with a control at (x, y) of the window's client area.
    CHAMPOBJET* placed_field(const char* name, int x, int y, int width, int height) {
        // The control is a plain STATIC child, and its handle is stored in the field by hand. The
        // field's own x, y, width and height are not set here.
        CHAMPOBJET* f = field(w, name);
        f->handle = win::CreateWindowExA(0, "STATIC", name, win::WS_CHILD | win::WS_VISIBLE, x, y, width, height,
                                         w->handle, 0, win::GetModuleHandleA(nullptr), nullptr);
        return f;
    }
    // Takes an index into the whole array, so positions within a list must be added to its
    // header's first.
    const CHEVAUCHEMENT& record(int index) const { return FEN_pChevauchements(w)[index]; }
    // The names of the fields a header lists, in order.
    std::vector<std::string> listed(const ENTETECHEVAUCHEMENTS& h) const {
        std::vector<std::string> names;
        // Reads the name through the record's field, so it must not be used on records added with
        // a null field.
        for (int i = 0; i < h.count; ++i) names.emplace_back(record(h.first + i).field->name);
        return names;
    }
    FENCONTEXTE* w = nullptr;
};

// A, an image under B (inside it) and C (over its lower right corner); C
// has a caption 10 pixels high, so an inner area.
TEST_F(FieldOverlaps, ThreeFieldsRecordBothCoordinateSpaces) {
    CHAMPOBJET* a = placed_field("A", 10, 10, 100, 80);
    CHAMPOBJET* b = placed_field("B", 20, 20, 30, 20);
    CHAMPOBJET* c = placed_field("C", 90, 60, 40, 40);
    // Gives C an inner area that starts 10 pixels below its top; A and B have none, so their inner
    // rectangles stay zero.
    c->layout.caption[3] = 10;
    for (int pass = 0; pass < 2; ++pass) { // a second rebuild starts afresh
        ASSERT_TRUE(FEN_bCalculeRecouvrements(w));
        // Three records for the window plus B and C over A make 5. B ends at x = 50 and C starts
        // at x = 90, so they add none between them.
        EXPECT_EQ(w->overlaps.count, 5);
        EXPECT_EQ(listed(w->overlaps.header), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(listed(a->overlap_header), (std::vector<std::string>{"B", "C"}));
        EXPECT_EQ(b->overlap_header.count, 0);
        EXPECT_EQ(c->overlap_header.count, 0);
    }
    struct Case {
        const char* what;
        // A reference into the shared array, so no rebuild may come between filling the table and
        // checking it.
        const CHEVAUCHEMENT& r;
        win::RECT owner_area, field_area, owner_inner, field_inner;
    };
    const ENTETECHEVAUCHEMENTS& wa = w->overlaps.header;
    const ENTETECHEVAUCHEMENTS& fa = a->overlap_header;
    // Owner rectangles are relative to whatever lies below, field rectangles to the field on top.
    // C over A: they share (90,60)-(110,90) of the window. Less A's origin (10,10) that is
    // (80,50)-(100,80); less C's origin (90,60) it is (0,0)-(20,30). The inner rectangles start 10
    // lower, at 60 and 10.
    const Case cases[] = {
        {"A over the window", record(wa.first), {10, 10, 110, 90}, {0, 0, 100, 80}, {}, {}},
        {"B over the window", record(wa.first + 1), {20, 20, 50, 40}, {0, 0, 30, 20}, {}, {}},
        {"C over the window", record(wa.first + 2), {90, 60, 130, 100}, {0, 0, 40, 40}, {90, 70, 130, 100},
         {0, 10, 40, 40}},
        {"B over A", record(fa.first), {10, 10, 40, 30}, {0, 0, 30, 20}, {}, {}},
        {"C over A", record(fa.first + 1), {80, 50, 100, 80}, {0, 0, 20, 30}, {80, 60, 100, 80},
         {0, 10, 20, 30}},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(same(k.r.owner_area, k.owner_area)) << k.what << ": " << text(k.r.owner_area);
        EXPECT_TRUE(same(k.r.field_area, k.field_area)) << k.what << ": " << text(k.r.field_area);
        EXPECT_TRUE(same(k.r.owner_inner, k.owner_inner)) << k.what << ": " << text(k.r.owner_inner);
        EXPECT_TRUE(same(k.r.field_inner, k.field_inner)) << k.what << ": " << text(k.r.field_inner);
    }
}

TEST_F(FieldOverlaps, ApartFieldsHaveEmptyListsAndTheWindowListsThemAll) {
    CHAMPOBJET* a = placed_field("A", 0, 0, 30, 30);
    CHAMPOBJET* b = placed_field("B", 40, 0, 30, 30);
    // It covers A and B and part of C, so only its name keeps it out of the lists; its own list
    // stays empty too.
    CHAMPOBJET* pane = placed_field("#PANE", 0, 0, 100, 100); // auxiliary: in no list
    CHAMPOBJET* c = placed_field("C", 80, 0, 30, 30);
    ASSERT_TRUE(FEN_bCalculeRecouvrements(w));
    EXPECT_EQ(listed(w->overlaps.header), (std::vector<std::string>{"A", "B", "C"}));
    for (CHAMPOBJET* f : {a, b, pane, c}) EXPECT_EQ(f->overlap_header.count, 0) << f->name;
}

// A field moved over another is in its list at once, and out of it once
// moved away.
TEST_F(FieldOverlaps, AMovedFieldIsListedOverTheOthersAtOnce) {
    CHAMPOBJET* a = placed_field("A", 0, 0, 60, 60);
    CHAMPOBJET* b = placed_field("B", 100, 0, 30, 30);
    CHAMPOBJET* c = placed_field("C", 0, 100, 30, 30);
    // Copies each control's real place into its field, which placed_field leaves undone, so that
    // the moves below start from matching coordinates.
    for (CHAMPOBJET* f : {a, b, c}) {
        const win::RECT r = placed(f->handle);
        f->main_window = f->handle;
        f->x = static_cast<std::int16_t>(r.left);
        f->y = static_cast<std::int16_t>(r.top);
        f->width = static_cast<std::int16_t>(r.right - r.left);
        f->height = static_cast<std::int16_t>(r.bottom - r.top);
    }
    ASSERT_TRUE(FEN_bCalculeRecouvrements(w));
    EXPECT_EQ(a->overlap_header.count, 0);
    // No rebuild is asked for after this: the move itself has to bring the lists up to date.
    ASSERT_TRUE(CHAMP_bDeplaceAvecLibelle(b, 40, 40, 30, 30));
    // Fatal on failure, because the next check reads the first record of this list.
    ASSERT_EQ(listed(a->overlap_header), std::vector<std::string>{"B"});
    EXPECT_TRUE(same(record(a->overlap_header.first).owner_area, {40, 40, 60, 60}))
        << text(record(a->overlap_header.first).owner_area);
    // C now covers (0,50)-(30,80), which meets A but not B, whose left edge is at 40.
    ASSERT_TRUE(CHAMP_bDeplaceAvecLibelle(c, 0, 50, 30, 30));
    EXPECT_EQ(listed(a->overlap_header), (std::vector<std::string>{"B", "C"}));
    ASSERT_TRUE(CHAMP_bDeplaceAvecLibelle(b, 100, 0, 30, 30));
    EXPECT_EQ(listed(a->overlap_header), std::vector<std::string>{"C"}) << "moved away";
}

// A partial repaint of the lower of three overlapping fields, clipped by its
// overlap list, leaves the upper ones as they were on the screen; the same
// painting unclipped covers them (what the list is for).
TEST_F(FieldOverlaps, APartialRepaintOfTheLowerFieldLeavesTheUpperOnesIntact) {
    CHAMPOBJET* a = placed_field("A", 0, 0, 100, 100);
    placed_field("B", 20, 20, 30, 30);
    placed_field("C", 40, 40, 30, 30); // over A's repainted corner and beyond
    ASSERT_TRUE(FEN_bCalculeRecouvrements(w));
    ASSERT_EQ(listed(a->overlap_header), (std::vector<std::string>{"B", "C"}));
    // Converts a point of the window's client area to screen coordinates, because the check is on
    // what the screen shows, whichever control drew it.
    auto pixel = [&](int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(w->handle, &p);
        return win::backend::screen_pixel(p.x, p.y);
    };
    // Screen pixels have red in the high byte, while the brush below takes a COLORREF with red in
    // the low byte; 0xFF0000 and 0x0000FF are the same colour.
    constexpr std::uint32_t kRed = 0xFF0000;
    // The unclipped round shows that the painting does reach B and C, without which the clipped
    // round would prove nothing.
    for (const bool clipped : {true, false}) {
        SCOPED_TRACE(clipped ? "clipped" : "unclipped");
        // Carries out any painting still pending, such as that asked for at the end of the round
        // before, so it can't land after the red fill.
        win::UpdateWindow(w->handle);
        const std::uint32_t beside = pixel(80, 10);
        ASSERT_NE(beside, kRed);
        const win::RECT area{0, 0, 50, 50}; // A's top-left corner
        // A was created without WS_CLIPSIBLINGS, so this context lets drawing run over the
        // controls on top of it. Coordinates are those of A's own client area.
        const win::HDC dc = win::GetDC(a->handle);
        // Setting the clip returns a region that must be handed back when it is removed, while the
        // context is still held.
        const win::HRGN region =
            clipped ? CHAMP_vClipRecouvrement(w, a->handle, dc, &a->overlap_header, clip_recouvrement::Pose, &area, 0)
                    : 0;
        const win::HBRUSH red = win::CreateSolidBrush(0x0000FF);
        win::FillRect(dc, &area, red);
        win::DeleteObject(red);
        if (clipped)
            CHAMP_vClipRecouvrement(w, a->handle, dc, &a->overlap_header, clip_recouvrement::Retire, &area, region);
        win::ReleaseDC(a->handle, dc);
        EXPECT_EQ(pixel(5, 5), kRed) << "A repainted";
        EXPECT_EQ(pixel(80, 10), beside) << "outside the repainted part";
        EXPECT_EQ(pixel(25, 25) != kRed, clipped) << "B";
        EXPECT_EQ(pixel(45, 45) != kRed, clipped) << "C, where it lies over the part";
        win::InvalidateRect(w->handle, nullptr, win::TRUE);
    }
}

TEST_F(FieldOverlaps, InPlaceEditorFieldEndsTheListsItOverlaps) {
    CHAMPOBJET* a = placed_field("A", 0, 0, 60, 60);
    CHAMPOBJET* b = placed_field("B", 100, 0, 30, 30);
    // The leading # would normally keep this field out; being the window's editing_field is what
    // puts it in, after the other fields.
    w->editing_field = placed_field("#EDITOR", 10, 10, 20, 20);
    ASSERT_TRUE(FEN_bCalculeRecouvrements(w));
    EXPECT_EQ(listed(w->overlaps.header), (std::vector<std::string>{"A", "B", "#EDITOR"}));
    EXPECT_EQ(listed(a->overlap_header), (std::vector<std::string>{"#EDITOR"}));
    EXPECT_EQ(b->overlap_header.count, 0);
    const CHEVAUCHEMENT& over_a = record(a->overlap_header.first);
    // A lies at the window's origin, so the editor's place is the same in both coordinate spaces.
    EXPECT_TRUE(same(over_a.owner_area, {10, 10, 30, 30})) << text(over_a.owner_area);
    EXPECT_TRUE(win::IsRectEmpty(&over_a.owner_inner));
}

TEST(FieldOverlapParticipation, NameAndStateDecide) {
    // The address of an int serves as a non-null descriptor; the cases differ in whether the
    // pointer is set.
    int descriptor = 0;
    // State bits 0x01, 0x02, 0x04 and 0x40 each take a field out, while 0x08 does not. 0x47 is
    // those four together, and still takes part without a descriptor. An empty name or a leading #
    // also takes it out; a # further on does not.
    struct Case {
        const char* name;
        bool with_descriptor;
        std::uint8_t state;
        bool takes_part;
    } cases[] = {
        {"NAME", false, 0, true},
        {"NAME", false, 0x47, true}, // without a descriptor the state is not read
        {"NAME", true, 0, true},
        {"NAME", true, 0x08, true},
        {"NAME", true, 0x01, false},
        {"NAME", true, 0x02, false},
        {"NAME", true, 0x04, false},
        {"NAME", true, 0x40, false},
        {"", false, 0, false},
        {"#PANE", false, 0, false},
        {"A#", false, 0, true},
    };
    for (const Case& k : cases) {
        CHAMPOBJET f{};
        std::snprintf(f.name, sizeof f.name, "%s", k.name);
        f.descriptor = k.with_descriptor ? &descriptor : nullptr;
        f.state = k.state;
        EXPECT_EQ(FEN_bChampRecouvrant(&f) != 0, k.takes_part) << k.name << " state " << int(k.state);
    }
}

TEST_F(FieldOverlaps, ArrayHoldsAt955Records) {
    const win::RECT r{};
    // The append function takes a null field and empty rectangles as they are; who takes part is
    // decided before it.
    for (int i = 0; i < 955; ++i) ASSERT_TRUE(FEN_bAjouteRecouvrement(w, nullptr, r, r, r, r)) << i;
    EXPECT_EQ(w->overlaps.capacity, 955);
    // Record 956 is refused, and the count stays at 955.
    EXPECT_FALSE(FEN_bAjouteRecouvrement(w, nullptr, r, r, r, r));
    EXPECT_EQ(w->overlaps.count, 955);
}

// n fields on one spot make n records for the window and n(n-1)/2 for the
// fields: 43 make 946, 44 would make 990.
TEST_F(FieldOverlaps, RebuildStopsPastTheLimit) {
    struct Case {
        int fields;
        bool built;
    } cases[] = {{43, true}, {44, false}};
    for (const Case& k : cases) {
        FENCONTEXTE* window = bound_window(("STACK" + std::to_string(k.fields)).c_str());
        ASSERT_TRUE(window);
        // placed_field puts its controls on w, so w must be switched to this case's window first.
        w = window;
        for (int i = 0; i < k.fields; ++i) placed_field(("F" + std::to_string(i)).c_str(), 0, 0, 20, 20);
        EXPECT_EQ(FEN_bCalculeRecouvrements(window) != 0, k.built) << k.fields;
        if (k.built) {
            // 43 for the window and 43 * 42 / 2 = 903 for the fields. The count is checked only
            // after a completed rebuild.
            EXPECT_EQ(window->overlaps.count, 946);
        }
    }
}

} // namespace qx::test
