#include "GrammarPlugin.h"

#include <new>

#include "CxCriticalException.h"

std::vector<CGrammaticalCorrectorImpl*> g_LiveCorrectors;

namespace {

// The plug-in's load and unload: a static object of its image.
struct SPluginLife {
    SPluginLife()
    {
        InstallSeTranslator();
        g_LiveCorrectors.clear();
    }
    ~SPluginLife()
    {
        // A threaded check still running ends before anything is deleted.
        for (CGrammaticalCorrectorImpl* corrector : g_LiveCorrectors)
            if (corrector) corrector->WaitForCheck();
        for (CGrammaticalCorrectorImpl* corrector : g_LiveCorrectors) delete corrector;
        g_LiveCorrectors.clear();
        g_LiveCorrectors.shrink_to_fit();
    }
};

SPluginLife g_pluginLife;

}  // namespace

CGrammaticalCorrector* NewGrammaticalCorrector(const char* languageCode)
{
    CGrammaticalCorrectorImpl* corrector = CreateCorrector(languageCode);
    if (!corrector) return nullptr;
    try {
        g_LiveCorrectors.push_back(corrector);
    } catch (const std::bad_alloc&) {
        delete corrector;
        return nullptr;
    }
    return corrector;
}
