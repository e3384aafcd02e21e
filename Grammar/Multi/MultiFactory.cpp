// GrammarMulti's factory.
#include "CEngineLibCorrector.h"

CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode)
{
    // Codes are matched through LanguageCodeKey, so "fra" and "Ang" work, while ANG_IZE, AME, ITA
    // and an empty code give null.
    const CString code = CGrammaticalCorrectorImpl::LanguageCodeKey(languageCode);
    if (code == "ANG") return new CEngineLibCorrector(GC_LANG_ANG);
    if (code == "ESP") return new CEngineLibCorrector(GC_LANG_ESP);
    if (code == "FRA") return new CEngineLibCorrector(GC_LANG_FRA);
    return nullptr;
}
