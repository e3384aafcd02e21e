// Point, size and rectangle objects over POINT, SIZE and RECT, with the
// arithmetic the drawing code uses. A rectangle excludes its right and bottom
// edges.
#pragma once

#include "Export.h"

#include <algorithm>

#include "GdiTypes.h"

// Adds constexpr construction, exact equality and component-wise sums to SIZE. The converting
// constructor lets any SIZE pass where a CSize is expected.
class VELMORA_EXPORT CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int cx, int cy) : SIZE{cx, cy} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}

    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    constexpr CSize operator+(const CSize& o) const { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(const CSize& o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class VELMORA_EXPORT CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x, int y) : POINT{x, y} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}

    constexpr void Offset(int dx, int dy) { x += dx; y += dy; }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr CPoint operator+(const CSize& s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(const CSize& s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CPoint operator+(const CPoint& p) const { return CPoint(x + p.x, y + p.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    // Point minus point gives the offset between them as a size: (5, 7) - (2, 3) is (3, 4).
    constexpr CSize operator-(const CPoint& p) const { return CSize(x - p.x, y - p.y); }
    constexpr CPoint& operator+=(const CSize& s) { x += s.cx; y += s.cy; return *this; }
    constexpr CPoint& operator+=(const CPoint& p) { x += p.x; y += p.y; return *this; }
};

class VELMORA_EXPORT CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // The size is added to the corner: (10, 20) with (5, 5) gives (10, 20, 15, 25).
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // Width and Height are plain differences and go negative when right or bottom lies before left
    // or top.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Zero or negative width or height counts as empty: (0, 0, 0, 5) is empty.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Right and bottom edges are excluded: (0, 0, 10, 10) holds (9, 9) but not (10, 0).
    constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // The common part of a and b; empty rectangles give (0, 0, 0, 0). Returns
    // whether it is not empty.
    constexpr bool IntersectRect(const RECT& a, const RECT& b)
    {
        // The result is built in r before *this is written, so a or b may be *this, as operator&=
        // passes it. (0, 0, 10, 10) with (5, 5, 20, 20) gives (5, 5, 10, 10). Disjoint (0, 0, 5,
        // 5) and (6, 6, 9, 9) give (6, 6, 5, 5), which is empty and is zeroed.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) r = CRect();
        *this = r;
        return !r.IsRectEmpty();
    }

    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    // Leaves this rectangle unchanged; an empty overlap comes back as (0, 0, 0, 0).
    constexpr CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(*this, o); return r; }
    constexpr CRect& operator&=(const RECT& o) { IntersectRect(*this, o); return *this; }
    // Adding a point shifts all four edges by it and subtracting shifts them back; the size stays
    // the same.
    constexpr CRect operator+(const POINT& p) const { CRect r(*this); r.OffsetRect(p.x, p.y); return r; }
    constexpr CRect operator-(const POINT& p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    constexpr CRect& operator+=(const POINT& p) { OffsetRect(p.x, p.y); return *this; }
    constexpr CRect& operator-=(const POINT& p) { OffsetRect(-p.x, -p.y); return *this; }
};
