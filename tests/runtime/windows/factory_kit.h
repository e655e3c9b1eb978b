// Test kit of the field factory: a bound window, description blocks of each
// type with the members a creator needs, and fields made from them.
#pragma once

#include "kit.h"

#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_parameters.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {

class Factory : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("FIELDS");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A description block of a type: zeroed, with the members a creator
    // needs to make something.
    std::vector<std::uint8_t> block(std::int16_t type, const char* caption = nullptr) {
        std::vector<std::uint8_t> d(1024, 0);
        if (caption) {
            const std::size_t at = type == 8 ? descbouton::Texte : type == 13 || type == 15 ? descimage::Texte
                                                                                           : descaspect::Texte;
            bytes::put_u32(d.data(), at, low_text(caption));
        }
        if (type == 4 || type == 5) {
            bytes::put_u16(d.data(), descoptions::Nombre, 3);
            bytes::put_u16(d.data(), descoptions::Colonnes, 1);
            bytes::put_u16(d.data(), descoptions::ParColonne, 3);
            bytes::put_u16(d.data(), descoptions::HauteurOption, 16);
            bytes::put_u16(d.data(), descoptions::PasLigne, 18);
            bytes::put_u32(d.data(), descoptions::Textes, low_text("Un\nDeux\nTrois"));
        }
        if (type == 17) d[descgroupe::Nombre] = 3;
        if (type == 13 || type == 15)
            bytes::put_u32(d.data() + descimage::Image, imagedesc::Transparente, 0xFFFFFFFFu);
        return d;
    }
    CHAMPOBJET* make(std::int16_t type, std::vector<std::uint8_t>& d, const PARAMCHAMP* p = nullptr,
                     POSCHAMP at = {10, 20, 120, 30}) {
        return CHAMP_pCree(w, at.x, at.y, at.width, at.height, type, d.data(), nullptr, p);
    }
    PARAMCHAMP named(const char* name, const char* after = "", const char* tab = "") {
        PARAMCHAMP p{};
        std::strcpy(p.name, name);
        std::strcpy(p.previous_field, after);
        std::strcpy(p.tab_name, tab);
        return p;
    }
    std::string order() const {
        std::string out;
        for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next) out += std::string(f->name) + " ";
        return out;
    }
    // The pixels of a rectangle of the window's client area in a colour, on
    // the headless screen.
    int pixels(const win::RECT& r, win::COLORREF colour) {
        return client_pixels(w->handle, r, colour);
    }
    // The window brought to the top, shown and painted.
    void show() {
        win::BringWindowToTop(w->handle);
        win::ShowWindow(w->handle, win::SW_SHOW);
        win::UpdateWindow(w->handle);
    }
    FENCONTEXTE* w = nullptr;
};

} // namespace qx::test
