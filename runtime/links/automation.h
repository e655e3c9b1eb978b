// Automation: the objects of outside servers that the language creates by
// name, reads and writes properties of and invokes methods on, and the
// conversions between the language's values and VARIANTs.
//
// An Automation object of the language is a driver: a 32-bit handle (it fits
// the 4-byte slot of a value) of a table that holds one reference on the
// server's IDispatch. Whether a handle is a live driver is answered by the
// table. The entries that fail keep a text saying why, which the error
// report of a failed call shows.
#pragma once

#include "win/oleauto.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

class VMCONTEXTE;
struct CELLULEVM;

// ---- Drivers and the calls by name --------------------------------------------

// A new object of the class of that ProgID; 0 when none is made.
std::uint32_t OLE_pCreeDriver(const char* prog_id);
// A driver for an object the caller holds a reference on (the driver takes
// another); 0 for a null object.
std::uint32_t OLE_pDriverDepuisDispatch(win::IDispatch* object);
// The object of a live driver (no reference added), nullptr otherwise.
win::IDispatch* OLE_pDispatch(std::uint32_t driver);
// Releases the driver's reference and forgets it; a handle that is no live
// driver is ignored.
void OLE_DestroyDriver(std::uint32_t driver);
// Reads or writes a property by name, invokes a method by name with its
// arguments in call order (a null result when none is wanted). Non-zero on
// success; the result belongs to the caller.
win::BOOL OLE_bPropertyGet(std::uint32_t driver, const char* name, win::VARIANT* result);
win::BOOL OLE_bPropertyPut(std::uint32_t driver, const char* name, win::VARIANT* value);
win::BOOL OLE_bInvoke(std::uint32_t driver, const char* name, win::VARIANT* arguments, std::size_t count,
                      win::VARIANT* result);
// Why the last entry failed ("" after a success).
const char* OLE_pszDerniereErreur();
// Drivers alive now.
std::size_t OLE_nNbDrivers();

// ---- The language's side --------------------------------------------------------

// An Automation client's call of a procedure of the application: its
// arguments in call order and the result handed back.
struct APPELAUTOMATION {
    win::VARIANT* arguments = nullptr;
    std::size_t count = 0;
    win::VARIANT result{};
};

// Pops the text on top of the value stack (4510 when it is no text) and
// answers a driver of the object of that ProgID; a failure is reported with
// the name.
std::uint32_t OLEX_nVariantsArguments(VMCONTEXTE* ctx);
// A value cell (not a reference) as a VARIANT: integers, reals, currency,
// texts and Automation objects (the VARIANT takes a reference); false for
// any other value.
bool OLEX_bValeurVersVariant(VMCONTEXTE* ctx, const CELLULEVM& value, win::VARIANT* out);
// A VARIANT as a value cell: a text becomes a temporary string, an object a
// temporary Automation object (a driver of its own); false for an empty
// VARIANT or a kind the language has no value for.
bool OLEX_bVariantVersValeur(VMCONTEXTE* ctx, const win::VARIANT& v, CELLULEVM* out);
// Writes a VARIANT back into the variable a reference cell designates.
void OLEX_vVariantVersTableau(VMCONTEXTE* ctx, const CELLULEVM& reference, const win::VARIANT& v);
// The arguments of a client's call pushed as cells of the context (the
// caller sets the argument count); false when one has no value in the
// language.
bool OLEX_bVariantVersEntier(VMCONTEXTE* ctx, const APPELAUTOMATION& call);
// The context's result cell as the result of the client's call (empty when
// the cell holds nothing or no VARIANT can hold it).
void OLEX_bVariantVersTexte(VMCONTEXTE* ctx, APPELAUTOMATION& call);
// Reports a failed Automation call, message `id` (4547 "Erreur Automation")
// with the member's name and the reason kept by the failing entry; releases
// the driver first when asked. Does not return in a run.
void OLEX_pVariantDepuisTexte(VMCONTEXTE* ctx, const char* member, std::uint32_t id, std::uint32_t driver,
                              bool release);

} // namespace qx
