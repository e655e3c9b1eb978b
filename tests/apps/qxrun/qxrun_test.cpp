// qxrun runs the example application headless with a script and leaves its
// screenshot; a project that is missing, a file that is not a description and
// a description of another kind each get a message and a non-zero status,
// and nothing is written.
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tooltest::run_tool;

std::string example() {
    return tooltest::bin_dir() + "/../examples/contacts";
}

class Qxrun : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qxrun-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir + "/data");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The files under the test's directory, the data directory aside.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().string().rfind(dir + "/data", 0) != 0) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string run_args(const std::string& project) const {
        return "'" + project + "' --data '" + dir + "/data' --screenshots '" + dir + "/shots'";
    }
    std::string dir;
};

TEST_F(Qxrun, RunsTheExampleWithAScriptAndLeavesItsScreenshot) {
    std::ofstream(dir + "/run.qxs") << "wait 50\nscreenshot \"" + dir + "/asked.png\"\n";
    const auto o = run_tool("qxrun", run_args(example() + "/CONTACTS.QXP") + " --script '" + dir + "/run.qxs'");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    const std::string png = tooltest::read_file(dir + "/shots/end.png");
    ASSERT_GE(png.size(), 8u) << o.err;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(tooltest::read_file(dir + "/asked.png").substr(0, 4), "\x89PNG") << "the script's own screenshot";
}

// The pixels of a BMP screenshot within a screen rectangle for which
// `counted` (red, green, blue) holds; -1 when the file is not a 24- or
// 32-bit BMP.
template <class Counted>
int count_pixels(const std::string& path, int left, int top, int right, int bottom, Counted counted) {
    const std::string b = tooltest::read_file(path);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
    };
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return -1;
    const std::uint32_t offset = u32(10), width = u32(18), bits = std::uint8_t(b[28]);
    const auto height = static_cast<std::int32_t>(u32(22));
    if (bits != 24 && bits != 32) return -1;
    const std::size_t bytes = bits / 8, row = (width * bytes + 3) / 4 * 4;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::size_t line = height > 0 ? std::size_t(height - 1 - y) : std::size_t(y);
            const std::size_t at = offset + line * row + std::size_t(x) * bytes;
            if (at + 2 >= b.size()) return -1;
            n += counted(std::uint8_t(b[at + 2]), std::uint8_t(b[at + 1]), std::uint8_t(b[at])) ? 1 : 0;
        }
    return n;
}

// Dark pixels (text) of a BMP screenshot within a screen rectangle.
int dark_pixels(const std::string& path, int left, int top, int right, int bottom) {
    return count_pixels(path, left, top, right, bottom, [](int r, int g, int b) { return r + g + b < 200; });
}

// Pixels of one colour of a BMP screenshot within a screen rectangle.
int pixels_of(const std::string& path, int left, int top, int right, int bottom, int r, int g, int b) {
    return count_pixels(path, left, top, right, bottom,
                        [&](int pr, int pg, int pb) { return pr == r && pg == g && pb == b; });
}

// The road of one click: the search text typed, a click on Open runs its
// click process, which writes the status field's text; a click on Quit runs
// its own, which answers the caller the length of the search text and ends
// the program: qxrun's exit status.
TEST_F(Qxrun, AClickRunsTheButtonsProcessWhichChangesAFieldAndEndsWithAStatus) {
    struct Case {
        const char* typed;
        int status;
    } cases[] = {{"Dupont", 6}, {"Li", 2}};
    // The status field, on the screen: the window's client area begins
    // near (42, 51); the field lies at (10, 200) in it, 110 wide.
    const int left = 45, top = 245, right = 165, bottom = 278;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::ofstream(dir + "/click.qxs") << "wait 100\nclickin \"Contacts\" 60 20\ntype \"" << c.typed
                                          << "\"\nscreenshot \"" << dir << "/before.bmp\"\n"
                                          << "clickin \"Contacts\" 150 210\nscreenshot \"" << dir
                                          << "/after.bmp\"\nclickin \"Contacts\" 240 210\n"
                                          // Quit ended the run: this is not played (no window).
                                          << "clickin \"Contacts\" 60 20\n";
        const auto o = run_tool("qxrun", run_args(example() + "/CONTACTS.QXP") + " --script '" + dir + "/click.qxs'");
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(dark_pixels(dir + "/before.bmp", left, top, right, bottom), 0) << "the status field is empty";
        EXPECT_GT(dark_pixels(dir + "/after.bmp", left, top, right, bottom), 20) << "Open wrote its text";
    }
}

// The desk: Desk puts the MDI frame in the list's place, with its menu bar;
// File > New note (Alt+F, N) runs the option's process, which opens a note
// as an MDI child, three times (each opening runs while the ones before
// still wait for their notes); Windows > Cascade (Alt+N, C) and Windows >
// Tile (Alt+N, M) run the window menu's actions: cascaded the notes cover
// more of the desk's background, tiled all of it; and the run still ends
// when the script does.
TEST_F(Qxrun, TheDesksMenuOpensNotesAsMdiChildrenAndTilesThem) {
    const std::string d = dir + "/";
    std::ofstream(d + "desk.qxs") << "wait 100\nclickin \"Contacts\" 260 20\nwait 100\n"
                                  << "screenshot \"" << d << "desk.bmp\"\n"
                                  << "key ALT+F\nkey N\nkey ALT+F\nkey N\nscreenshot \"" << d << "empty.bmp\"\n"
                                  << "key ALT+F\nkey N\ntype \"Relancer\"\nwait 100\n"
                                  << "screenshot \"" << d << "notes.bmp\"\n"
                                  << "key ALT+N\nkey C\nwait 100\nscreenshot \"" << d << "cascade.bmp\"\n"
                                  << "key ALT+N\nkey M\nwait 100\nscreenshot \"" << d << "tiled.bmp\"\n";
    const auto o = run_tool("qxrun", run_args(example() + "/CONTACTS.QXP") + " --script '" + d + "desk.qxs'");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(o.err, "");
    // The desk's client area on the screen (its window at 20, 20) and its
    // menu bar's captions.
    const int left = 26, top = 64, right = 582, bottom = 460;
    const int area = (right - left) * (bottom - top);
    const auto background = [&](const std::string& shot) {
        return pixels_of(d + shot, left, top, right, bottom, 0x4A, 0x6B, 0x8A);
    };
    EXPECT_GT(dark_pixels(d + "desk.bmp", 28, 46, 130, 58), 20) << "the menu bar's captions";
    EXPECT_GT(background("desk.bmp"), area * 9 / 10) << "an empty desk";
    const int with_notes = background("notes.bmp");
    EXPECT_LT(with_notes, area * 9 / 10) << "notes opened";
    EXPECT_GT(with_notes, area / 2) << "at their own size, one over the other";
    const int cascaded = background("cascade.bmp");
    EXPECT_LT(cascaded, with_notes) << "cascaded, they cover more of it";
    EXPECT_GT(cascaded, area / 100);
    EXPECT_LT(background("tiled.bmp"), area / 100) << "the notes tiled over the client area";
    // The last note, on top of the others, has the focus in its text field.
    EXPECT_LE(dark_pixels(d + "empty.bmp", 92, 97, 226, 115), 20) << "its text field empty";
    EXPECT_GT(dark_pixels(d + "notes.bmp", 92, 97, 226, 115), 40) << "the text typed went there";
}

// Dark pixels of a region in two screenshots: equal when nothing changed
// there.
struct Region {
    int left, top, right, bottom;
    int in(const std::string& path) const { return dark_pixels(path, left, top, right, bottom); }
};

// Keys through the example: a date typed through its mask (letters refused,
// digits taken with the separators put in), Tab and Shift+Tab through the
// input order (the status field gets "xyz", the search field "abc"), Enter
// on the default button Open (the status line written), the search field's
// shortcut Alt+C ("d" goes there again) and Escape on the cancel button Quit,
// whose exit status is the length of the search text: 4 when every key went
// where it should.
TEST_F(Qxrun, KeysMoveThroughTheFieldsAndActivateTheDefaultAndCancelButtons) {
    const Region date{45, 215, 160, 244}, status{45, 245, 165, 278};
    const std::string d = dir + "/";
    std::ofstream(d + "keys.qxs") << "wait 100\n"
                                  << "clickin \"Contacts\" 40 180\nscreenshot \"" << d << "date0.bmp\"\n"
                                  << "type \"ab\"\nscreenshot \"" << d << "date1.bmp\"\n"
                                  << "type \"25122026\"\nscreenshot \"" << d << "date2.bmp\"\n"
                                  << "clickin \"Contacts\" 60 20\ntype \"ab\"\nkey TAB\nkey TAB\ntype \"xyz\"\n"
                                  << "key SHIFT+TAB\nkey SHIFT+TAB\ntype \"c\"\nscreenshot \"" << d << "tabs.bmp\"\n"
                                  << "key ENTER\nscreenshot \"" << d << "enter.bmp\"\n"
                                  << "key ALT+C\ntype \"d\"\nkey ESC\n";
    const auto o = run_tool("qxrun", run_args(example() + "/CONTACTS.QXP") + " --script '" + d + "keys.qxs'");
    EXPECT_EQ(o.status, 4) << "the search text is \"abcd\"\n" << o.out << o.err;
    EXPECT_EQ(o.err, "");
    // The caret, blinking, is the only dark thing an empty field may show.
    const int caret = 20;
    EXPECT_LE(date.in(d + "date0.bmp"), caret);
    EXPECT_LE(date.in(d + "date1.bmp"), caret) << "letters refused";
    EXPECT_GT(date.in(d + "date2.bmp"), 2 * caret) << "digits taken";
    const int xyz = status.in(d + "tabs.bmp");
    EXPECT_GT(xyz, 5) << "xyz typed in the status field";
    EXPECT_GT(status.in(d + "enter.bmp"), xyz + 20) << "Open's text replaced it";
}

TEST_F(Qxrun, TheExtensionMayBeLeftOutAndNoScriptEndsAtOnce) {
    const auto o = run_tool("qxrun", "'" + example() + "/CONTACTS' --data '" + dir + "/data'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
}

TEST_F(Qxrun, AProjectThatCannotStartGetsItsMessageAndWritesNothing) {
    std::ofstream(dir + "/NOTDESC.QXP") << "not a description";
    struct Case {
        std::string project;
        std::string environment;
        std::string message;
        std::string why;
    } cases[] = {
        {dir + "/NOPE", "", "Nom du programme inconnu : Z:\\", "(no such file)"},
        {dir + "/NOPE", "QX_ENGLISH=1", "Unknown program name: Z:\\", "(no such file)"},
        {dir + "/NOTDESC.QXP", "", "Nom du programme inconnu : Z:\\", "(the file is not a project description)"},
        {example() + "/LIST.QXW", "", "Programme invalide : Z:\\", "(the file is not a project description)"},
    };
    const auto before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project + " " + c.environment);
        const auto o = run_tool("qxrun", run_args(c.project), c.environment);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("the project could not be started " + c.why), std::string::npos) << o.err;
        EXPECT_EQ(files(), before) << "nothing is written";
    }
}

TEST_F(Qxrun, WrongCommandLinesAndScripts) {
    std::ofstream(dir + "/bad.qxs") << "wait 10\nkey F13\n";
    struct Case {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"", 2, "qxrun: nothing to do"},
        {"A B", 2, "unexpected argument B"},
        {"A --frobnicate", 2, "unknown option --frobnicate"},
        {"A --script", 2, "needs a value"},
        {"'" + example() + "/CONTACTS.QXP' --script '" + dir + "/bad.qxs'", 2, "bad.qxs:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto o = run_tool("qxrun", c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    const auto help = run_tool("qxrun", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: qxrun PROJECT"), std::string::npos);
    EXPECT_EQ(run_tool("qxrun", "--version").out, "qxrun 0.1\n");
}

} // namespace
