// A grammar plug-in whose correctors record their lives: "CNT" makes one.
#include <string>

#include "CGrammaticalCorrectorImpl.h"
#include "GrammarTestSupport.h"

namespace {

int g_made = 0;

class CCountingCorrector : public CGrammaticalCorrectorImpl {
public:
    CCountingCorrector() : m_number(++g_made)
    {
        m_nLanguage = 5;
        GrammarTestSupport::Record("constructed " + std::to_string(m_number));
    }
    ~CCountingCorrector() override
    {
        WaitForCheck();
        GrammarTestSupport::Record("destroyed " + std::to_string(m_number));
    }
    bool Analyse(const char* text) override
    {
        if (GrammarTestSupport::Script() == "gate") GrammarTestSupport::WaitAtGate();
        m_strText = text;
        GrammarTestSupport::Record("analysed " + std::to_string(m_number));
        return true;
    }

private:
    int m_number;
};

// Made after the frame's own static object, so destroyed before it: the
// unload has begun when this goes.
struct SUnloadSignal {
    ~SUnloadSignal()
    {
        GrammarTestSupport::Record("unloading");
        GrammarTestSupport::OpenGate();
    }
};

}  // namespace

CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode)
{
    static SUnloadSignal signal;
    if (CGrammaticalCorrectorImpl::LanguageCodeKey(languageCode) != "CNT") return nullptr;
    return new CCountingCorrector;
}
