// GrammarEnglish's factory.
#include "CEnglishCorrector.h"

// The code is upper-cased before the match, so "ame" and "AME" both give a GC_LANG_AME corrector;
// a null or unknown code gives null.
CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode)
{
    const CString code = CGrammaticalCorrectorImpl::LanguageCodeKey(languageCode);
    if (code == "AME") return new CEnglishCorrector(GC_LANG_AME);
    if (code == "ANG") return new CEnglishCorrector(GC_LANG_ANG);
    if (code == "ANG_IZE") return new CEnglishCorrector(GC_LANG_ANG_IZE);
    return nullptr;
}
