// Tables of the error-diffusion conversions: the clamp of a channel to 0..255,
// the four shares of an error (7/16, 3/16, 5/16 and the remainder, so that the
// shares add up to the error) and the limit of an accumulated error.
//
//   _rangeArray[256 + v]   v in -256..768 clamped to 0..255
//   _errorK[511 + e]       share K of the error e in -511..513
//   _errorLimit[255 + a]   the accumulated error a in -255..255, limited to +-32
#pragma once

#include "Export.h"

struct VELMORA_EXPORT FloydSteinberg {
    static const short _rangeArray[1025];
    static const short _error1[1025];
    static const short _error2[1025];
    static const short _error3[1025];
    static const short _error4[1025];
    static int _errorLimit[511];
    // True once _errorLimit is filled (when the library is loaded).
    static bool _init;

private:
    static bool Init();
};
