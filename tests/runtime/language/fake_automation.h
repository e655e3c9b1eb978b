// An in-process Automation server for the tests, registered by ProgID
// "QXTEST.COMPTEUR": properties VALEUR (a 32-bit integer), NOM (a text),
// MONTANT (currency) and ENFANT (a new object of the class); methods AJOUTE
// (adds its argument to VALEUR, answers the new value), DOUBLE (doubles the
// number its by-reference argument designates, answers nothing), VIDE
// (answers nothing) and ECHOUE (fails with the text "refus\xE9").
#pragma once

#include "win/oleauto.h"

#include <cstddef>

namespace qx::test {

constexpr const char* kProgIdCompteur = "QXTEST.COMPTEUR";

// Registers the class (again) and answers the number of its objects alive.
void register_fake_automation();
std::size_t fake_automation_objects();

} // namespace qx::test
