// The project: its description (".QXP") opened and closed through the
// window-description library, its root window object, its start (the code
// "<PROGRAMME>.INP", the first window, then "<PROGRAMME>.FEP") and its end,
// run as resumable steps on the root.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CMDCONTEXTE;
struct FENCONTEXTE;

// Byte layout of the project record, as the description library hands it out.
namespace projet {
constexpr std::size_t Chemin = 4, Repertoire = 526, PremiereFenetre = 1048, Analyse = 1309,
                      FichierAnalyse = 1570, CheminComplet = 1911, VersionCode = 2175, Reference1 = 2199,
                      Reference2 = 2205, Reference3 = 2213, Langue = 2223, ArretPremiereLigne = 2481,
                      AnalyseSansNom = 4624, ModeBase = 4626, Option1 = 4628, Option2 = 4630;
constexpr std::size_t TailleTexte = 261, TailleRepertoire = 260;
// The code version the interpreter runs: its variable-record size.
constexpr std::uint16_t Version = 49;
} // namespace projet

// What the project opener hands back.
struct INFOPROJET {
    char analysis[261];
    std::uint16_t database_mode;
    std::uint16_t option_1, option_2;
};

// Answers of the project opener.
namespace ouvre_projet {
constexpr int Ouvert = 0, Absent = 1, Invalide = 2, DejaOuvert = 3, MauvaiseVersion = 4;
}

// Trims the blanks of `name` in place; `out` (261 bytes) := the name, with
// ".QXP" appended unless it has a reserved extension.
win::BOOL EXE_bNomFichierProjet(char* name, char* out);
// Opens the project description (see ouvre_projet); an empty name closes the
// open one and answers 0. With `report` 0 failures are fatal messages
// instead. The current directory is the same afterwards.
int EXE_bOuvreProjet(const char* name, win::BOOL report, INFOPROJET* info);
void EXE_vFermeDescriptionProjet();
// Loads the classes of the project's components (its object names holding ".QXC").
win::BOOL EXE_bOuvreBibliothequesProjet();
// The first-window name of the project (at most n bytes, terminated); FALSE
// without a project or a name.
win::BOOL EXE_bGetNomProgramme(char* buffer, int n);
// The loaded project record; null when no project description is open.
std::uint8_t* EXE_pGetProjet();
win::BOOL EXE_bProjetOuvert();

// Instance start-up: the project flags and counters cleared.
void FEN_vRazProjet();

} // namespace qx
