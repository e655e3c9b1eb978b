// The record of text calls.
#include "gdi/recorder.h"

namespace win {
namespace gdi {
namespace {

// Logs text calls in one process-wide list while recording is on. Switching it off keeps the calls
// already noted until they are cleared.
struct Recorder {
    bool on = false;
    std::vector<TextCall> calls;
};

Recorder& rec() {
    static Recorder r;
    return r;
}

} // namespace

void note_text_call(TextCall::Kind kind, Dc& dc, const char* text, int n, POINT at,
                    const RECT* rect, UINT flags) {
    Recorder& r = rec();
    if (!r.on)
        return;
    // The text is copied, so the caller's buffer may go away; null text or a count below 1 is
    // stored as an empty string.
    TextCall c{kind, dc.self, dc.type == OBJ_DC ? dc.owner : 0,
               text && n > 0 ? std::string(text, std::size_t(n)) : std::string(), at,
               rect ? *rect : RECT{0, 0, 0, 0}, flags, dc.st.text, dc.st.bk, dc.st.bkmode};
    r.calls.push_back(std::move(c));
}

} // namespace gdi

void record_text_calls(bool on) { gdi::rec().on = on; }
const std::vector<TextCall>& recorded_text_calls() { return gdi::rec().calls; }
void clear_recorded_text_calls() { gdi::rec().calls.clear(); }

} // namespace win
