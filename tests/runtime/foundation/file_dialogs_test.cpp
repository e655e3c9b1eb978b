#include "foundation/file_dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace qx;

TEST(FileDialogs, FilterIndexOfAnExtension) {
    const char* two = "Texts\n*.txt\nAll files\n*.*";
    const char* lists = "Images\n*.bmp;*.PNG;*.jpeg\nDocuments\n*.doc;*.txt\n";
    struct Case {
        const char* filter;
        const char* extension;
        int index;
    } cases[] = {
        {two, "txt", 1},
        {two, "doc", 1}, // no match
        {two, "*", 2},
        {lists, "png", 1},
        {lists, "JPEG", 1},
        {lists, "jpe", 1}, // a prefix is no match
        {lists, "TXT", 2},
        {lists, "doc", 2},
        {"Texts\n*.txt\nAll", "xyz", 1},  // malformed: a description without its line feed
        {"Texts", "txt", 1},              // malformed
        {"", "txt", 0},
        {nullptr, "txt", 1},
        {two, nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FIC_nIndexFiltre(c.filter, c.extension), c.index)
            << (c.filter ? c.filter : "(null)") << " / " << (c.extension ? c.extension : "(null)");
}

TEST(FileDialogs, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(FIC_cMajuscule('a'), 'A');
    EXPECT_EQ(FIC_cMajuscule('z'), 'Z');
    EXPECT_EQ(FIC_cMajuscule('Q'), 'Q');
    EXPECT_EQ(FIC_cMajuscule('1'), '1');
    EXPECT_EQ(FIC_cMajuscule('\xe9'), '\xe9');
}

} // namespace

#include "win/last_error.h"
#include "win/user.h"

namespace {

TEST(Help, WithoutAHelpViewerEveryRequestFails) {
    for (unsigned command : {win::HELP_CONTEXT, win::HELP_INDEX, win::HELP_KEY, win::HELP_QUIT}) {
        win::SetLastError(0);
        EXPECT_FALSE(qx::UTIL_bAide(0, "C:\\APP\\APP.HLP", command, 12)) << command;
        EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND) << command;
    }
}

} // namespace
