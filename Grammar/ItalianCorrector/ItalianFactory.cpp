// GrammarItalian's factory.
#include "CItalianCorrector.h"

// Returns a new Italian corrector only when LanguageCodeKey gives "ITA"; any other code yields
// null.
CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode)
{
    const CString code = CGrammaticalCorrectorImpl::LanguageCodeKey(languageCode);
    if (code == "ITA") return new CItalianCorrector(GC_LANG_ITA);
    return nullptr;
}
