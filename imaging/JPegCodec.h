// The JPEG reader; until its adapter exists it accepts nothing (Img::Exception 6).
#pragma once

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

class JPegDecoder {
public:
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
};
