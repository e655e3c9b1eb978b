// Opening and painting, headless, a window of 100 fields and one of 400:
// the window loaded from its description, its fields created with their
// controls, the screen painted, the window closed. The anchor, in the same
// run, makes and paints the same number of plain controls without the
// runtime. Time per field should stay flat from 100 to 400 fields (linear
// growth); the goal is one 16 ms frame for 100 fields.
#include "build.h"
#include "runtime_instance.h"

#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/drive_map.h"
#include "win/process.h"
#include "win/module.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kKinds[] = {"edit", "label", "button", "list", "combo", "scroll_bar"};

std::string window_text(int fields) {
    std::string t = "[window]\nname = \"F" + std::to_string(fields) + "\"\nwidth = 1000\nheight = 740\n";
    for (int i = 0; i < fields; ++i) {
        t += "\n[[field]]\nname = \"F" + std::to_string(i) + "\"\nkind = \"" + kKinds[i % 6] + "\"\nx = " +
             std::to_string(5 + (i % 8) * 120) + "\ny = " + std::to_string(5 + (i / 8) * 14 % 700) +
             "\nwidth = 110\nheight = 12\ncaption = \"C" + std::to_string(i) + "\"\n";
    }
    return t;
}

// The runtime started once for the whole run, with the two descriptions.
struct Runtime {
    Runtime() {
        char data[] = "/tmp/qx-bench-XXXXXX";
        dir = mkdtemp(data) ? data : "/tmp";
        win::set_data_directory(dir);
        instance = std::make_unique<qxhost::RuntimeInstance>();
        win::map_drive('T', dir);
        if (!qx::FEN_pEntreeDescription("QXQXW_pGetObj"))
            qx::FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE);
        reinterpret_cast<::qxw_entry::SetLangage>(qx::FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, 5);
        for (int n : {100, 400}) {
            const std::string source = dir + "/F" + std::to_string(n) + ".toml";
            std::ofstream(source) << window_text(n);
            std::string out, err;
            if (qxpack::build({{source}, dir, ""}, &out, &err) != 0) error = err;
        }
    }
    ~Runtime() {
        instance.reset();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    std::string dir, error;
    std::unique_ptr<qxhost::RuntimeInstance> instance;
};

Runtime& runtime() {
    static Runtime r;
    return r;
}

void OpenAndPaintWindow(benchmark::State& state) {
    Runtime& r = runtime();
    if (!r.error.empty() || !r.instance->started()) {
        state.SkipWithError(r.error.empty() ? "the runtime did not start" : r.error.c_str());
        return;
    }
    const std::string name = "T:\\F" + std::to_string(state.range(0));
    for (auto _ : state) {
        qx::CHARGEFENETRE q{};
        q.x = q.y = 0;
        if (qx::FEN_bChargeFenetre(name.c_str(), &q) != 0 || !q.window) {
            state.SkipWithError("the window did not load");
            return;
        }
        qx::FEN_bCreeContenu(q.window);
        win::ShowWindow(q.window->handle, win::SW_SHOW);
        win::backend::flush_painting();
        qx::FEN_nFermeUne(q.window);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenAndPaintWindow)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The anchor: the same number of plain controls, made, painted, destroyed.
void PlainControls(benchmark::State& state) {
    runtime();
    const char* classes[] = {"EDIT", "STATIC", "BUTTON", "LISTBOX", "COMBOBOX", "SCROLLBAR"};
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const win::HWND top = win::CreateWindowExA(0, "STATIC", "anchor", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                                   0, 0, 1000, 740, 0, 0, 0, nullptr);
        for (int i = 0; i < n; ++i)
            win::CreateWindowExA(0, classes[i % 6], "C", win::WS_CHILD | win::WS_VISIBLE, 5 + (i % 8) * 120,
                                 5 + (i / 8) * 14 % 700, 110, 12, top, 0, 0, nullptr);
        win::backend::flush_painting();
        win::DestroyWindow(top);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainControls)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
