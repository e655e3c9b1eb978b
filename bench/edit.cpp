// Typing into a long word-wrapped multi-line EDIT (a character, then a
// Backspace, each laid out, notified and drawn), against laying the same
// text out once with DrawTextA's word break.
#include "win/edit.h"
#include "win/gdi.h"
#include "win/user.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string long_text() {
    std::string t;
    const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta "};
    for (int i = 0; t.size() < 30000; ++i) {
        t += words[i % 6];
        if (i % 12 == 11)
            t += "\r\n";
    }
    return t;
}

// Keystrokes at `where` (a fraction of the text) of the long edit.
void type_and_backspace(benchmark::State& state, double where) {
    using namespace win;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "EditBench";
    RegisterClassA(&wc);
    HWND top = CreateWindowExA(0, "EditBench", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, 0, 0, 0,
                               nullptr);
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 0,
                             300, 200, top, static_cast<HMENU>(1), 0, nullptr);
    std::string text = long_text();
    SendMessageA(e, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(e, text.c_str());
    auto at = static_cast<WPARAM>(static_cast<double>(text.size()) * where);
    SendMessageA(e, EM_SETSEL, at, static_cast<LPARAM>(at));
    for (auto _ : state) {
        SendMessageA(e, WM_CHAR, 'x', 0);
        SendMessageA(e, WM_CHAR, '\b', 0);
    }
    benchmark::DoNotOptimize(GetWindowTextLengthA(e));
    state.SetItemsProcessed(state.iterations() * 2);
    DestroyWindow(top);
}

void BM_EditTypeAndBackspace(benchmark::State& state) { type_and_backspace(state, 1.0); }
BENCHMARK(BM_EditTypeAndBackspace);

// In the middle: every line after the change moves.
void BM_EditTypeAndBackspaceMidway(benchmark::State& state) { type_and_backspace(state, 0.5); }
BENCHMARK(BM_EditTypeAndBackspaceMidway);

void BM_DrawTextWordBreakReference(benchmark::State& state) {
    using namespace win;
    std::string text = long_text();
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (auto _ : state) {
        RECT r{0, 0, 300, 200};
        benchmark::DoNotOptimize(DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT));
    }
    state.SetItemsProcessed(state.iterations());
    DeleteDC(dc);
}
BENCHMARK(BM_DrawTextWordBreakReference);

} // namespace

BENCHMARK_MAIN();
