/*
 * Runtime type registration and defaulted construction for the dictation index.
 */
#include "CDictationIndex.h"

IMPLEMENT_DYNAMIC(CDictationIndex, CObject)

CDictationIndex::CDictationIndex() = default;

CDictationIndex::~CDictationIndex() = default;
