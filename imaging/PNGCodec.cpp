#include "PNGCodec.h"

// No PNG reader yet: every stream is refused.
void PNGDecoder::Read(Img&, ImgDataSrc&, EncodingOptions*) { throw Img::Exception(6); }
