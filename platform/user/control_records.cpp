// The records system controls keep in their windows (state.h), and their
// count by class.
#include "user/state.h"

#include <cctype>
#include <map>
#include <string>

namespace win {

namespace user {

namespace {

std::string key_of(const char* kind) {
    std::string k = kind ? kind : "";
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// Kept for the whole run: records of windows left at exit go after it.
std::map<std::string, int>& live() {
    static auto* m = new std::map<std::string, int>;
    return *m;
}

} // namespace

ControlState::~ControlState() {
    if (kind)
        --live()[key_of(kind)];
}

ControlState* set_control_state(HWND hwnd, std::unique_ptr<ControlState> record, const char* kind) {
    Window* w = find(hwnd);
    if (!w || !record)
        return nullptr;
    record->kind = kind;
    if (kind)
        ++live()[key_of(kind)];
    // The old record goes after the new one is in place: its destructor
    // sees the window in a consistent state.
    std::unique_ptr<ControlState> old = std::move(w->control);
    w->control = std::move(record);
    return w->control.get();
}

void drop_control_state(HWND hwnd) {
    if (Window* w = find(hwnd)) {
        std::unique_ptr<ControlState> old = std::move(w->control);
    }
}

} // namespace user

int live_control_records(LPCSTR class_name) {
    auto it = user::live().find(user::key_of(class_name));
    return it == user::live().end() ? 0 : it->second;
}

} // namespace win
