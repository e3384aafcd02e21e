#include "CxArray.h"

// The instances the library itself uses.
template class CxArray<unsigned char>;
template class CxArray<unsigned int>;
