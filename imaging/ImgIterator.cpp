/*
 * Defines the one-bit cursor's masks and makes a cursor that matches the store's depth; the caller
 * deletes it through ImgIteratorN.
 */
#include "ImgIterator.h"

const unsigned char ImgIterator1::_mask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const unsigned char ImgIterator1::_maskI[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

ImgIteratorN* Img::CreateIterator()
{
    if (!_impl) return nullptr;
    switch (_impl->GetBitsPerPixel()) {
    case 1: return new ImgIterator1(*this);
    case 4: return new ImgIterator4(*this);
    case 8: return new ImgIterator8(*this);
    case 16: return new ImgIterator16(*this);
    case 24: return new ImgIterator24(*this);
    case 32: return new ImgIterator32(*this);
    // Any depth other than 1, 4, 8, 16, 24 or 32 gets no cursor.
    default: return nullptr;
    }
}
