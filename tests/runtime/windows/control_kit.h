// Test kit of the fields' controls: a bound window with fields whose real
// controls carry the field procedures, and the pending events they posted.
#pragma once

#include "kit.h"

#include "fields/field_classes.h"
#include "fields/field_object.h"
#include "support/log_window.h"
#include "win/input.h"
#include "win/window.h"
#include "windows/field_names.h"
#include "windows/pending_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {

class ControlKit : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("CONTROLS");
        ASSERT_NE(w, nullptr);
        win::SetActiveWindow(w->handle);
        ::test::pump();
        EVT_vVideFile();
    }
    // A field of `kind` in window `in` (the kit's window when null), one
    // below the other, named and entered, with its control of class `row`.
    CHAMPOBJET* control_field(std::int16_t kind, const char* name, std::uint32_t size, std::int16_t row,
                              FENCONTEXTE* in = nullptr) {
        if (!in) in = w;
        const std::int16_t y = static_cast<std::int16_t>(5 + 25 * count++);
        CHAMPOBJET* f = CHAMP_pAlloue(kind, in, POSCHAMP{5, y, 90, 20}, nullptr, 0, 0, -1, size, nullptr);
        EXPECT_NE(f, nullptr);
        std::strcpy(f->name, name);
        EXPECT_TRUE(FEN_bAjouteNomChamp(f));
        CREECHAMP block{};
        block.class_index = row;
        block.control_id = FEN_nIdSuivant(in);
        block.x = f->x;
        block.y = f->y;
        block.width = f->width;
        block.height = f->height;
        block.style = win::WS_CHILD | win::WS_VISIBLE;
        f->handle = f->main_window = CHAMP_hCreeFenetre(f, block);
        EXPECT_TRUE(f->handle);
        return f;
    }
    // The pending events as "code:name" words, then the queue emptied.
    std::string events() { return field_events(); }
    // The focus given to a field, the events of its entry dropped.
    void focus(CHAMPOBJET* f) {
        win::SetFocus(f->handle);
        ::test::pump();
        EVT_vVideFile();
    }
    std::string text(const CHAMPOBJET* f) {
        char buffer[128] = "";
        win::GetWindowTextA(f->handle, buffer, sizeof buffer);
        return buffer;
    }
    FENCONTEXTE* w = nullptr;
    int count = 0;
};

} // namespace qx::test
