// qxpack build: description files from sources, mistakes reported at their
// place with nothing written, and the library of them all.
#include "pack.h"
#include "support/temp_data_dir.h"

#include "foundation/archive_file.h"
#include "layer/drive_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Drives qxpack in process with the words of a command line, and inspects what it built through
// its own list and extract commands. Tests write sources into a temporary directory, build them
// into a directory or a library, then compare names, bytes, statuses and the places given in
// errors. The helper run empties out and err at each call, so their texts must be examined before
// the next command, a call of members included. Failing builds are also checked for what they left
// on disk.
class Build : public TempDataDir {
protected:
    void SetUp() override {
        // The base class sets up before its root is copied; every path the helpers form starts
        // from that copy.
        TempDataDir::SetUp();
        dir = root;
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // An existing file is replaced, which lets a test write main.toml again for its next build.
    // The stream closes at the end of the statement, so the build sees the full text.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    int run(std::vector<std::string> args) {
        out.clear();
        err.clear();
        return qxpack::run(args, &out, &err);
    }
    // The member's name is the part of each listed line before the first space. A line without a
    // space is kept whole, since substr cuts the length npos down to what is there. This call
    // replaces out and err.
    std::vector<std::string> members(const std::string& library) {
        std::vector<std::string> names;
        EXPECT_EQ(run({"list", library}), 0) << err;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            names.push_back(line.substr(0, line.find(' ')));
        return names;
    }
    // Files left in a directory, hidden ones included.
    std::vector<std::string> files(const std::string& d) {
        std::vector<std::string> names;
        // With an error code the iterator does not throw for a missing directory but equals the
        // end, so the result is an empty list.
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(d, ec))
            names.push_back(f.path().filename().string());
        // Directory iteration has no specified order; the comparisons with fixed lists need one.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir, out, err;
};

// The process of the button must name a procedure that main.qxa defines, here OK_CLICK. This text
// is also the expected content of DESC.TOM, compared byte for byte after extraction.
const char kGood[] = R"([window]
name = "MAIN"
[[field]]
name = "OK"
kind = "button"
processes = { CLI = "OK_CLICK" }
[[binary]]
name = "logo.bin"
file = "logo.bin"
[[procedure]]
file = "main.qxa"
)";

TEST_F(Build, SourcesBecomeDescriptionFilesAndALibrary) {
    write("main.toml", kGood);
    write("main.qxa", ".proc OK_CLICK\n    END\n.end\n.proc HELPER\n    END\n.end\n");
    // The length is given because the data holds a zero byte, where a plain C string would end:
    // 89, P, N, G, 0 and 1 make six bytes.
    write("logo.bin", std::string("\x89PNG\0\1", 6));
    write("app.toml", "[project]\nname = \"APP\"\nfirst_window = \"MAIN\"\n");
    ASSERT_EQ(run({"build", path("main.toml"), path("app.toml"), "-o", path("out")}), 0) << err;
    EXPECT_EQ(files(path("out")), (std::vector<std::string>{"APP.QXP", "MAIN.QXW"}));
    // The two procedures of the one listing file become two numbered blocks, and logo.bin is
    // listed in capitals.
    EXPECT_EQ(members(path("out/MAIN.QXW")),
              (std::vector<std::string>{"DESC.TOM", "LOGO.BIN", "P0001.QXO", "P0002.QXO"}));
    EXPECT_EQ(members(path("out/APP.QXP")), (std::vector<std::string>{"DESC.TOM"}));
    ASSERT_EQ(run({"extract", path("out/MAIN.QXW"), "DESC.TOM", path("back.toml")}), 0) << err;
    std::ifstream back(path("back.toml"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), kGood);

    // Without -o the descriptions go into the library alone; the last check of this test confirms
    // that out still holds just the two files of the first build.
    ASSERT_EQ(run({"build", path("main.toml"), path("app.toml"), "--library", path("APP.QXL")}), 0) << err;
    EXPECT_EQ(members(path("APP.QXL")), (std::vector<std::string>{"APP.QXP", "MAIN.QXW"}));
    for (const std::string& f : files(dir))
        EXPECT_EQ(f.find(".qxpack"), std::string::npos) << "no temporary left beside the library";
    EXPECT_EQ(files(path("out")).size(), 2u);
}

TEST_F(Build, MistakesNameTheirPlaceAndWriteNothing) {
    write("main.qxa", ".proc OK_CLICK\n    END\n.end\n");
    write("logo.bin", "x");
    struct Case {
        const char* source;
        const char* where; // FILE:LINE:COLUMN with FILE the source, unless given
        const char* reason;
    } cases[] = {
        {"[window]\nname = \"W\"\nwidth = \n", "main.toml:3:", ""},
        {"[window]\nname = \"W\"\nwidht = 10\n", "main.toml:3:1: ", "unknown key \"widht\" in [window]"},
        {"[window]\nname = \"W\"\nwidth = 40000\n", "main.toml:3:9: ", "width must lie between -32768 and 32767"},
        {"[window]\nname = \"W\"\nframe = \"round\"\n", "main.toml:3:9: ", "\"round\" is not a value of frame"},
        {"[window]\nname = \"W\"\nicon = \"\xE2\x82\xAC\xE2\x88\x9E\"\n", "main.toml:3:8: ", "Windows-1252 lacks"},
        {"[window]\nname = \"W\"\n[[field]]\nname = \"F\"\nkind = \"edit\"\nprocesses = { CLI = \"NONE\" }\n",
         "main.toml:6:21: ", "no procedure named \"NONE\""},
        {"[window]\nname = \"W\"\n[[field]]\nname = \"F\"\nkind = \"edit\"\noptions = { picture = \"x\" }\n",
         "main.toml:6:13: ", "unknown key \"picture\" in options of a edit field"},
        {"[window]\nname = \"W\"\n[[field]]\nname = \"F\"\n", "main.toml:3:1: ", "without a kind"},
        {"[window]\nname = \"W\"\n[[field]]\nname = \"THIS_NAME_IS_FAR_TOO_LONG_FOR_A_FIELD\"\nkind = 0\n",
         "main.toml:4:8: ", "longer than 30 characters"},
        {"[window]\nname = \"W\"\n[[procedure]]\nlisting = \"\"\"\n.proc P\n    NOPE\n.end\n\"\"\"\n",
         "main.toml:6:1: ", "NOPE"},
        {"[window]\nname = \"W\"\n[[procedure]]\nfile = \"missing.qxa\"\n", "main.toml:4:8: ", "cannot read"},
        {"[window]\nname = \"W\"\n[[procedure]]\nfile = \"main.qxa\"\n[[procedure]]\nfile = \"main.qxa\"\n",
         "main.toml:6:8: ", "a second procedure named OK_CLICK"},
        {"[window]\nname = \"W\"\n[[binary]]\nname = \"much.too.long.name\"\nfile = \"logo.bin\"\n",
         "main.toml:4:8: ", "1 to 12 characters"},
        {"[window]\nname = \"W\"\n[[binary]]\nname = \"DESC.TOM\"\nfile = \"logo.bin\"\n", "main.toml:4:8: ", "taken"},
        {"[window]\nname = \"A/B\"\n", "main.toml: ", "cannot name a file"},
        {"[window]\nname = \"W\"\n[project]\nname = \"P\"\n", "main.toml:3:1: ", "holds one of"},
        {"name = \"W\"\n", "main.toml:1:1: ", "has no [project]"},
        // Characters that toml++'s tables once left undefined where a key starts.
        {"[window]\nname = \"W\"\n\xC4\xA0 = 1\n", "main.toml:3:", ""},
        {"[window]\nname = \"W\"\n\xEF\xBC\x80 = 1\n", "main.toml:3:", ""},
        {"[window]\nname = \"W\xF4\xFE\"\n", "main.toml:2:", ""},
        {"[project]\nname = \"P\"\n[[field]]\nname = \"F\"\nkind = 0\n", "main.toml:3:1: ", "a project has no fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        write("main.toml", c.source);
        // Both kinds of output are asked for at once, so one mistake must hold back the directory
        // as well as the library.
        EXPECT_EQ(run({"build", path("main.toml"), "-o", path("out"), "--library", path("A.QXL")}), 1);
        // The place is matched as a prefix, so a case that ends after the line number leaves the
        // column open.
        EXPECT_EQ(err.rfind(path(c.where), 0), 0u) << err;
        // Searching for an empty text succeeds at position 0, so a case with an empty reason
        // checks the place alone.
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(path("out"))) << "nothing is written";
        EXPECT_FALSE(fs::exists(path("A.QXL")));
    }
    // A listing file's own mistake names that file.
    write("bad.qxa", ".proc P\n\n  WRONG\n.end\n");
    write("main.toml", "[window]\nname = \"W\"\n[[procedure]]\nfile = \"bad.qxa\"\n");
    EXPECT_EQ(run({"build", path("main.toml"), "-o", path("out")}), 1);
    // The column is 1 although WRONG is indented by two spaces: the place of a listing mistake is
    // its line.
    EXPECT_EQ(err.rfind(path("bad.qxa:3:1: "), 0), 0u) << err;
}

TEST_F(Build, ListingsCallBuiltInFunctionsByNameAndHoldUtf8Texts) {
    write("main.toml", "[window]\nname = \"W\"\n[[procedure]]\nlisting = \"\"\"\n.proc UP\n"
                       "    PUSHSTR \"\xC3\x89t\xC3\xA9\"\n    CALLF Majuscule, 1\n    RESULT\n    RETVAL\n    END\n"
                       ".end\n\"\"\"\n");
    ASSERT_EQ(run({"build", path("main.toml"), "-o", path("out")}), 0) << err;
    ASSERT_EQ(run({"extract", path("out/W.QXW"), "P0001.QXO", path("up.qxo")}), 0) << err;
    std::ifstream in(path("up.qxo"), std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(in)), {});
    // Both accented letters shrink from two bytes to one, C3 89 to C9 and C3 A9 to E9. The text is
    // searched for because the block holds more than it.
    EXPECT_NE(block.find("\xC9t\xE9"), std::string::npos) << "the text in Windows-1252";
    // A character that Windows-1252 lacks is a mistake at its place.
    write("main.toml", "[window]\nname = \"W\"\n[[procedure]]\nlisting = \"\"\"\n.proc UP\n"
                       "    PUSHSTR \"\xE2\x88\x9E\"\n    END\n.end\n\"\"\"\n");
    // A new directory name is needed here, since the successful build above has already made out.
    EXPECT_EQ(run({"build", path("main.toml"), "-o", path("out2")}), 1);
    EXPECT_EQ(err.rfind(path("main.toml:6:1: "), 0), 0u) << err;
    EXPECT_FALSE(fs::exists(path("out2")));
}

TEST_F(Build, AFailingSourceKeepsTheFilesOfAnEarlierBuild) {
    write("main.toml", "[window]\nname = \"MAIN\"\n");
    ASSERT_EQ(run({"build", path("main.toml"), "-o", path("out")}), 0) << err;
    const auto before = fs::file_size(path("out/MAIN.QXW"));
    // The text given for x is the mistake, and it sits in the source named last on the command
    // line.
    write("other.toml", "[window]\nname = \"OTHER\"\nx = \"left\"\n");
    // This source is valid and its title is new, so writing it out would be expected to change the
    // size recorded above.
    write("main.toml", "[window]\nname = \"MAIN\"\ntitle = \"a longer title than before\"\n");
    // All sources must be checked before any file is replaced. If main.toml were written as soon
    // as it passed, the mistake in other.toml would come too late to keep the old MAIN.QXW.
    EXPECT_EQ(run({"build", path("main.toml"), path("other.toml"), "-o", path("out")}), 1);
    // The list would also show a temporary file left behind, hidden or not.
    EXPECT_EQ(files(path("out")), (std::vector<std::string>{"MAIN.QXW"}));
    EXPECT_EQ(fs::file_size(path("out/MAIN.QXW")), before);
}

TEST_F(Build, UsageAndNamesThatCannotBeMembers) {
    // A wrong command line ends with status 2; mistakes in the sources below end with 1.
    EXPECT_EQ(run({"build"}), 2);
    write("main.toml", "[window]\nname = \"MAIN\"\n");
    EXPECT_EQ(run({"build", path("main.toml")}), 2) << "neither -o nor --library";
    EXPECT_NE(err.find("-o DIR or --library FILE"), std::string::npos) << err;
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.find("build SOURCE..."), std::string::npos);
    // Two sources of one name; a name too long for a library member.
    write("again.toml", "[window]\nname = \"main\"\n");
    // The names MAIN and main clash although they differ in case, and the message gives the second
    // one as its source spells it.
    EXPECT_EQ(run({"build", path("main.toml"), path("again.toml"), "-o", path("out")}), 1);
    EXPECT_NE(err.find("a second description named main.QXW"), std::string::npos) << err;
    write("long.toml", "[window]\nname = \"CUSTOMERS\"\n");
    // With its extension the name has 13 characters. The limit belongs to library members, so the
    // same source builds into a directory at the end of this test.
    EXPECT_EQ(run({"build", path("long.toml"), "--library", path("A.QXL")}), 1);
    EXPECT_NE(err.find("CUSTOMERS.QXW is longer than a library member's name"), std::string::npos) << err;
    EXPECT_EQ(run({"build", path("long.toml"), "-o", path("out")}), 0) << "a file may have a long name";
}

} // namespace
