// Helpers of the styled-text tests: runs as plain values, and the runs that a
// reader finds in what the writer makes of given runs.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CxWString.h"
#include "CxWStringArray.h"

namespace styledtexttest {

using Values = std::vector<LONG>;  // one per attribute

struct StyledRun {
    Values values;
    std::u16string text;
    bool operator==(const StyledRun& other) const { return values == other.values && text == other.text; }
};

inline std::u16string U(const CxWString& s) { return std::u16string(s.GetString()); }

inline CxWString W(const std::u16string& s)
{
    CxWString r;
    r.SetN(s.data(), static_cast<int>(s.size()));
    return r;
}

inline Values WantedOf(const CStyledText& style)
{
    Values v;
    for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i) v.push_back(style.GetWanted(DWORD(i)));
    return v;
}

inline Values Defaults()
{
    CStyledText s;
    s.ResetToDefaults();
    return WantedOf(s);
}

inline Values Unset() { return Values(CStyledText::MAX_ATTRIBUTES, CStyledText::UNSET); }

// base with the given attributes changed.
inline Values With(Values base, const std::map<int, LONG>& changes)
{
    for (const auto& [index, value] : changes) base[size_t(index)] = value;
    return base;
}

inline std::vector<StyledRun> Split(const CxWString& text, bool newStylePerTag)
{
    CStyledTextArray styles;
    CxWStringArray texts;
    const int n = text.SplitTaggedText(styles, texts, newStylePerTag);
    std::vector<StyledRun> runs;
    if (n != int(styles.GetSize()) || styles.GetSize() != texts.GetSize()) return {{Unset(), u"<arrays differ>"}};
    for (DWORD k = 0; k < styles.GetSize(); ++k) runs.push_back({WantedOf(*styles[k]), U(texts[k])});
    return runs;
}

inline void SetWanted(CStyledText& style, const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i) style.SetAttribute(DWORD(i), values[i], CStyledText::WANTED);
}

// Colours keep only bits 0-23 through tags.
inline Values Masked(Values v)
{
    v[CTagVocabulary::TCO] &= 0xFFFFFF;
    v[CTagVocabulary::BCO] &= 0xFFFFFF;
    return v;
}

// The runs a reader finds in the written form of runs: a tag before each run
// whose values differ from the run before (the defaults at first), adjacent
// tags read as one, the text before the first tag in the defaults, colours
// without their top byte.
inline std::vector<StyledRun> AsRead(const std::vector<StyledRun>& runs)
{
    std::vector<StyledRun> out;
    Values written = Defaults();
    bool tagOpen = false;  // the last thing written was a tag
    for (const StyledRun& r : runs) {
        if (r.values != written) {
            const Values v = Masked(r.values);
            if (tagOpen) out.back().values = v;
            else out.push_back({v, u""});
            tagOpen = true;
            written = r.values;
        }
        if (r.text.empty()) continue;
        if (out.empty()) out.push_back({Defaults(), u""});
        out.back().text += r.text;
        tagOpen = false;
    }
    return out;
}

}  // namespace styledtexttest
