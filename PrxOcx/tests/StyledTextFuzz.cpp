// Fuzz target: bytes as a UTF-16 text (little-endian units, a zero unit ends
// it), split in both modes, stripped, read piecewise and turned into HTML in
// three code pages; what splits, written back, splits again as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CTaggedTextWriter.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "StyledTextTestSupport.h"
#include "TaggedTextToHtml.h"

using namespace styledtexttest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | (data[i + 1] << 8));
    const CxWString text = W(units);
    const int length = text.GetLength();

    CStyledTextArray styles;
    CxWStringArray texts;
    const int n = text.SplitTaggedText(styles, texts, true);
    if (n != int(styles.GetSize()) || styles.GetSize() != texts.GetSize()) __builtin_trap();
    std::u16string joined;
    std::vector<StyledRun> runs;
    for (DWORD k = 0; k < styles.GetSize(); ++k) {
        joined += U(texts[k]);
        runs.push_back({WantedOf(*styles[k]), U(texts[k])});
    }
    if (U(text.StripTags()) != joined) __builtin_trap();

    CStyledTextArray own;
    CxWStringArray ownTexts;
    if (text.SplitTaggedText(own, ownTexts, false) != n) __builtin_trap();
    for (DWORD k = 0; k < ownTexts.GetSize(); ++k)
        if (U(ownTexts[k]) != U(texts[k])) __builtin_trap();

    // Written back and split again: the runs a reader finds in what was written.
    const CxWString written = CTaggedTextWriter::Write(styles, texts);
    if (Split(written, true) != AsRead(runs)) __builtin_trap();

    CStyledText style;
    const int starts[] = {0, 1, length / 2, length - 1, length};
    for (int start : starts) (void)text.ExtractUnescaped(start, length / 3 + 1, style);

    for (WORD codePage : {WORD(0), WORD(1252), WORD(932)}) (void)TaggedTextToHtml(text, size % 2 == 1, codePage);

    CxWString copy(text);
    copy.ReplaceRange(length / 3, length / 4, CxWString(u"<B700>"));
    return 0;
}
