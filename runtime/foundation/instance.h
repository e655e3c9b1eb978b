// The instance: process attach and detach, the instance table, the instance
// context EXECONTEXTE, the ordered start-up of every part of the runtime and
// the three ways an instance ends.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

struct FENCONTEXTE;
struct TABLEFENETRES;
struct BIBCONTEXTE;

// The instance context (in memory only).
struct EXECONTEXTE {
    TABLEFENETRES* window_table;
    std::uint32_t first_library_context;
    std::uint8_t* work_buffer; // 65521 bytes, 65520 usable
    win::HMODULE runtime_module;
    std::uint32_t scroll_guard;
    std::uint16_t tree_capacity;
    std::uint16_t tree_counts[3];
    void* tree_nodes;
    FENCONTEXTE* current_window;
    std::uint32_t system_key;
    std::uint32_t look_3d;
    std::uint16_t start_word;
    std::uint32_t reply_mark;
};

// The command context of the external command interface (in memory only):
// the fields the foundation and the window engine touch.
struct CMDCONTEXTE {
    char* reply; // the context's own command text once cleared
    char command[256];
    std::uint16_t pending; // a command waits for its reply
    void* reply_object;
    std::uint32_t status_value;
    std::uint16_t status_kind;
    std::uint32_t french; // message-language flag: 1 French, 0 English
    std::uint16_t window_opened;
    std::uint16_t windows_opened;
    std::uint32_t call_option;
};

constexpr std::uint32_t kTailleBufferTravail = 65521;
constexpr int kLignesInstances = 200;
constexpr int kTailleLigneInstance = 12;
constexpr int kTailleBlocPartage = 100;

// Process attach and detach.
win::BOOL EXE_bInitProcessus();
void EXE_FinProcessus();

// The ordered start-up (1 started) and its start list.
win::BOOL EXE_bInitInstance(std::uint32_t value, win::HINSTANCE instance);
win::BOOL EXE_bInitSousSystemes(win::HINSTANCE instance, EXECONTEXTE* context,
                                std::uint32_t first_library_context);
// The end list; always TRUE.
win::BOOL EXE_bTermineSousSystemes(win::HINSTANCE instance, EXECONTEXTE* context, win::BOOL quit);
void EXE_vInitBibliMessages(const char* module_name, const char* module_directory,
                            BIBCONTEXTE** library_context, std::uint32_t first_library_context,
                            win::HMODULE module);
void EXE_vTermineBibliMessages(BIBCONTEXTE* library_context);

// One-time end: answers 1; runs the end once.
std::uint32_t EXE_FinInstance(std::uint32_t unused, int mode);
void EXE_TermineInstance(EXECONTEXTE* context, int mode, win::BOOL quit);
// Full termination before a fatal end of the process; runs once.
void EXE_Termine();
// Frees the rows of the instance table that carry the id; answers 0.
std::uint32_t EXE_bLibereLigneInstance(std::uint32_t id);

// Edition: English when the marker's last two characters are "US", or when
// QX_ENGLISH is set to anything but "" or "0".
win::BOOL EXE_bEditionAnglaise();
win::BOOL EXE_bEditionDeMarqueur(const char* marker);

void EXE_RazContexteCommande();
CMDCONTEXTE* EXE_pGetContexteCommande();

// Instance-wide state.
EXECONTEXTE* EXE_pGetContexte();
void EXE_vSetInstance(win::HINSTANCE instance);
win::HINSTANCE EXE_hGetInstance();
void EXE_SetContexte3(win::HMODULE module);
void EXE_SetArretEnCours(win::BOOL on);
win::BOOL EXE_bArretEnCours();
win::BOOL EXE_bSetFrancais(win::BOOL french);
win::BOOL EXE_bFrancais();
win::BOOL OLEX_bModuleCharge();
BIBCONTEXTE* EXE_pGetBibContexte();
// The shared text block of process attach (100 bytes) and the instance table.
char* EXE_pszBlocPartage();
std::uint8_t* EXE_pTableInstances();

// What the start and the end ran, for tests; and a member made to fail.
namespace instance_test {
const std::vector<std::string>& journal();
void clear_journal();
// The named member answers FALSE instead of running (empty: none).
void fail_member(const std::string& name);
// Replaces the edition marker compiled into the library.
void set_edition_marker(const std::string& marker);
// The journal, the failing member and the marker as a fresh process has them.
void reset();
} // namespace instance_test

} // namespace qx
