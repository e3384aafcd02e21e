// A style of styled text: the wanted and written values of the eight
// attributes, read from tags and written as tags.
#pragma once

#include <string>

#include "CTaggedValues.h"
#include "CxWString.h"
#include "Types.h"

class CStyledText : public CTaggedValues {
    DECLARE_DYNAMIC(CStyledText)
public:
    // SetAttribute flags.
    enum FLAGS : DWORD { WRITTEN = 1, WANTED = 2 };

    // Every value unset, until reset, copied or parsed into.
    CStyledText();
    CStyledText(const CStyledText& other);
    ~CStyledText() override;
    CStyledText& operator=(const CStyledText& other);

    // Only for g_DefaultStyle: the start-up values of the system, made at
    // compile time; the live count starts with it counted.
    struct StartUpDefaults {};
    constexpr explicit CStyledText(StartUpDefaults)
        : CTaggedValues({1252, 0, 0xFFFFFF, -16, 0, 0, 0, 0}, {UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET})
    {
    }

    // The attribute of the low 16 bits of index; an index outside the
    // vocabulary changes nothing.
    void SetAttribute(DWORD index, LONG value, DWORD flags);
    // UNSET for an index outside the vocabulary.
    LONG GetWanted(DWORD index) const;
    LONG GetWritten(DWORD index) const;

    // Both arrays become the wanted values of g_DefaultStyle.
    void ResetToDefaults();

    // Reads the tag, or the run of adjacent tags, from position and applies
    // each value with SetAttribute and flags; returns the index of the last
    // character consumed. Reads nothing beyond length units.
    int ParseTag(const CxWString& text, int position, DWORD flags);
    int ParseTag(const WCHAR* text, int length, int position, DWORD flags);

    // One tag of every attribute whose wanted value differs from its written
    // value, which becomes the wanted one; empty when nothing differs.
    CxWString BuildTag();
    // The same, appended to out; false when nothing differs.
    bool AppendTag(std::u16string& out);

    const CTagVocabulary& GetVocabulary() const override;

    // The number of live styles, g_DefaultStyle included.
    static LONG GetLiveCount();
};

// The system's defaults: its wanted values are what ResetToDefaults gives.
// The course page changes its colours at run time.
extern CStyledText g_DefaultStyle;
