#include "kit.h"

#include "layer/arena.h"

#include "layer/codepage.h"

#include "build.h"
#include "language/asm/assembler.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"
#include "windows/window_opening.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>
#include <fstream>

namespace qx::test {

std::vector<Received> log;
std::map<std::pair<win::HWND, win::UINT>, std::function<void()>> actions;

namespace {

constexpr char kClass[] = "QXWINTEST";

win::LRESULT test_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    log.push_back({hwnd, msg, wparam});
    auto it = actions.find({hwnd, msg});
    if (it != actions.end()) {
        auto action = it->second; // the action may remove itself
        action();
        return 0;
    }
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace

void WindowKit::SetUp() {
    win::msgbox::clear_journal();
    log.clear();
    actions.clear();
    ASSERT_EQ(host.init(), 1u);
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = &test_proc;
    wc.lpszClassName = kClass;
    wc.hInstance = win::GetModuleHandleA(nullptr);
    win::RegisterClassA(&wc);
}

void WindowKit::TearDown() {
    for (char* t : low_texts) MEM_Libere(t);
    low_texts.clear();
    actions.clear();
    host.fin();
    win::UnregisterClassA(kClass, win::GetModuleHandleA(nullptr));
    win::backend::set_poll_budget(5000000);
}

std::uint32_t WindowKit::low_text(const char* text) {
    auto* p = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(std::strlen(text) + 1), gmem::FixedZero));
    std::strcpy(p, text);
    low_texts.push_back(p);
    return win::arena::slot_of(p);
}

TABLEFENETRES* WindowKit::table() const {
    return FEN_pTable();
}

win::HWND WindowKit::make_window(const char* title, bool visible) {
    return win::CreateWindowExA(0, kClass, title, win::WS_OVERLAPPEDWINDOW | (visible ? win::WS_VISIBLE : 0),
                                10, 10, 200, 150, 0, 0, win::GetModuleHandleA(nullptr), nullptr);
}

FENCONTEXTE* WindowKit::bound_window(const char* name, FENCONTEXTE* parent, bool tree, bool visible) {
    const win::HWND h = make_window(name, visible);
    if (FEN_bInitFenetreWindows(table(), h, 0) < 0) return nullptr;
    FENCONTEXTE* w = FEN_pTrouveCle(table(), h);
    w->state |= etat::ChampsCrees;
    std::strncpy(w->registered_name, name, sizeof w->registered_name - 1);
    if (tree && !ARBOR_bAjouteFenetre(w, parent)) return nullptr;
    return w;
}

FENCONTEXTE* WindowKit::object() {
    return FEN_pCree(table(), win::TRUE);
}

CHAMPOBJET* WindowKit::field(FENCONTEXTE* w, const char* name, std::int16_t type) {
    auto* f = static_cast<CHAMPOBJET*>(MEM_pAlloue(sizeof(CHAMPOBJET), gmem::MoveableZero));
    f->type = type;
    f->window = w;
    std::strncpy(f->name, name, kLongueurNomChamp);
    CHAMPOBJET* head = w->fields;
    f->next = head;
    f->previous = head->previous;
    head->previous->next = f;
    head->previous = f;
    f->same_next = f->same_previous = f;
    EXPECT_TRUE(FEN_bAjouteNomChamp(f));
    return f;
}

int WindowKit::received(win::HWND hwnd, win::UINT msg) const {
    int n = 0;
    for (const Received& r : log) n += r.hwnd == hwnd && r.msg == msg;
    return n;
}

win::RECT placed(win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    win::POINT origin{r.left, r.top};
    win::ScreenToClient(win::GetParent(hwnd), &origin);
    return {origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top};
}

std::string class_of(win::HWND hwnd) {
    char name[64] = {};
    win::GetClassNameA(hwnd, name, sizeof name);
    for (char& c : name) c = static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(c)));
    return name;
}

void* WindowKit::code(const std::string& listing) {
    std::vector<AssembledProcedure> procs;
    AsmError e;
    EXPECT_TRUE(assemble(listing, procs, e)) << "line " << e.line << ": " << e.message;
    EXPECT_EQ(procs.size(), 1u);
    blocks.push_back(procs.empty() ? std::vector<std::uint8_t>{} : procs[0].bytes);
    return blocks.back().data();
}

std::uint32_t WindowKit::hook(FENCONTEXTE* w, std::uint32_t message, const void* procedure, bool after) {
    DEMANDEHOOK q{};
    q.after = after ? 1 : 0;
    q.window = w;
    q.owner = std::uint32_t(std::uintptr_t(w->handle));
    q.flags = cible::Fenetre | cible::PropreFenetre | (after ? cible::Apres : cible::Avant);
    q.pair = w->hooks;
    q.hook = EVTHOOK{message, EVT_nPremierIdLibre(EVT_pGetRegistreEvenements()), procedure, nullptr, w, nullptr};
    EXPECT_TRUE(EVT_bAjouteHook(&q));
    return q.hook.event;
}

} // namespace qx::test

namespace qx::test {

FENCONTEXTE* open_described(const std::string& dir, const std::string& name, const std::string& toml) {
    const std::string source = dir + "/" + name + ".toml";
    std::ofstream(source) << toml;
    std::string out, err;
    if (qxpack::build({{source}, dir, ""}, &out, &err) != 0) {
        ADD_FAILURE() << err;
        return nullptr;
    }
    std::uint8_t q[demande::Taille] = {};
    std::snprintf(reinterpret_cast<char*>(q + demande::Nom), demande::NomArbre, "T:\\%s.QXW", name.c_str());
    bytes::put_u16(q, demande::Options, option_ouverture::SansParent | option_ouverture::SansInit);
    APPELDIFFERE r{};
    FEN_nOuvre(nullptr, q, nullptr, &r, 0);
    return win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(q, demande::Fenetre));
}

} // namespace qx::test
