#include "JPegCodec.h"

// No JPEG reader yet: every stream is refused.
void JPegDecoder::Read(Img&, ImgDataSrc&, EncodingOptions*) { throw Img::Exception(6); }
