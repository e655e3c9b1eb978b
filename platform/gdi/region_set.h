// A set of pixels as a list of non-overlapping rectangles, kept in bands:
// sorted by top, then left; rectangles of one band share top and bottom.
#pragma once

#include "win/types.h"

#include <vector>

namespace win::gdi {

class RectSet {
public:
    RectSet() = default;
    explicit RectSet(const RECT& r);
    static RectSet from_rects(const std::vector<RECT>& rects); // any rectangles, overlapping or not

    enum class Op { And, Or, Xor, Diff };
    static RectSet combine(const RectSet& a, const RectSet& b, Op op);

    const std::vector<RECT>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    RECT bounds() const;
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
    void offset(int dx, int dy);
    bool operator==(const RectSet& o) const;

private:
    std::vector<RECT> rects_;
};

inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (rect_empty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

} // namespace win::gdi
