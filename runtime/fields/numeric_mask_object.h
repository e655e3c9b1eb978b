// The display mask of euro fields: lays a plain number text (such as
// -1234.5) into a mask such as "999.999,99 $" place by place, without
// rounding, turns a shown amount back into a plain number and tells whether
// a number fits the mask. Its separators are the [intl] ones, read when it
// is made.
//
// Mask characters: "9" a digit place (a spare leading place shows nothing),
// "0" a digit place (a spare leading place shows "0"), both showing "0"
// after the number's last digit; "+" the sign place ("-" for a negative
// number); "$" the currency text; the decimal separator; the thousands
// separator (and "." when the decimal separator is not "."), shown only
// after a digit and as a space when no "9" follows; any other character as
// itself.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <string>

namespace qx {

class CMasqueNumerique {
public:
    static constexpr std::size_t kLongueurMasque = 32;

    CMasqueNumerique() { InitSeparateurs(); }

    // No mask, the currency text "$", the separators of [intl].
    void InitSeparateurs();
    // Copies at most 32 characters as the mask; null removes it.
    void SetMasque(const char* text);
    // The text shown for "$".
    void SetTableCaracteres(const char* text);
    win::BOOL bAccepte(char) const { return win::TRUE; }
    // The digit places after the decimal separator; 0 without one or
    // without a mask.
    int nNbDecimales() const;
    // The shown text of a plain number into `out` (`size` bytes); `bare`
    // writes only the digits, the sign and the decimal separator. FALSE
    // when the number has more integer digits than the mask has places, or
    // when `out` is too small. Without a mask the number is copied.
    win::BOOL bFormate(const char* number, char* out, std::size_t size, win::BOOL bare) const;
    // The plain number of a shown text: digits and "-" kept, the decimal
    // separator made ".", anything else dropped. FALSE when `out` is too
    // small.
    win::BOOL bVersNombre(const char* shown, char* out, std::size_t size) const;
    // TRUE when the number fits the mask's integer and decimal places.
    win::BOOL bRespecteMasque(const char* number) const;

    // The mask text (null without a mask) and the separators.
    const char* pszMasque() const { return mask_; }
    char cDecimal() const { return decimal_; }
    char cMilliers() const { return thousands_; }

private:
    // The digit places before the decimal separator.
    int nNbEntiers() const;

    char text_[kLongueurMasque + 1] = {};
    const char* mask_ = nullptr;
    char decimal_ = ',';
    char thousands_ = '.';
    std::string currency_ = "$";
};

// Copies at most size - 1 characters and a terminator; TRUE when all of
// the text fitted.
win::BOOL MASQUE_bCopieBornee(const char* text, char* buffer, std::size_t size);
// Writes the character at *position and moves on; when the position
// reaches the size, the last byte becomes the terminator and FALSE is
// answered.
win::BOOL MASQUE_bAjouteCaractere(char* buffer, char c, std::size_t* position, std::size_t size);
// The digits of the text before the first `c`, or before its end.
int MASQUE_nNbChiffresAvant(const char* text, char c);

} // namespace qx
