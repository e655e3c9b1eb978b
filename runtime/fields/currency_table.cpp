/*
 * Keeps one in-memory table of currency rates and names, fills it from a scrambled resource or
 * envelope, writes it back to a file, and converts amounts with its rates. Loading checks the
 * envelope, unscrambles it and swaps the decoded arrays into the shared state; lookups first turn
 * a requested index into a real position. Conversions take rates, not indexes, and go through the
 * euro, so a caller looks the rate up first. The amount class wraps those conversions and carries
 * failure along as an invalid value. Code that changes the arrays must refresh the exported
 * table's pointers afterwards.
 */
#include "fields/currency_table.h"

#include "foundation/instance.h"
#include "foundation/numbered_files.h"
#include "layer/bytes.h"
#include "win/lstr.h"
#include "win/resource.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#ifndef QX_CLE_MONNAIES
// The key must be the one the embedded resource was scrambled with: it decides both the XOR and
// whether a check byte is expected after the block.
#define QX_CLE_MONNAIES ""
#endif

namespace qx {

namespace {

constexpr char kMagie[10] = {'m', 'z', '-', 'T', 'F', 'v', '1', '.', '0', '\0'};
// The header is 10 magic bytes plus a 4-byte length; a row is a 4-byte rate plus an 8-byte name.
constexpr std::size_t kEntete = 14, kLigne = 12;
constexpr const char* kRessource = "FOOBAT";
constexpr const char* kTypeRessource = "BIN";

// The table and the arrays it points into.
struct Monnaies {
    // Both default indexes start at 0, and neither emptying nor loading the table touches them.
    TABLEMONNAIES table{};
    std::vector<std::int32_t> rates;
    std::vector<std::array<char, kLongueurNomMonnaie>> names;
    // Call after every change to the vectors: growth can move their storage and would leave the
    // exported pointers dangling. Empty arrays are exported as null.
    void point() {
        table.count = static_cast<std::uint16_t>(rates.size());
        table.rates = rates.empty() ? nullptr : rates.data();
        table.names = names.empty() ? nullptr : reinterpret_cast<char (*)[kLongueurNomMonnaie]>(names.data());
    }
} st;

// A null key counts as an empty one. Scrambling, loading and saving share this test, so they agree
// on whether a check byte exists.
std::size_t key_length(const char* key) {
    return key ? std::strlen(key) : 0;
}

// The index 0xFFFF stands for, or the index itself; -1 for no currency.
int resolved(std::uint16_t index, win::BOOL flag) {
    // The default is replaced before the range check, so a default index beyond the table also
    // answers -1.
    if (st.rates.empty() || index == kAucuneMonnaie) return -1;
    if (index == kMonnaieDefaut) index = flag ? st.table.default_flag_true : st.table.default_flag_false;
    return index < st.rates.size() ? index : -1;
}

// The rate as a currency number: units per euro.
MONETAIRE10 factor(std::int32_t rate) {
    // The stored rate is an integer in millionths: 2500000 divided by 1000000 gives 2.5 units per
    // euro.
    MONETAIRE10 r{}, one{};
    VAL_pMonetaireDepuisEntier(&r, rate);
    VAL_pMonetaireDepuisEntier(&one, kTauxEuro);
    return VAL_pMonetaireDivise(&r, one) ? r : monetaire_invalid();
}

// The amount divided by the rate's factor (to euros) or multiplied by it
// (from euros); the euro's own rate copies it.
win::BOOL by_rate(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t rate, bool to_euro) {
    if (rate == kTauxEuro) {
        *destination = source;
        return win::TRUE;
    }
    // Works on a copy, so a failed operation leaves the destination as it was. With a factor of
    // 2.5, 10 units become 4 euros, and 4 euros become 10 units.
    MONETAIRE10 r = source;
    const MONETAIRE10 f = factor(rate);
    if (!(to_euro ? VAL_pMonetaireDivise(&r, f) : VAL_pMonetaireMultiplie(&r, f))) return win::FALSE;
    *destination = r;
    return win::TRUE;
}

} // namespace

// With a key, the output needs length + 1 bytes and must not be the input buffer, since the sum
// reads each plain byte after its output is written. Plain bytes 1, 2 with key "AB" (0x41, 0x42)
// give 0x40, 0x40 and check byte 3.
void EURO_vBrouille(const std::uint8_t* plain, std::uint8_t* out, const char* key, std::uint32_t length) {
    const std::size_t n = key_length(key);
    if (!n) {
        if (length) std::memmove(out, plain, length);
        return;
    }
    std::uint32_t sum = 0;
    std::size_t k = 0;
    std::uint32_t i = 0;
    for (; i < length; ++i) {
        out[i] = static_cast<std::uint8_t>(plain[i] ^ static_cast<std::uint8_t>(key[k]));
        k = (k + 1) % n;
        sum += plain[i];
    }
    out[i] = static_cast<std::uint8_t>(sum & 0xFF);
}

// With a key, it reads one byte past the block, so the caller must have checked that it is there.
// The sum is taken over the unscrambled bytes, and the output is already filled when the answer is
// FALSE. Without a key nothing is verified.
win::BOOL EURO_bDebrouille(const std::uint8_t* scrambled, std::uint8_t* out, const char* key,
                           std::uint32_t length) {
    const std::size_t n = key_length(key);
    if (!n) {
        if (length) std::memmove(out, scrambled, length);
        return win::TRUE;
    }
    std::uint32_t sum = 0;
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        out[i] = static_cast<std::uint8_t>(scrambled[i] ^ static_cast<std::uint8_t>(key[k]));
        k = (k + 1) % n;
        sum += out[i];
    }
    return scrambled[length] == static_cast<std::uint8_t>(sum & 0xFF) ? win::TRUE : win::FALSE;
}

void EURO_vVideTable() {
    st.rates.clear();
    st.names.clear();
    st.point();
}

// The old table is dropped first, so every failure leaves it empty. Rows are decoded into local
// vectors and installed only once all have been read, so a block cut short never leaves part of a
// table.
int EURO_nChargeEnveloppe(const std::uint8_t* envelope, std::size_t size, const char* key) {
    EURO_vVideTable();
    if (!envelope || size < 11) return static_cast<int>(size);
    if (std::memcmp(envelope, kMagie, sizeof kMagie) != 0) return -2;
    if (size < kEntete) return -4;
    // The length is read as the 16-bit position runs; the block and its
    // check byte must lie inside the envelope.
    const std::uint32_t length = bytes::get_u32(envelope, 10) & 0xFFFF;
    // Two currencies make a block of 2 + 2 * 12 = 26 bytes; with a key the envelope must hold at
    // least 14 + 26 + 1 = 41.
    const std::size_t check = key_length(key) ? 1 : 0;
    if (kEntete + length + check > size) return -4;
    // The spare byte keeps the buffer non-empty even for a zero length.
    std::vector<std::uint8_t> plain(length + 1);
    if (!EURO_bDebrouille(envelope + kEntete, plain.data(), key, length)) return -3;
    if (length < 2) return -4;
    const std::uint16_t count = bytes::get_u16(plain.data(), 0);
    std::vector<std::int32_t> rates;
    std::vector<std::array<char, kLongueurNomMonnaie>> names;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Row 1 starts at byte 14 and ends before byte 26. Bytes after the last counted row are
        // ignored.
        const std::size_t at = 2 + kLigne * i;
        if (at + kLigne > length) return -4;
        rates.push_back(bytes::get_i32(plain.data(), at));
        std::array<char, kLongueurNomMonnaie> name{};
        std::memcpy(name.data(), plain.data() + at + 4, kLongueurNomMonnaie);
        // Both words take five bytes, so whatever follows stays in place: "libre1" becomes "free
        // 1".
        if (!EXE_bFrancais() && std::memcmp(name.data(), "libre", 5) == 0) std::memcpy(name.data(), "free ", 5);
        names.push_back(name);
    }
    st.rates = std::move(rates);
    st.names = std::move(names);
    st.point();
    return 0;
}

// A missing resource answers 0 just as a successful load does; the currency count tells them
// apart.
int EURO_nChargeTable(const char* key) {
    const win::HMODULE module = EXE_hGetInstance();
    const win::HRSRC found = win::FindResourceA(module, kRessource, kTypeRessource);
    const win::HGLOBAL loaded = found ? win::LoadResource(module, found) : 0;
    const auto* data = loaded ? static_cast<const std::uint8_t*>(win::LockResource(loaded)) : nullptr;
    const std::size_t size = found ? win::SizeofResource(module, found) : 0;
    // A missing resource leaves the table empty.
    const int result = data ? EURO_nChargeEnveloppe(data, size, key) : (EURO_vVideTable(), 0);
    // The rows have been copied into the vectors by now, so nothing still points into the
    // resource.
    if (loaded) win::FreeResource(loaded);
    return result;
}

void EURO_vInitTable() {
    // The result can be dropped because a failed load leaves an empty table, which lookups answer
    // as no such currency.
    EURO_nChargeTable(QX_CLE_MONNAIES);
}

int EURO_nSauveTable(const char* file, const char* key) {
    const std::uint32_t length = static_cast<std::uint32_t>(2 + kLigne * st.rates.size());
    // One byte more than the block leaves room for the check byte, which is written to the file
    // only when there is a key.
    std::vector<std::uint8_t> plain(length), scrambled(length + 1);
    bytes::put_u16(plain.data(), 0, static_cast<std::uint16_t>(st.rates.size()));
    for (std::size_t i = 0; i < st.rates.size(); ++i) {
        bytes::put_i32(plain.data(), 2 + kLigne * i, st.rates[i]);
        std::memcpy(plain.data() + 2 + kLigne * i + 4, st.names[i].data(), kLongueurNomMonnaie);
    }
    EURO_vBrouille(plain.data(), scrambled.data(), key, length);
    std::uint8_t head[kEntete];
    std::memcpy(head, kMagie, sizeof kMagie);
    bytes::put_u32(head, 10, length);
    std::uint16_t number = 0;
    if (!FIC_nOuvre(file, FIC_ECRITURE, &number)) return static_cast<int>(FIC_dwGetDerniereErreur());
    const std::uint32_t stored = length + (key_length(key) ? 1 : 0);
    const bool written = FIC_bEcrit(number, head, kEntete) && FIC_bEcrit(number, scrambled.data(), stored);
    // The file is closed even when a write failed, and a failed close also counts as a failed
    // save.
    const bool closed = FIC_bFerme(number) != 0;
    return written && closed ? 0 : static_cast<int>(FIC_dwGetDerniereErreur());
}

std::uint16_t EURO_nNbMonnaies() {
    return st.table.count;
}

// The default index passes even when the table is empty, although looking up its rate then gives
// kTauxAbsent.
win::BOOL EURO_bMonnaieValide(std::uint16_t index) {
    return index == kMonnaieDefaut || index < st.table.count ? win::TRUE : win::FALSE;
}

std::int32_t EURO_lGetTaux(std::uint16_t index, win::BOOL flag) {
    const int i = resolved(index, flag);
    return i < 0 ? kTauxAbsent : st.rates[static_cast<std::size_t>(i)];
}

// The pointer goes into the table and is good only until the table next changes. A loaded name may
// fill all 8 bytes, leaving no terminating NUL.
const char* EURO_pszGetNom(std::uint16_t index, win::BOOL flag) {
    const int i = resolved(index, flag);
    return i < 0 ? nullptr : st.names[static_cast<std::size_t>(i)].data();
}

int EURO_nChercheNom(const char* name) {
    for (std::size_t i = 0; name && i < st.names.size(); ++i) {
        // The ninth byte guarantees a NUL for the comparison when a name fills all 8 bytes.
        char own[kLongueurNomMonnaie + 1] = {};
        std::memcpy(own, st.names[i].data(), kLongueurNomMonnaie);
        if (win::lstrcmpiA(own, name) == 0) return static_cast<int>(i);
    }
    return -2;
}

win::BOOL EURO_bEuroDeReference() {
    return st.rates.empty() || st.rates[0] == kTauxEuro ? win::TRUE : win::FALSE;
}

int EURO_nAjouteMonnaie(std::int32_t rate, const char* name) {
    // The limit applies to additions only; loading does not check it.
    if (st.rates.size() >= static_cast<std::size_t>(kMonnaiesMax)) return -1;
    std::array<char, kLongueurNomMonnaie> own{};
    // The array starts zeroed and the last byte is never written, so an added name is always
    // terminated: "Deutschmark" is kept as "Deutsch". A null name is stored empty.
    if (name) std::strncpy(own.data(), name, kLongueurNomMonnaie - 1);
    st.rates.push_back(rate);
    st.names.push_back(own);
    st.point();
    return static_cast<int>(st.rates.size() - 1);
}

win::BOOL EURO_bVersEuro(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t rate) {
    return by_rate(source, destination, rate, true);
}

win::BOOL EURO_bDepuisEuro(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t rate) {
    return by_rate(source, destination, rate, false);
}

win::BOOL EURO_bConvertit(const MONETAIRE10& source, MONETAIRE10* destination, std::int32_t from,
                          std::int32_t to) {
    // Equal rates copy the amount unchanged, avoiding a division and multiplication that could
    // lose digits.
    if (from == to) {
        *destination = source;
        return win::TRUE;
    }
    MONETAIRE10 euros = monetaire_invalid();
    const bool first = EURO_bVersEuro(source, &euros, from) != 0;
    // Runs even when the first step failed; with the euro as target it then copies the invalid
    // marker to the destination, which therefore counts only on TRUE.
    const bool second = EURO_bDepuisEuro(euros, destination, to) != 0;
    return first && second ? win::TRUE : win::FALSE;
}

// The ten bytes of the currency number are given as two 32-bit parts and a 16-bit one, lowest
// offset first.
CMonnaie::CMonnaie(std::uint32_t low, std::uint32_t high, std::uint16_t top) {
    bytes::put_u32(value_.bytes, 0, low);
    bytes::put_u32(value_.bytes, 4, high);
    bytes::put_u16(value_.bytes, 8, top);
}

win::BOOL CMonnaie::bVersTexte(char* text) const {
    if (bEstInvalide()) return win::FALSE;
    VAL_pszMonetaireVersTexte(text, value_);
    return win::TRUE;
}

// A text that cannot be read replaces the previous value with the invalid marker. Null is read as
// an empty text.
win::BOOL CMonnaie::bDeTexte(const char* text) {
    MONETAIRE10 v{};
    if (!VAL_pMonetaireDepuisTexte(&v, std::string_view(text ? text : ""))) {
        value_ = monetaire_invalid();
        return win::FALSE;
    }
    value_ = v;
    return win::TRUE;
}

CMonnaie CMonnaie::Convertit(std::int32_t from, std::int32_t to) const {
    MONETAIRE10 r = monetaire_invalid();
    if (bEstInvalide() || !EURO_bConvertit(value_, &r, from, to)) return CMonnaie(monetaire_invalid());
    return CMonnaie(r);
}

void CMonnaie::Arrondit(int decimals) {
    if (!bEstInvalide()) VAL_pMonetaireArrondi(&value_, static_cast<std::int16_t>(decimals));
}

// An invalid operand on either side makes the result invalid. A plain CMonnaieBase reports itself
// invalid, so subtracting one does too.
void CMonnaie::Soustrait(const CMonnaieBase& other) {
    if (bEstInvalide() || other.bEstInvalide() || !VAL_pMonetaireSoustrait(&value_, other.valeur()))
        value_ = monetaire_invalid();
}

// An invalid amount is not zero here, whereas the base class answers TRUE to both tests.
win::BOOL CMonnaie::bEstNul() const {
    return !bEstInvalide() && VAL_dMonetaireVersReel(value_) == 0.0 ? win::TRUE : win::FALSE;
}

win::BOOL CMonnaie::bEstInvalide() const {
    return monetaire_is_invalid(value_) ? win::TRUE : win::FALSE;
}

} // namespace qx

// The caller gets the live table, not a copy: the address stays the same, but its array pointers
// change when currencies are loaded or added, so they should be read afresh.
qx::TABLEMONNAIES* pGetTauxDeChangeInDLLEXE() {
    return qx::st.table.count ? &qx::st.table : nullptr;
}
