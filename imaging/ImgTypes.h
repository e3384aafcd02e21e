// The types an image and its pixel store share: the scaling filters, the
// library's exception and the colour key that means none.
#pragma once

#include "Export.h"

#include "Types.h"

// The scaling filters.
struct VELMORA_EXPORT Scale {
    enum Type : int { NEAREST = 0, BILINEAR = 1, BICUBIC = 2 };
};

// The library's exception (Img::Exception): one byte, the code. 1 reading a
// bitmap's pixels failed; 3 a size or depth refused; 4 no memory (or a store
// too large) or no DC or DIB section; 5 a depth a copy or a bitmap cannot
// have; 6 unreadable data; 7 writing failed; 8 a named file would not open.
struct ImgException {
    explicit ImgException(unsigned char c = 0) : code(c) {}
    unsigned char code;
};

// No transparent colour (Img::COPAQUE).
inline constexpr DWORD kImgOpaque = 0xFFFFFFFF;
