// The contents of a new registry store: the classic system colours, window
// metrics and fonts of the default user, as docs/registry.md lists them.
#include "kernel/registry_store.h"

#include <cstring>

namespace win::reg {

namespace {

void text(Key& k, const char* name, const char* value) {
    k.set_value(name, 1, std::string(value) + '\0');
}

// A font record in the 16-bit layout: height (in points), width,
// escapement, orientation, weight (five little-endian 16-bit words), italic,
// underline, strike-out, character set, output precision, clipping
// precision, quality, pitch and family, then 32 bytes of face name.
std::string font(int points, int weight, const char* face) {
    std::string r;
    for (int w : {points, 0, 0, 0, weight}) {
        r += char(w & 0xFF);
        r += char((w >> 8) & 0xFF);
    }
    r.append(8, '\0');
    std::string f(face);
    f.resize(32, '\0');
    return r + f;
}

struct Pair {
    const char* name;
    const char* value;
};

constexpr Pair colours[] = {
    {"ActiveBorder", "192 192 192"},
    {"ActiveTitle", "0 0 128"},
    {"AppWorkSpace", "128 128 128"},
    {"Background", "0 128 128"},
    {"ButtonAlternateFace", "180 180 180"},
    {"ButtonDkShadow", "0 0 0"},
    {"ButtonFace", "192 192 192"},
    {"ButtonHilight", "255 255 255"},
    {"ButtonLight", "223 223 223"},
    {"ButtonShadow", "128 128 128"},
    {"ButtonText", "0 0 0"},
    {"GradientActiveTitle", "16 132 208"},
    {"GradientInactiveTitle", "181 181 181"},
    {"GrayText", "128 128 128"},
    {"Hilight", "0 0 128"},
    {"HilightText", "255 255 255"},
    {"HotTrackingColor", "0 0 128"},
    {"InactiveBorder", "192 192 192"},
    {"InactiveTitle", "128 128 128"},
    {"InactiveTitleText", "192 192 192"},
    {"InfoText", "0 0 0"},
    {"InfoWindow", "255 255 225"},
    {"Menu", "192 192 192"},
    {"MenuText", "0 0 0"},
    {"Scrollbar", "192 192 192"},
    {"TitleText", "255 255 255"},
    {"Window", "255 255 255"},
    {"WindowFrame", "0 0 0"},
    {"WindowText", "0 0 0"},
};

// Sizes in twips, negative as the system writes them (-15 is one pixel).
constexpr Pair metrics[] = {
    {"BorderWidth", "-15"},      {"CaptionHeight", "-270"},        {"CaptionWidth", "-270"},
    {"IconSpacing", "-1125"},    {"IconVerticalSpacing", "-1125"}, {"MenuHeight", "-270"},
    {"MenuWidth", "-270"},       {"ScrollHeight", "-240"},         {"ScrollWidth", "-240"},
    {"SmCaptionHeight", "-225"}, {"SmCaptionWidth", "-225"},       {"MinAnimate", "0"},
};

} // namespace

void seed_defaults(Key& top) {
    Key& machine = top.make_child("HKEY_LOCAL_MACHINE");
    machine.make_child("SOFTWARE").make_child("Classes");
    top.make_child("HKEY_CURRENT_CONFIG");
    Key& panel = top.make_child("HKEY_USERS").make_child(".Default").make_child("Control Panel");
    Key& col = panel.make_child("Colors");
    for (auto& c : colours)
        text(col, c.name, c.value);
    Key& wm = panel.make_child("desktop").make_child("WindowMetrics");
    for (auto& m : metrics)
        text(wm, m.name, m.value);
    const char* face = "MS Sans Serif";
    wm.set_value("CaptionFont", 3, font(8, 700, face));
    wm.set_value("SmCaptionFont", 3, font(8, 700, face));
    wm.set_value("MenuFont", 3, font(8, 400, face));
    wm.set_value("StatusFont", 3, font(8, 400, face));
    wm.set_value("MessageFont", 3, font(8, 400, face));
    wm.set_value("IconFont", 3, font(8, 400, face));
}

} // namespace win::reg
