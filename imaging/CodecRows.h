// The codecs' access to a store's rows. Not exported.
#pragma once

#include "Img.h"
#include "ImgIterator.h"

// The first byte of the store's row y (rows top first, contiguous).
inline unsigned char* RowOf(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    return it.GetRow();
}
