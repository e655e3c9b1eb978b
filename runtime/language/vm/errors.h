// Language errors: the error object of an execution context (CErreurInfo),
// raising, recording, reporting and showing an error, and composing its texts.
//
// Raising with a context that has a recovery point does not return: the error
// unwinds to a handler of the running code or ends the run (see vm.h).
#pragma once

#include "win/types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx {

class VMCONTEXTE;
struct CodeBlock;

// Message ids of the language errors (French id N, English N + 10000).
namespace msg {
constexpr std::uint32_t ErreurLigne = 2577;       // "Erreur à la ligne n° %u de la procédure '%s':"
constexpr std::uint32_t ErreurProcedure = 2578;   // "Erreur dans la procédure '%s':"
constexpr std::uint32_t Pendant = 2579;
constexpr std::uint32_t TitreErreur = 2581;
constexpr std::uint32_t TropDePublics = 2594;
constexpr std::uint32_t AppelFonctionStandard = 2601;
constexpr std::uint32_t PasAssezDeMemoire = 2604;
constexpr std::uint32_t UneAddition = 2616;
constexpr std::uint32_t UneCondition = 2625;
constexpr std::uint32_t ProcedureInconnue = 2701;
constexpr std::uint32_t TropDImbrications = 2703;
constexpr std::uint32_t IndiceManquant = 2707;
constexpr std::uint32_t IdentificateurInconnu = 2710;
constexpr std::uint32_t TypeIncorrect = 2713;
constexpr std::uint32_t TropDeParametres = 2714;
constexpr std::uint32_t PasAssezDeParametres = 2715;
constexpr std::uint32_t PasDeResultat = 2717;
constexpr std::uint32_t AbandonUtilisateur = 2778;
constexpr std::uint32_t CodeInvalide = 2790;     // a compiled block refused at load
constexpr std::uint32_t NonDisponible = 2791;    // an operation this engine does not have yet
constexpr std::uint32_t LigneTirets = 4009;
constexpr std::uint32_t ClasseNonDefinie = 4207;
constexpr std::uint32_t MethodeInconnue = 4208;
constexpr std::uint32_t HorsMethode = 4216;
constexpr std::uint32_t MembreSurNonObjet = 4219;
constexpr std::uint32_t MethodeSurNonObjet = 4220;
constexpr std::uint32_t LibererAttendObjet = 4226;
constexpr std::uint32_t PasDeConstructeur = 4230;
constexpr std::uint32_t CycleClasses = 4231;
constexpr std::uint32_t ObjetsNonLiberes = 4232;
constexpr std::uint32_t DonneesAlterees = 4553;
constexpr std::uint32_t ObjetNonInitialise = 6721;
constexpr std::uint32_t DimensionAttendTableau = 6725;
constexpr std::uint32_t TropDIndices = 2704;
constexpr std::uint32_t PasAssezDIndices = 2705;
constexpr std::uint32_t ErreurSyntaxe = 2603;
constexpr std::uint32_t NomLangage = 2580;
constexpr std::uint32_t VoirSource = 4010;
constexpr std::uint32_t TailleVariable = 4228;
constexpr std::uint32_t ChaineTropLongue = 4486;
constexpr std::uint32_t NonRecompile = 4524;
constexpr std::uint32_t ObjetDynamiqueNonAlloue = 4527;
constexpr std::uint32_t ObjetLibere = 4528;
constexpr std::uint32_t FonctionnaliteInterdite = 4554;
constexpr std::uint32_t GlobaleDepuisExterieur = 4555;
constexpr std::uint32_t TropDeChiffres = 2582;
constexpr std::uint32_t UneTransformation = 2583;
constexpr std::uint32_t UneExtraction = 2599;
constexpr std::uint32_t UneAffectation = 2612;
constexpr std::uint32_t ExtractionCaractere = 2614;
constexpr std::uint32_t UneOperationMoins = 2615;
constexpr std::uint32_t UneMultiplication = 2617;
constexpr std::uint32_t UneDivision = 2618;
constexpr std::uint32_t UneComparaison = 2619;
constexpr std::uint32_t UnEtLogique = 2620;
constexpr std::uint32_t UnOuLogique = 2621;
constexpr std::uint32_t UneNegationLogique = 2622;
constexpr std::uint32_t ErreurInterne = 2627;
constexpr std::uint32_t DivisionParZero = 2706;
constexpr std::uint32_t MauvaisIndice = 2708;
constexpr std::uint32_t IndiceHorsBornes = 2709;
constexpr std::uint32_t MelangeTypes = 2719;
constexpr std::uint32_t NombreTropGrand = 2722;
constexpr std::uint32_t RecuperationAdresse = 3870;
constexpr std::uint32_t OperateurPropriete = 4193;
constexpr std::uint32_t AffectationObjet = 4218;
constexpr std::uint32_t Depassement = 4221;
constexpr std::uint32_t TailleComposee = 4238;
constexpr std::uint32_t CompareSouple = 4240;
constexpr std::uint32_t ChaineAttendue = 4510;
constexpr std::uint32_t ErreurMemo = 4525;
constexpr std::uint32_t VariableBoucle = 4526;
constexpr std::uint32_t TableauNonAlloue = 4529;
constexpr std::uint32_t AutomationAttendu = 4559;
constexpr std::uint32_t ErreurAutomation = 4547;
constexpr std::uint32_t AutomationSansValeur = 4550;
constexpr std::uint32_t ObjetAutomationAttendu = 4551;
} // namespace msg
constexpr std::uint32_t kMsgNonDisponible = msg::NonDisponible;

namespace errflag {
constexpr std::uint32_t Reported = 0x1, LocationGiven = 0x2, OwnText = 0x4, DebugCopy = 0x8;
}

class CErreurInfo {
public:
    std::uint32_t flags = 0;
    std::uint32_t message_id = 0;
    std::string own_text;               // empty: none
    const CodeBlock* code_block = nullptr;
    std::string procedure;
    std::uint32_t line = 0;
    std::string during;
    std::string detail;

    void Reinitialise();
    void Copie(const CErreurInfo& other) { *this = other; }
    // The message: the text of the id (or the own text) with the detail.
    const std::string& pszMessage();
    // The full text: the procedure and line header, the message, the "pendant" text.
    const std::string& pszTexteComplet();
    // Replaces the composed texts (a user abort stores its own full text).
    void set_full_text(std::string text) { full_cache_ = std::move(text); }
    void forget_texts() {
        message_cache_.reset();
        full_cache_.reset();
    }

private:
    std::optional<std::string> message_cache_;
    std::optional<std::string> full_cache_;
};

// Raising.
void ERR_vDeclenche(VMCONTEXTE* ctx, std::uint32_t id, std::uint32_t detail_id, std::uint32_t during_id);
int ERR_nSignale(VMCONTEXTE* ctx, std::uint32_t id, const char* detail, const char* during);
int ERR_nSignaleTexte(VMCONTEXTE* ctx, std::uint32_t id, const char* own_text, const char* during,
                      const char* detail);
void ERR_vRemplit(VMCONTEXTE* ctx, bool has_own_text, std::uint32_t id, const char* detail,
                  const char* during, const char* own_text);
int ERR_nRapporte(VMCONTEXTE* ctx);
void ERR_vCompleteInfo(VMCONTEXTE* ctx, const CodeBlock* block, std::uint32_t line);
int ERR_nAbandonUtilisateur(VMCONTEXTE* ctx);
// Raises an error of a built-in function: the message with the detail, and
// the function's name for messages (of the function code, library x 256 +
// number) as the "during" text. Does not return.
[[noreturn]] void ERR_SignaleParametre(VMCONTEXTE* ctx, const char* detail, std::uint32_t id,
                                       std::uint16_t function_code);

// Reading.
CErreurInfo* ERR_pGetInfo(VMCONTEXTE* ctx);
const char* ERR_pszGetMessage(VMCONTEXTE* ctx);
int ERR_nGetLigne(VMCONTEXTE* ctx);
CErreurInfo* ERR_pCopieInfo(const CErreurInfo* info);
void ERR_vDetruitInfo(CErreurInfo* info);
const char* ERR_pszTexteCompletInfo(CErreurInfo* info);
const char* ERR_pszMessageInfo(CErreurInfo* info);

// The error-location record that the external command interface reads after a
// run that ended in error.
struct ErrorLocation {
    std::string text;      // full text of the error, at most 400 characters
    std::int16_t line = 0; // as ERR_nGetLigne gives it
    std::string procedure; // the running procedure, at most 29 characters ("<NULL>" when none)
    std::string element;   // the window or file that holds the code, at most 260 characters
};
void ERR_vNoteEmplacement(VMCONTEXTE* ctx, const char* full_text);
void ERR_vRazEmplacement();
const ErrorLocation& ERR_rEmplacement();

// Showing an error that no handler takes.
void ERR_vAfficheErreur(VMCONTEXTE* ctx);

// The text of a message id in the edition's language ("(msg %04d)" when
// none), as a language error shows it: without the type digit that texts of
// the message file start with.
std::string ERR_sTexteMessage(std::uint32_t id);
// In test mode, shows a count of things left at shut-down (message `id`,
// whose own format takes a text then an unsigned long, or the count alone
// when `name` is null) in a box with OK captioned with the language's name.
void ERR_vSignaleNonLiberes(std::uint32_t id, const char* name, unsigned long count);

} // namespace qx
