// The growable pointer array.
#include "foundation/tabptr.h"

#include <cstring>

namespace qx {

CTabPtr::~CTabPtr() {
    delete[] items_;
}

win::BOOL CTabPtr::bSetTaille(int n, int step) {
    // The step is stored before any early return, so it also holds for later growth when this call
    // allocates nothing.
    if (step != -1) step_ = step;
    if (n < 0) n = 0;
    if (n == 0) {
        delete[] items_;
        items_ = nullptr;
        capacity_ = count_ = 0;
        return win::TRUE;
    }
    if (!items_) {
        items_ = new Item[static_cast<std::size_t>(n)]();
        capacity_ = count_ = n;
        return win::TRUE;
    }
    if (n > capacity_) {
        int grow = step_;
        // Automatic growth adds an eighth of the count, kept between 4 and 1024. With 100 items in
        // a full array, asking for 101 gives a capacity of 112.
        if (grow == 0) {
            grow = count_ / 8;
            if (grow < 5)
                grow = 4;
            else if (grow >= 1024)
                grow = 1024;
        }
        const int capacity = capacity_ + grow > n ? capacity_ + grow : n;
        Item* items = new Item[static_cast<std::size_t>(capacity)]();
        std::memcpy(items, items_, sizeof(Item) * static_cast<std::size_t>(count_));
        delete[] items_;
        items_ = items;
        capacity_ = capacity;
        count_ = n;
        return win::TRUE;
    }
    // Slots past the count may still hold items from before a shrink or a Supprime, so they are
    // zeroed before they count again.
    if (n > count_)
        std::memset(items_ + count_, 0, sizeof(Item) * static_cast<std::size_t>(n - count_));
    count_ = n;
    return win::TRUE;
}

win::BOOL CTabPtr::bSetElement(int i, Item value) {
    if (i < 0) return win::FALSE;
    if (i >= count_) bSetTaille(i + 1, -1);
    items_[i] = value;
    return win::TRUE;
}

int CTabPtr::nAjoute(Item value) {
    // The index equals the count, which makes bSetElement grow the array by one.
    const int i = count_;
    return bSetElement(i, value) ? i : -1;
}

win::BOOL CTabPtr::bInsere(int i, Item value, int n) {
    if (i < 0 || n <= 0) return win::FALSE;
    if (i < count_) {
        const int old = count_;
        // This may move the storage, so items_ is read again only afterwards; the old count tells
        // how many items to shift.
        bSetTaille(count_ + n, -1);
        std::memmove(items_ + i + n, items_ + i, sizeof(Item) * static_cast<std::size_t>(old - i));
    } else {
        // The step of 5 passed here stays in force for later growth.
        bSetTaille(i + n, 5);
    }
    for (int k = 0; k < n; ++k)
        items_[i + k] = value;
    return win::TRUE;
}

void CTabPtr::Supprime(int i, int n) {
    if (i < 0 || i >= count_ || n <= 0) return;
    if (n > count_ - i) n = count_ - i;
    std::memmove(items_ + i, items_ + i + n,
                 sizeof(Item) * static_cast<std::size_t>(count_ - i - n));
    // Only the count drops; the capacity is kept for reuse.
    count_ -= n;
}

void CTabPtr::Vide() {
    bSetTaille(0, -1);
}

int CTabPtr::nCherche(Item value) const {
    for (int i = 0; i < count_; ++i)
        if (items_[i] == value) return i;
    return -1;
}

} // namespace qx
