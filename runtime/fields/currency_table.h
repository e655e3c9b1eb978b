// The currencies the runtime converts amounts between: one process-wide
// table of names and rates against the euro (units of the currency worth
// one euro, times 1,000,000; the euro itself 1,000,000), loaded at instance
// start from the library's resource "FOOBAT" of type "BIN", and the
// conversions of currency numbers through the euro.
//
// The resource and the files EURO_nSauveTable writes hold the table in an
// envelope: the magic "mz-TFv1.0" and a NUL, a 32-bit length L, the L bytes
// of the plain block scrambled with a key (XOR, the key repeated), and a
// check byte (the low byte of the sum of the plain bytes). The plain block
// is the 16-bit count, then 12 bytes per currency: its rate and its name on
// 8 bytes, NUL-padded. The key is the build's setting QX_CLE_MONNAIES
// (empty by default: the block is then stored as it is, with no check
// byte).
#pragma once

#include "language/values/currency.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// Index 0xFFFF is the default currency (one of the two defaults, chosen by
// a flag), 0xFFFE no currency.
constexpr std::uint16_t kMonnaieDefaut = 0xFFFF, kAucuneMonnaie = 0xFFFE;
constexpr std::int32_t kTauxEuro = 1000000, kTauxAbsent = -2;
constexpr int kMonnaiesMax = 256;
constexpr std::size_t kLongueurNomMonnaie = 8;

// The table as the application's executable receives it.
struct TABLEMONNAIES {
    std::int32_t* rates;
    char (*names)[kLongueurNomMonnaie];
    std::uint16_t count;
    std::uint32_t reserved;
    std::uint16_t default_flag_true, default_flag_false;
};

// At instance start: the table loaded from the library's resource (empty
// when it is missing or damaged).
void EURO_vInitTable();
// Loads the resource into the table: 0 on success; -1 memory short, -2 a
// wrong magic, -3 a check byte that does not match, -4 a block too short
// for its count (or longer than the resource), a size below 11 for a
// resource too small. The table is empty after any failure.
int EURO_nChargeTable(const char* key);
// The same on an envelope in memory.
int EURO_nChargeEnveloppe(const std::uint8_t* envelope, std::size_t size, const char* key);
// Writes the table's envelope to a new file: 0, -1 when memory is short,
// else the file layer's last error.
int EURO_nSauveTable(const char* file, const char* key);
// Scrambles `length` bytes into `out` and appends the check byte (none
// with an empty key); unscrambles them, TRUE when the check byte after
// them matches.
void EURO_vBrouille(const std::uint8_t* plain, std::uint8_t* out, const char* key, std::uint32_t length);
win::BOOL EURO_bDebrouille(const std::uint8_t* scrambled, std::uint8_t* out, const char* key,
                           std::uint32_t length);

std::uint16_t EURO_nNbMonnaies();
// TRUE for 0xFFFF or an index below the count.
win::BOOL EURO_bMonnaieValide(std::uint16_t index);
// A currency's rate; kTauxAbsent for no such currency.
std::int32_t EURO_lGetTaux(std::uint16_t index, win::BOOL flag);
// A currency's 8-byte name; null for no such currency.
const char* EURO_pszGetNom(std::uint16_t index, win::BOOL flag);
// The first currency of that name (without case); -2 when none.
int EURO_nChercheNom(const char* name);
// TRUE when the table is empty or currency 0 is the euro.
win::BOOL EURO_bEuroDeReference();
// Appends a currency (its name cut to 7 characters); -1 when the table
// holds 256 already, else its index.
int EURO_nAjouteMonnaie(std::int32_t rate, const char* name);
// Empties the table.
void EURO_vVideTable();

// Amounts to and from euros, and between two currencies through the euro;
// TRUE on success. No rounding: callers round to what they show.
win::BOOL EURO_bVersEuro(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t rate);
win::BOOL EURO_bDepuisEuro(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t rate);
win::BOOL EURO_bConvertit(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t from,
                          std::int32_t to);

// An amount of money: a currency number with its text forms, its
// conversion through the euro, rounding, subtraction and validity tests.
// The base answers as an amount without a value.
class CMonnaieBase {
public:
    virtual ~CMonnaieBase() = default;
    virtual win::BOOL bVersTexte(char*) const { return win::FALSE; }
    virtual win::BOOL bDeTexte(const char*) { return win::FALSE; }
    virtual void Arrondit(int) {}
    virtual void Soustrait(const CMonnaieBase&) {}
    virtual win::BOOL bEstNul() const { return win::TRUE; }
    virtual win::BOOL bEstInvalide() const { return win::TRUE; }
    const MONETAIRE10& valeur() const { return value_; }

protected:
    MONETAIRE10 value_{};
};

class CMonnaie : public CMonnaieBase {
public:
    CMonnaie() = default;
    CMonnaie(std::uint32_t low, std::uint32_t high, std::uint16_t top);
    explicit CMonnaie(const MONETAIRE10& value) { value_ = value; }
    // The value written with six decimals into `text` (at least 32 bytes);
    // FALSE for an invalid amount.
    win::BOOL bVersTexte(char* text) const override;
    // The value read from a text; the invalid marker when it is no amount.
    win::BOOL bDeTexte(const char* text) override;
    // The amount converted from one rate to another; invalid when this one
    // is, or when the conversion fails.
    CMonnaie Convertit(std::int32_t from, std::int32_t to) const;
    // Rounded in place to 0 to 5 decimals (6 or more: unchanged).
    void Arrondit(int decimals) override;
    void Soustrait(const CMonnaieBase& other) override;
    win::BOOL bEstNul() const override;
    win::BOOL bEstInvalide() const override;
};

} // namespace qx

// The process-wide table when it holds a currency, else null.
extern "C" qx::TABLEMONNAIES* pGetTauxDeChangeInDLLEXE();
