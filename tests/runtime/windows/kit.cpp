/*
 * Gives each test a started runtime, a registered window class and helpers that make windows,
 * fields, hooks and description files. Windows of the test class share test_proc, which notes each
 * message in the global log and runs a matching entry of the global actions in place of the
 * default handling. SetUp has to come before the fixture's helpers, because it empties these
 * globals, starts the host and registers the class; TearDown undoes this. DriveKit adds a mapped
 * drive, on which open_described builds and opens a window from a text.
 */
#include "kit.h"

#include "fields/field.h"

#include "layer/arena.h"
#include "layer/backend.h"

#include "layer/codepage.h"

#include "build.h"
#include "layer/drive_map.h"
#include "windows/description_library.h"
#include "language/asm/assembler.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"
#include "windows/window_creation.h"
#include "windows/window_opening.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"
#include "language/registry/library_registry.h"
#include "win/module.h"
#include "win/syscolors.h"

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace qx::test {

std::vector<Received> log;
std::map<std::pair<win::HWND, win::UINT>, std::function<void()>> actions;

namespace {

constexpr char kClass[] = "QXWINTEST";

// The message is logged before its action runs, so log keeps the order of arrival even when an
// action sends more messages. An action replaces DefWindowProcA: with one on WM_CLOSE, the window
// is not destroyed unless the action does it.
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
    // Erased like a dialog, so pixels an earlier test left on the screen
    // never show through a window's unpainted parts.
    wc.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_BTNFACE + 1);
    win::RegisterClassA(&wc);
}

void WindowKit::TearDown() {
    for (char* t : low_texts) MEM_Libere(t);
    low_texts.clear();
    // Actions may hold references to locals of the finished test body, so none may be left for
    // messages sent while the host ends.
    actions.clear();
    host.fin();
    win::UnregisterClassA(kClass, win::GetModuleHandleA(nullptr));
    // The budget outlives the test, so it is set again here for the next one.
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
    // Set by hand, since this window is bound directly and no field creation runs for it here.
    w->state |= etat::ChampsCrees;
    std::strncpy(w->registered_name, name, sizeof w->registered_name - 1);
    if (tree && !ARBOR_bAjouteFenetre(w, parent)) return nullptr;
    return w;
}

FENCONTEXTE* WindowKit::runtime_window(std::uint16_t aspect_flags, int width, int height, std::uint16_t mdi_kind,
                                       FENCONTEXTE* parent, const char* name, std::uint16_t options) {
    ASPECTFENETRE a{};
    a.flags = aspect_flags;
    a.frame_kind = cadre::Redimensionnable;
    a.mdi_kind = mdi_kind;
    a.parent = parent;
    PARAMFENETRE p{};
    std::strncpy(p.window_name, name, sizeof p.window_name - 1);
    p.open_options = options;
    const std::int16_t position[4] = {10, 10, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    FENCONTEXTE* w = FEN_hCreeFenetre(position, &a, &p, nullptr);
    if (!w) return nullptr;
    // Clearing CodeAExecuter lets the window count as opened without any opening code having run.
    w->state &= ~etat::CodeAExecuter;
    win::ShowWindow(w->handle, win::SW_SHOWNOACTIVATE);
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
    // The head closes a circular list, so the place before it is the last one. head->previous has
    // to be used before it is overwritten; in an empty ring it is the head itself, and the same
    // lines then make f both first and last.
    CHAMPOBJET* head = w->fields;
    f->next = head;
    f->previous = head->previous;
    head->previous->next = f;
    head->previous = f;
    // These links start out pointing at the field itself and are set before FEN_bAjouteNomChamp
    // gets it.
    f->same_next = f->same_previous = f;
    EXPECT_TRUE(FEN_bAjouteNomChamp(f));
    return f;
}

int WindowKit::received(win::HWND hwnd, win::UINT msg) const {
    int n = 0;
    for (const Received& r : log) n += r.hwnd == hwnd && r.msg == msg;
    return n;
}

int client_pixels(win::HWND hwnd, const win::RECT& r, win::COLORREF colour) {
    // A COLORREF is 0x00BBGGRR while the screen pixel is compared as 0xRRGGBB, so red and blue
    // change places: 0x0000FF becomes 0xFF0000.
    const std::uint32_t rgb = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            win::POINT p{x, y};
            win::ClientToScreen(hwnd, &p);
            n += win::backend::screen_pixel(p.x, p.y) == rgb;
        }
    return n;
}

win::RECT placed(win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    // Only the corner is converted and the size is kept: a window from 110,70 to 160,90 whose
    // parent's client area begins at 100,50 gives 10,20,60,40.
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

std::string field_events() {
    EVENEMENT list[32];
    const int n = EVT_nListeEvenements(list, 32);
    std::string out;
    // The second limit keeps the loop inside the list should the count exceed 32. The object of
    // each pending event is taken to be a field, so call this only when no other kind of event is
    // waiting.
    for (int i = 0; i < n && i < 32; ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(list[i].code) + ":" + static_cast<CHAMPOBJET*>(list[i].object)->name;
    }
    EVT_vVideFile();
    return out;
}

void* WindowKit::code(const std::string& listing) {
    std::vector<AssembledProcedure> procs;
    AsmError e;
    EXPECT_TRUE(assemble(listing, procs, e)) << "line " << e.line << ": " << e.message;
    EXPECT_EQ(procs.size(), 1u);
    // The caller gets a pointer into this block, so it has to outlive the call; adding to a deque
    // leaves earlier blocks in place. If assembly gives no procedure, an empty block is added, so
    // back() is still valid.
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

void DriveKit::SetUp() {
    WindowKit::SetUp();
    // Process id and test name keep tests that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() /
          ("qx-drive-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(win::map_drive('T', dir.string()));
    // Started only if its entry is not found, so a library still loaded from an earlier test is
    // used again.
    if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
        ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
    }
}

void DriveKit::TearDown() {
    // Windows are closed first, while the instance and the mapped drive still exist; the directory
    // is removed last, once the drive no longer points to it.
    FEN_vFermeToutes(table());
    WindowKit::TearDown();
    win::unmap_drive('T');
    std::filesystem::remove_all(dir);
}

void write_bmp(const std::string& path, int width, int height) {
    // Rows of a bitmap are padded to a multiple of 4 bytes: width 5 gives 15 bytes of pixels and a
    // row of 16.
    const int row = (width * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header, which are written over
    // the 0x7F fill below.
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(row * height), 0x7F);
    auto u16 = [&](std::size_t at, std::uint16_t v) { bytes::put_u16(b.data(), at, v); };
    auto u32 = [&](std::size_t at, std::uint32_t v) { bytes::put_u32(b.data(), at, v); };
    u16(0, 0x4D42), u32(2, static_cast<std::uint32_t>(b.size())), u32(6, 0), u32(10, 54);
    u32(14, 40), u32(18, static_cast<std::uint32_t>(width)), u32(22, static_cast<std::uint32_t>(height));
    u16(26, 1), u16(28, 24), u32(30, 0), u32(34, static_cast<std::uint32_t>(row * height));
    u32(38, 0), u32(42, 0), u32(46, 0), u32(50, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

FENCONTEXTE* open_described(const std::string& dir, const std::string& name, const std::string& toml,
                            APPELDIFFERE* step, std::uint16_t options) {
    const std::string source = dir + "/" + name + ".toml";
    std::ofstream(source) << toml;
    std::string out, err;
    if (qxpack::build({{source}, dir, ""}, &out, &err) != 0) {
        ADD_FAILURE() << err;
        return nullptr;
    }
    std::uint8_t q[demande::Taille] = {};
    std::snprintf(reinterpret_cast<char*>(q + demande::Nom), demande::NomArbre, "T:\\%s.QXW", name.c_str());
    options |= option_ouverture::SansParent;
    // Without a step the initialisation is switched off, and r below only stands in as the
    // argument FEN_nOuvre takes.
    if (!step) options |= option_ouverture::SansInit;
    bytes::put_u16(q, demande::Options, options);
    APPELDIFFERE r{};
    FEN_nOuvre(nullptr, q, nullptr, step ? step : &r, 0);
    return win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(q, demande::Fenetre));
}

void run_step(FENCONTEXTE* window, APPELDIFFERE step) {
    // step is a copy, so the caller's own keeps its kind.
    step.kind = appel::Etape;
    ASSERT_TRUE(FEN_bEmpileAppel(window, &step));
    FEN_nDerouleAppels(window, win::TRUE);
}

bool load_trace_library(TraceLibrary* out, int* error) {
    *error = 0;
    if (!QRINTERF_bChargeLibrairie("QxTrace.dll", error)) return false;
    const win::HMODULE lib = QRINTERF_pGetLibrairie(13)->module;
    out->log = reinterpret_cast<const char* (*)()>(win::GetProcAddress(lib, "qxtrace_log"));
    out->clear = reinterpret_cast<void (*)()>(win::GetProcAddress(lib, "qxtrace_clear"));
    if (!out->log || !out->clear) return false;
    // Emptied last, so that nothing recorded before or during the load is left for the test to
    // read.
    out->clear();
    return true;
}

} // namespace qx::test
