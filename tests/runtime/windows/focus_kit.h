// Test kit of focus moves: a bound window with three edit fields A, B and C
// on its ring, each with its control, and the process runner's observer
// recording each field process run and doing what the process's code would.
#pragma once

#include "kit.h"

#include "win/window.h"
#include "windows/event_runner.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace qx::test {

inline std::string kind_name(std::uint16_t kind) {
    switch (kind) {
    case 197: return "CLI";
    case 199: return "ENT";
    case 215: return "SOR";
    default: return std::to_string(kind);
    }
}

class FocusMove : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("FORM_X");
        ASSERT_TRUE(w);
        a = control_field("A");
        b = control_field("B");
        c = control_field("C");
        CHAMP_vObservateurTraitement(&FocusMove::observe, this);
    }
    void TearDown() override {
        CHAMP_vObservateurTraitement(nullptr, nullptr);
        WindowKit::TearDown();
    }
    CHAMPOBJET* control_field(const char* name, std::int16_t type = 3, const char* cls = "EDIT",
                              win::DWORD style = 0) {
        CHAMPOBJET* f = field(w, name, type);
        f->handle = win::CreateWindowExA(0, cls, name, style | win::WS_CHILD | win::WS_VISIBLE, 0, 0, 50, 20,
                                         w->handle, 0, win::GetModuleHandleA(nullptr), nullptr);
        return f;
    }
    // Records the run and does what the process's code would: at once, or
    // as a sub-call when the fixture runs processes that way.
    static std::int16_t observe(CHAMPOBJET* f, std::uint16_t kind, APPELDIFFERE* new_record, void* data) {
        auto* self = static_cast<FocusMove*>(data);
        const std::string run = std::string(f->name) + "." + kind_name(kind);
        self->runs += (self->runs.empty() ? "" : " ") + run;
        auto it = self->code.find(run);
        if (!self->as_subcalls) {
            if (it != self->code.end()) it->second();
            return 0;
        }
        std::function<void()>* action = it != self->code.end() ? &it->second : nullptr;
        return FEN_nPrepareAppel(new_record, self->w, &FocusMove::process_step, 0, &action, sizeof action, 0,
                                 win::TRUE);
    }
    static std::int16_t process_step(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE*, std::int16_t previous) {
        std::function<void()>* action = nullptr;
        std::memcpy(&action, record->frame, sizeof action);
        if (!previous && action) (*action)();
        return previous ? previous : pas::Fini;
    }
    // A move from the current field to `target` (state 0), or to the next
    // field (state 8), run to its end.
    void move(CHAMPOBJET* target, std::uint16_t first_state = focus::Quitte) {
        w->focus_fields[focus::Cible] = target;
        w->focus_fields[focus::Suivant] = target;
        APPELDIFFERE record{};
        const std::int16_t filled = FOCUS_nLance(w, first_state, 0, &record);
        ASSERT_EQ(filled, pas::SousEtape);
        EXPECT_TRUE(FEN_nAppelleSynchrone(w, filled, win::TRUE, &record));
    }
    void start_on(CHAMPOBJET* f) {
        w->focus_fields[focus::Courant] = f;
        w->focus_fields[focus::Precedent] = w->fields;
    }
    // What a process's code does to send the focus elsewhere.
    void send_focus(CHAMPOBJET* f) {
        w->focus_fields[focus::Cible] = f;
        FEN_SetBit20000(w);
    }
    CHAMPOBJET* current() const { return w->focus_fields[focus::Courant]; }

    FENCONTEXTE* w = nullptr;
    CHAMPOBJET *a = nullptr, *b = nullptr, *c = nullptr;
    std::string runs;
    std::map<std::string, std::function<void()>> code;
    bool as_subcalls = false;
};

} // namespace qx::test
