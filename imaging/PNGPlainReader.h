// The PNG reader's quick way for the files most programs write: 8-bit grey,
// palette, RGB or RGBA samples, not interlaced, with no chunk that changes
// what is read (no tRNS, no unknown critical chunk). zlib inflates batches
// of rows straight from the source's buffer; the rows are unfiltered in
// place and stored in the image's byte order. Anything else, or anything
// amiss in such a file (a CRC, a stray chunk, too little or too much image
// data), is declined, and the caller reads the file from its start through
// libpng, which then decides. Exported only for the tests, which compare the
// two ways.
#pragma once

#include "Export.h"

#include "Img.h"
#include "ImgData.h"

class VELMORA_EXPORT PNGPlainReader {
public:
    // Reads src into img as PNGDecoder does with the depth bpp asked (24 or
    // 32); false when declined (a lack of memory too), img and the source's
    // position then anywhere. Throws nothing.
    static bool Read(Img& img, ImgDataSrc& src, int bpp);
};
