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
    {2582, "Trop de chiffres"},
    {12582, "Too many digits"},
    {2583, "une transformation de type"},
    {12583, "a type conversion"},
    {2599, "une extraction de cha\356ne"},
    {12599, "a string extraction"},
    {2612, "une affectation"},
    {12612, "an assignment"},
    {2614, "l'extraction d'un caract\350re"},
    {12614, "the extraction of a character"},
    {2615, "une op\351ration '-'"},
    {12615, "a '-' operation"},
    {2617, "une multiplication"},
    {12617, "a multiplication"},
    {2618, "une division"},
    {12618, "a division"},
    {2619, "une comparaison"},
    {12619, "a comparison"},
    {2620, "un ET logique"},
    {12620, "a logical AND"},
    {2621, "un OU logique"},
    {12621, "a logical OR"},
    {2622, "une n\351gation logique (PAS)"},
    {12622, "a logical negation (NOT)"},
    {2627, "Erreur interne du Q-Langage"},
    {12627, "Q-Langage internal error"},
    {2706, "Division par z\351ro"},
    {12706, "Division by zero"},
    {2708, "Mauvaise utilisation d'indice"},
    {12708, "Wrong use of a subscript"},
    {2709, "Indice de tableau hors bornes"},
    {12709, "Array subscript out of bounds"},
    {2719, "M\351lange de types incompatibles"},
    {12719, "Mix of incompatible types"},
    {2722, "Nombre trop grand"},
    {12722, "Number too large"},
    {3870, "la r\351cup\351ration d'une adresse"},
    {13870, "taking an address"},
    {4193, "L'operateur .. ne peut \352tre utilis\351 que sur un champ ou une fen\352tre"},
    {14193, "The .. operator can only be used on a field or a window"},
    {4218, "Affectations sur objet impossibles"},
    {14218, "Objects cannot be assigned"},
    {4221, "D\351passement de capacit\351"},
    {14221, "Overflow"},
    {4238, "Mauvaise taille lors d'une affectation sur une variable compos\351e"},
    {14238, "Wrong size in an assignment to a composite variable"},
    {4240, "L'op\351rateur ~= attend 2 cha\356nes"},
    {14240, "The ~= operator expects 2 strings"},
    {4510, "On attendait une cha\356ne"},
    {14510, "A string was expected"},
    {4525, "Erreur pendant acc\350s \340 un m\351mo binaire"},
    {14525, "Error while accessing a binary memo"},
    {4526, "Type incorrect pour la variable d'indice d'une boucle POUR (utilisez de pr\351f\351rence un entier ou un r\351el)"},
    {14526, "Wrong type for the index variable of a FOR loop (preferably use an integer or a real)"},
    {4529, "Utilisation d'un tableau dynamique non allou\351 (ou d\351j\340 lib\351r\351)"},
    {14529, "Use of a dynamic array that is not allocated (or already freed)"},
    {4559, "On attendait un objet Automation dynamique \340 gauche du '='"},
    {14559, "A dynamic Automation object was expected left of the '='"},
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

} // namespace qx
