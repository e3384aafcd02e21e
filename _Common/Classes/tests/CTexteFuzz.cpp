// Fuzz target: the layout of any text, answers and box on the recording
// device context (fixed metrics), then the queries and the drawing.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "CRecordingDC.h"
#include "CTexte.h"
#include "ScreenDC.h"

namespace {

// Character sets the fuzzer chooses from. Besides the Western sets, the list holds the double-byte
// sets (Shift-JIS, Hangul, Johab, GB2312, Big5), so inputs reach both the single-byte and the
// double-byte cutting.
const BYTE kCharSets[] = {ANSI_CHARSET,   SHIFTJIS_CHARSET, HANGUL_CHARSET, JOHAB_CHARSET, GB2312_CHARSET,
                          CHINESEBIG5_CHARSET, GREEK_CHARSET, HEBREW_CHARSET, ARABIC_CHARSET, EASTEUROPE_CHARSET};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process. Every later input reuses the recording factory, so all measuring uses
    // the fake's fixed metrics.
    static const bool once = [] {
        SetScreenDCFactory([] { return std::make_unique<CRecordingDC>(); });
        return true;
    }();
    (void)once;
    FuzzedDataProvider in(data, size);
    CTexte texte;
    // The ranges include negative sizes, so some boxes are smaller than their margins.
    const LONG width = in.ConsumeIntegralInRange<LONG>(-10, 600);
    const LONG height = in.ConsumeIntegralInRange<LONG>(-10, 600);
    const BOOL charBreak = in.ConsumeBool();
    texte.SetLayout(width, height, charBreak, in.ConsumeIntegralInRange<LONG>(0, 3), in.ConsumeBool(), in.ConsumeBool(),
                    in.ConsumeBool());
    // Set after SetLayout and before Layout, so the extra spacing takes part in measuring.
    texte.m_CharExtra = in.ConsumeIntegralInRange<LONG>(-2, 4);
    LOGFONT lf{};
    lf.lfHeight = in.ConsumeIntegralInRange<LONG>(-60, 60);
    const BYTE charSet = in.PickValueInArray(kCharSets);
    lf.lfCharSet = charSet;
    CFont font;
    font.CreateFontIndirect(&lf);
    const BOOL shrink = in.ConsumeBool();
    CStringArray answers;
    const bool gapMode = in.ConsumeBool();
    // Answers are read even when gap mode is off. Only the pointer passed to Layout depends on the
    // flag.
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) answers.Add(CString(in.ConsumeRandomLengthString(40)));
    const std::string breaks = in.ConsumeRandomLengthString(4);
    const std::string text = in.ConsumeRandomLengthString(2000);

    texte.Layout(text.c_str(), &font, 0, shrink, gapMode ? &answers : nullptr, breaks.c_str(),
                 static_cast<int>(breaks.size()));

    // Gap k stands for answer k: never more gaps than the text holds (cut
    // without extra break characters, as SetText cuts).
    CTexte words;
    CStringArray cut;
    // Cuts the text again without the extra break characters. It uses the character set that
    // Layout settled on, so the count of "_" words matches how Layout saw the text.
    words.SetText(text.c_str(), cut, charBreak, texte.m_Font.m_CharSet, FALSE);
    int textGaps = 0;
    for (const CString& w : cut)
        if (!w.IsEmpty() && w[0] == '_') ++textGaps;
    // With a null rectangle, GetGapRect returns the last reported gap number, or -1 when there is
    // none.
    const int last = texte.GetGapRect(0, nullptr);
    // The check is skipped when break characters were given, because those change the cut. A
    // failed check traps, so the fuzzer records the input.
    if (gapMode && breaks.empty() && last + 1 > textGaps) __builtin_trap();
    // The loop goes one past each end to reach gap numbers out of range.
    for (int g = -1; g <= last + 1; ++g) {
        RECT r;
        texte.GetGapRect(g, &r);
    }
    // Coordinates run past the largest box, so points outside every line are tried too.
    for (int i = 0; i < 8; ++i) texte.HitTest(in.ConsumeIntegralInRange(-10, 700), in.ConsumeIntegralInRange(-10, 700));
    texte.SelectWord(in.ConsumeIntegralInRange(-1, 20), in.ConsumeIntegralInRange(-1, 20));
    texte.AddHighlightRange(in.ConsumeIntegralInRange(-1, 100), in.ConsumeIntegralInRange(-1, 100), 0, FALSE);
    CRecordingDC dc;
    texte.Draw(&dc, 0, 0);
    CxArray<WORD> offsets, lengths, numbers;
    words.GetWordSpans(text.c_str(), charSet, offsets, lengths, numbers, charBreak);
    return 0;
}
