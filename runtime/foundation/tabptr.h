// CTabPtr: a growable array of pointer-sized items (pointers or handles).
#pragma once

#include "foundation/object.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

class CTabPtr : public CObjet {
public:
    using Item = std::uintptr_t;

    CTabPtr() = default;
    ~CTabPtr() override;

    // Sets the count to n (growing the storage when needed); a step other
    // than -1 replaces the growth step (0: automatic). TRUE.
    win::BOOL bSetTaille(int n, int step);
    // Stores item i, growing the array to i + 1 items when needed.
    win::BOOL bSetElement(int i, Item value);
    // Appends; answers the index, or -1.
    int nAjoute(Item value);
    // Inserts n copies of the value at i (zero items fill a gap past the end).
    win::BOOL bInsere(int i, Item value, int n);
    // Removes n items from i; items past the count are not touched.
    void Supprime(int i, int n);
    void Vide();

    // Item i, without bound check.
    Item pElementEn(int i) const { return items_[i]; }
    Item pGetElement(int i) const { return items_[i]; }
    int nGetNbElement() const { return count_; }
    // The first index holding the value, or -1.
    int nCherche(Item value) const;

    int nGetCapacite() const { return capacity_; }
    int nGetPas() const { return step_; }

private:
    std::int32_t step_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    Item* items_ = nullptr;
};

} // namespace qx
