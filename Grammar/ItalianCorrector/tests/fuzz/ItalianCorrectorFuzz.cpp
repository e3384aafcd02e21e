// GrammarItalian's corrector on code page 1252 text (up to 10,100 bytes,
// past the engine's 9998), over the committed seed container, opened once
// as the Grammar.lex of a private folder. Every error must lie in the text
// and carry its category's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "CItalianCorrector.h"
#include "PathMap.h"

namespace {

class FuzzCorrector : public CItalianCorrector {
public:
    explicit FuzzCorrector(const CString& folder) : CItalianCorrector(GC_LANG_ITA) { m_strModuleDir = folder; }
};

FuzzCorrector* s_corrector;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/italian-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    {
        std::ifstream in(GRAMIT_FUZZ_CONTAINER, std::ios::binary);
        std::ofstream out(std::string(folder) + "/Grammar.lex", std::ios::binary);
        out << in.rdbuf();
        if (!in || !out) std::abort();
    }
    s_corrector = new FuzzCorrector(UnmapPath(folder) + "\\");
    const bool opened = s_corrector->Open();
    (void)std::remove((std::string(folder) + "/Grammar.lex").c_str());
    (void)rmdir(folder);
    if (!opened) std::abort();  // the seed container did not open
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 10100) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (!c) c = ' ';
    (void)s_corrector->Check(text.c_str(), nullptr, 0);
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < s_corrector->GetErrorCount(); ++i) {
        const int start = s_corrector->GetErrorStart(i), n = s_corrector->GetErrorLength(i);
        if (start < 0 || n < 0 || start + n > length) std::abort();
        const int code = s_corrector->GetErrorCode(i);
        const CString head = CItalianCorrector::CategoryName(code) + " : ";
        if (code < 0 || code > 8 || s_corrector->GetErrorMessage(i).Left(head.GetLength()) != head) std::abort();
    }
    (void)s_corrector->ClearErrors();
    return 0;
}
