// Test kit of the window engine: a started instance (its table of open
// windows, tree, event queue and handle registry), headless windows of a test
// class whose procedure records what it gets and can be given an action, and
// fields placed on a window's ring.
#pragma once

#include "support/host.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "layer/backend.h"
#include "win/time.h"
#include "foundation/memory.h"
#include "windows/window.h"
#include "windows/resumable_calls.h"
#include "windows/window_tree.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qx::test {

// What the test class's procedure received.
struct Received {
    win::HWND hwnd;
    win::UINT msg;
    win::WPARAM wparam;
};

// Every message the test class's procedure received, in order.
extern std::vector<Received> log;
// Run when the window receives the message, in place of the default.
extern std::map<std::pair<win::HWND, win::UINT>, std::function<void()>> actions;

class WindowKit : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TABLEFENETRES* table() const;
    // A top-level window of the test class (visible unless asked).
    win::HWND make_window(const char* title, bool visible = true);
    // A window object bound to a new window of the test class, its fields
    // created, under the name given (registered in the tree below the parent
    // when `tree`).
    FENCONTEXTE* bound_window(const char* name, FENCONTEXTE* parent = nullptr, bool tree = true,
                              bool visible = true);
    // A window object without a handle.
    FENCONTEXTE* object();
    // A shown window of the runtime's class with its own window procedure
    // (resizable frame), its design client area width x height, its
    // opening over; of an MDI kind under a parent, with a name and open
    // options when given.
    FENCONTEXTE* runtime_window(std::uint16_t aspect_flags, int width, int height, std::uint16_t mdi_kind = 0,
                                FENCONTEXTE* parent = nullptr, const char* name = "", std::uint16_t options = 0);
    // A field of the window, last on its ring, entered under its name.
    CHAMPOBJET* field(FENCONTEXTE* window, const char* name, std::int16_t type = 3);

    // A text in low memory, as descriptions hold them: its 32-bit slot; freed
    // at the end of the test.
    std::uint32_t low_text(const char* text);

    // The messages of one kind that a window received.
    int received(win::HWND hwnd, win::UINT msg) const;

    // The compiled bytes of a one-procedure listing, kept for the test.
    void* code(const std::string& listing);
    // Hooks a procedure on a message of the window's own pair; the event number.
    std::uint32_t hook(FENCONTEXTE* window, std::uint32_t message, const void* procedure, bool after = false);
    std::deque<std::vector<std::uint8_t>> blocks;
    std::vector<char*> low_texts;

    qxtest::Host host;
};

// A window kit with a temporary directory mapped as drive T and the
// description library started; every window is closed at the end.
class DriveKit : public WindowKit {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir;
};

// A 24-bit bitmap file of width x height grey pixels.
void write_bmp(const std::string& path, int width, int height);
// Writes NAME.toml into `dir` (mapped as drive T), builds its description
// file and opens its window without parent; without `step`, with no
// initialisation process; with it, its initialisation step is left there
// for run_step (a modal window's loop runs until the window closes: give
// option_ouverture::NonModale, or end the loop from the idle call-back).
// The window object, null when it could not be built or opened.
FENCONTEXTE* open_described(const std::string& dir, const std::string& name, const std::string& toml,
                            APPELDIFFERE* step = nullptr, std::uint16_t options = 0);
// Runs a step on the window's call stack to its end.
void run_step(FENCONTEXTE* window, APPELDIFFERE step);

// A child window's rectangle in its parent's client area, and its class
// name in upper case.
win::RECT placed(win::HWND hwnd);
std::string class_of(win::HWND hwnd);
// The pending events of fields as "code:name" words, then the queue emptied.
std::string field_events();
// The screen pixels of a rectangle of the window's client area that show a
// colour, after painting what is due.
int client_pixels(win::HWND hwnd, const win::RECT& rect, win::COLORREF colour);

// A window tree of five windows under a root object: A and B at the top,
// C and D under A, E under C.
class FiveWindowKit : public WindowKit {
protected:
    void build_five() {
        root = object();
        ARBOR_SetFenetreRacine(root);
        a = bound_window("A");
        b = bound_window("B");
        c = bound_window("C", a);
        d = bound_window("D", a);
        e = bound_window("E", c);
        ASSERT_TRUE(a && b && c && d && e);
    }
    FENCONTEXTE *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
};

// The test library that records what compiled code calls (QxTrace.dll, in
// slot 13 of the function-library registry): its record and the call that
// empties it.
struct TraceLibrary {
    const char* (*log)() = nullptr;
    void (*clear)() = nullptr;
};
// Loads the library and empties its record; false, with the load's error in
// `error`, when it does not load or lacks one of the two entries.
bool load_trace_library(TraceLibrary* out, int* error);

} // namespace qx::test
