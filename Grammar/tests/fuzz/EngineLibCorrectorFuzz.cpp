// GrammarMulti's adapter on an engine that answers what the input says:
// contexts, sentence ends, explanations and error descriptors. The first byte
// is the text's length; then the text; the rest is read by the engine's calls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CEngineLibCorrector.h"

namespace {

// The input left unread, set by LLVMFuzzerTestOneInput. The fake calls consume it in the order the
// adapter makes them, so that order decides what each call reads.
const uint8_t* g_data = nullptr;
size_t g_left = 0;
// It exists only to give a non-null address to hand out as a context; nothing is stored in it.
int g_context = 0;

template <typename T>
T Take()
{
    // When fewer than sizeof(T) bytes remain, only those are copied over a zeroed value. An
    // exhausted input therefore yields 0 and is never read past its end.
    T value{};
    const size_t n = g_left < sizeof value ? g_left : sizeof value;
    std::memcpy(&value, g_data, n);
    g_data += n;
    g_left -= n;
    return value;
}

EngineContext FuzzCreeContexte()
{
    // A byte of 0xFF makes context creation fail.
    return Take<uint8_t>() == 0xFF ? nullptr : &g_context;
}

SEngineAnalysis* FuzzAnalyseGrammaticale(EngineContext, const char*, int length, int position, int)
{
    // A byte of 0xFF gives a null result. Below 0x80 the end is position + byte % 64 - 4; for
    // example, position 10 and byte 70 give 12. The end can fall before position, and above 0x80
    // it is any int.
    const uint8_t how = Take<uint8_t>();
    if (how == 0xFF) return nullptr;
    auto* r = new SEngineAnalysis{};
    // Without input left the sentence ends the text, as an engine would.
    if (g_left == 0) r->last = length - 1;
    else if (how < 0x80) r->last = position + Take<uint8_t>() % 64 - 4;
    else r->last = Take<int>();
    return r;
}

int FuzzDonneExplicationAnalyse(EngineContext, SEngineAnalysis*, int, char** explanation, int)
{
    // An odd byte gives an explanation; FuzzDetruisChaine frees it with free.
    if (Take<uint8_t>() & 1) *explanation = strdup("x");
    return 0;
}

SEngineErrorDescriptor* FuzzDonnePositionsErreurs(EngineContext, SEngineAnalysis*, int)
{
    const uint8_t count = Take<uint8_t>();
    if (count == 0xFF) return nullptr;
    // This makes count % 16 descriptors plus the terminator slot; for example, count 35 gives
    // three descriptors and d[3] as the terminator.
    auto* d = new SEngineErrorDescriptor[count % 16 + 1];
    for (int i = 0; i < count % 16; ++i) {
        d[i].start = Take<int>();
        // A start of -1 would read as the terminator, so it is moved to 0 to keep the count.
        if (d[i].start == -1) d[i].start = 0;
        d[i].length = Take<int>();
        d[i].reserved[0] = d[i].reserved[1] = 0;
        d[i].kinds = Take<unsigned>();
        d[i].suggestions = Take<unsigned>();
    }
    d[count % 16] = {-1, -1, {-1, -1}, 0, 0};
    return d;
}

void FuzzDetruisChaine(char* text)
{
    std::free(text);
}
void FuzzDetruisDescripteursErreurs(SEngineErrorDescriptor* d)
{
    delete[] d;
}
void FuzzDetruisResultatAnalyse(SEngineAnalysis* r)
{
    delete r;
}

SEngineCalls Calls()
{
    SEngineCalls calls{};
    calls.CreeContexte = FuzzCreeContexte;
    calls.AnalyseGrammaticale = FuzzAnalyseGrammaticale;
    calls.DonneExplicationAnalyse = FuzzDonneExplicationAnalyse;
    calls.DonnePositionsErreurs = FuzzDonnePositionsErreurs;
    calls.DetruisChaine = FuzzDetruisChaine;
    calls.DetruisDescripteursErreurs = FuzzDetruisDescripteursErreurs;
    calls.DetruisResultatAnalyse = FuzzDetruisResultatAnalyse;
    return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The table is built once and installed on every input.
    static const SEngineCalls calls = Calls();
    CEngineLib::SetCallsForTests(&calls);
    if (size < 1) return 0;
    // The length byte is clipped to the bytes present; for example, 200 with size 50 gives 49.
    const size_t length = data[0] < size - 1 ? data[0] : size - 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), length);
    g_data = data + 1 + length;
    g_left = size - 1 - length;
    CEngineLibCorrector c(GC_LANG_FRA);
    // Open is expected to succeed on any input, so a failure stops the run as a crash.
    if (!c.Open()) __builtin_trap();
    (void)c.Check(text.c_str(), nullptr, 0);
    c.FilterErrors();
    for (int i = 0; i < c.GetErrorCount(); ++i) {
        (void)c.GetErrorText(i);
        (void)c.GetErrorMessage(i);
    }
    (void)c.ClearErrors();
    return 0;
}
