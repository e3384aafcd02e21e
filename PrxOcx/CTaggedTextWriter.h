// Writes runs of styled text as one tagged text, the editors' way: a style
// reset to the defaults, then per run its eight wanted values, its tag (what
// differs from the run before) and its text with '<' and '\' escaped. The
// text grows in a buffer of its own, so the cost follows the text's length
// (appending to one CxWString measures the whole string at each run).
#pragma once

#include <string>

#include "CStyledText.h"
#include "CxWString.h"
#include "Types.h"

class CStyledTextArray;
class CxWStringArray;

class CTaggedTextWriter {
public:
    CTaggedTextWriter();

    // Appends the run of count units of text (a zero unit ends it earlier)
    // in the style's wanted values.
    void AppendRun(const CStyledText& style, const WCHAR* text, int count);
    void AppendRun(const CStyledText& style, const CxWString& text);

    int GetLength() const { return static_cast<int>(m_Text.size()); }
    CxWString GetText() const;

    // Text k in style k, for every k below the smaller count.
    static CxWString Write(const CStyledTextArray& styles, const CxWStringArray& texts);

private:
    CStyledText m_Style;
    std::u16string m_Text;
};
