// What other subsystems need of the foundation before its own modules exist.
// Each entry answers as the foundation's absent or empty case would; an entry
// leaves this file when its module is built.

#include "foundation/memory.h"
#include "foundation/messages.h"
#include "win/arena.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace qx {

// ---- Message texts ---------------------------------------------------------
// Until the runtime's message resource file exists: the texts of the language
// errors, French at id N and English at id N + 10000 (Windows-1252).

namespace {

struct MessageText {
    std::uint32_t id;
    const char* text;
};

constexpr MessageText kTexts[] = {
    {2577, "Erreur \340 la ligne n\260 %u de la proc\351dure '%s':"},
    {12577, "Error at line %u of procedure '%s':"},
    {2578, "Erreur dans la proc\351dure '%s':"},
    {12578, "Error in procedure '%s':"},
    {2579, "pendant"},
    {12579, "during"},
    {2581, "Le Q-Langage a d\351tect\351 une erreur de l'application"},
    {12581, "Q-Langage has detected an application error"},
    {2594, "Impossible d'ajouter un identificateur public"},
    {12594, "Cannot add a public identifier"},
    {2601, "l'appel d'une fonction standard"},
    {12601, "the call of a standard function"},
    {2604, "Pas assez de m\351moire"},
    {12604, "Not enough memory"},
    {2616, "une addition"},
    {12616, "an addition"},
    {2625, "une condition"},
    {12625, "a condition"},
    {2701, "Appel d'une proc\351dure inconnue"},
    {12701, "Call of an unknown procedure"},
    {2703, "Trop de traitements imbriqu\351s"},
    {12703, "Too many nested processes"},
    {2707, "Il manque l'indice du tableau"},
    {12707, "The array subscript is missing"},
    {2710, "Identificateur inconnu"},
    {12710, "Unknown identifier"},
    {2713, "Type incorrect"},
    {12713, "Wrong type"},
    {2714, "Trop de param\350tres envoy\351s"},
    {12714, "Too many parameters passed"},
    {2715, "Pas assez de param\350tres envoy\351s"},
    {12715, "Not enough parameters passed"},
    {2717, "La fonction n'a pas renvoy\351 de r\351sultat"},
    {12717, "The function returned no result"},
    {2778, "Abandon de l'ex\351cution demand\351 par l'utilisateur"},
    {12778, "Execution stopped at the user's request"},
    {2790, "Code compil\351 invalide"},
    {12790, "Invalid compiled code"},
    {2791, "Op\351ration non disponible dans ce moteur"},
    {12791, "Operation not available in this engine"},
    {4009, "--------------------------------------------------"},
    {14009, "--------------------------------------------------"},
    {4010, "Voulez-vous visualiser le source sous le d\351bogueur ?"},
    {14010, "Do you want to see the source in the debugger?"},
    {4207, "Classe non d\351finie"},
    {14207, "Undefined class"},
    {4228, "La taille de la variable d\351passe 64K"},
    {14228, "The size of the variable exceeds 64K"},
    {4486, "Cha\356ne trop longue"},
    {14486, "String too long"},
    {4524, "Un traitement de votre application n'a pas \351t\351 recompil\351 lors du changement de version de "
           "Quilex.\nChargez le fichier concern\351 (fen\352tre, \351tat...) sous l'\351diteur de Quilex pour que sa "
           "migration soit effectu\351e"},
    {14524, "A process of your application was not recompiled when the version of Quilex changed.\nLoad the file "
            "concerned (window, report...) in the Quilex editor so that it is migrated"},
    {4527, "Utilisation d'un objet dynamique non allou\351 (ou d\351j\340 lib\351r\351)"},
    {14527, "Use of a dynamic object not allocated (or already freed)"},
    {4528, "Appel d'une m\351thode d'un objet d\351j\340 lib\351r\351"},
    {14528, "Call of a method of an object already freed"},
    {4555, "D\351claration globale dans une proc\351dure appel\351e depuis l'ext\351rieur de la fen\352tre"},
    {14555, "Global declaration in a procedure called from outside the window"},
    {4554, "Utilisation d'une fonctionnalit\351 non autoris\351e dans ce traitement (PDI601)"},
    {14554, "Use of a feature not allowed in this process (PDI601)"},
    {6723, "La d\351finition de %s est incorrecte"},
    {16723, "The definition of %s is incorrect"},
};

struct StandaloneLoader {
    bool english = false;
};
StandaloneLoader loader;

const char* find_text(std::uint32_t id) {
    for (const auto& t : kTexts)
        if (t.id == id)
            return t.text;
    return nullptr;
}

} // namespace

void MSG_Init(win::HMODULE, win::BOOL english) { loader.english = english != 0; }

int MSG_nChargeMessage(std::uint32_t id, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    const char* text = loader.english ? find_text(id + 10000) : nullptr;
    if (!text)
        text = find_text(id);
    char missing[32];
    if (!text) {
        if (size < 12) {
            text = "(?)";
        } else {
            std::snprintf(missing, sizeof missing, "(msg %04u)", static_cast<unsigned>(id));
            text = missing;
        }
    }
    std::size_t n = std::strlen(text);
    if (n >= static_cast<std::size_t>(size))
        n = static_cast<std::size_t>(size) - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// ---- Memory reserve --------------------------------------------------------
// Until the foundation's reserve exists: every piece is its own arena block,
// and a mark remembers how many pieces were taken before it.

struct MEMRESERVE {
    std::vector<void*> pieces;
    std::vector<std::size_t> marks;
};

MEMRESERVE* MEM_pCreeReserve(MEMRESERVE*, std::uint32_t) { return new MEMRESERVE; }

void* MEM_pAlloueReserve(MEMRESERVE** reserve, std::uint32_t size) {
    if (!reserve || !*reserve || size >= 65520)
        return nullptr;
    void* p = win::arena::alloc(size ? size : 1);
    if (p)
        (*reserve)->pieces.push_back(p);
    return p;
}

MEMRESERVE* MEM_pPoseMarque(MEMRESERVE* reserve) {
    if (reserve)
        reserve->marks.push_back(reserve->pieces.size());
    return reserve;
}

MEMRESERVE* MEM_pLibereJusquMarque(MEMRESERVE* reserve) {
    if (!reserve)
        return nullptr;
    std::size_t keep = 0;
    if (!reserve->marks.empty()) {
        keep = reserve->marks.back();
        reserve->marks.pop_back();
    }
    while (reserve->pieces.size() > keep) {
        win::arena::free(reserve->pieces.back());
        reserve->pieces.pop_back();
    }
    return reserve;
}

void MEM_pLibereReserve(MEMRESERVE* reserve) {
    if (!reserve)
        return;
    for (void* p : reserve->pieces)
        win::arena::free(p);
    delete reserve;
}

// ---- Reports of the file and library layers ---------------------------------
// Until the message layer exists: nothing is shown, the id is recorded as the
// last message.

namespace {
std::uint32_t last_message_id = 0;
}

int MSG_bErreur(BIBCONTEXTE*, std::uint32_t id, ...) {
    last_message_id = id;
    return 0;
}

int MSG_nNoteErreur(std::uint32_t id) {
    last_message_id = id;
    return 0;
}

std::uint32_t MSG_nGetDernierId() { return last_message_id; }

} // namespace qx
