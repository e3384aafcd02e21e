// The 41 numbers that tune the diagnosis engine, kept in the file
// "Paramtrs.dgn" of the learner's diagnosis folder (section "Keys", one key per
// parameter, the value as a signed decimal). The table m_InfoTab names each
// parameter and gives its bounds, default and kind.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CDiagnosisParms {
public:
    enum PARM_ID : int {
        GoodOnAvailablePct = 0,
        RelevantNumberOfItem = 1,
        GoodOnTestedPct = 2,
        BadContextFormsPct = 3,
        GoodContextFormsPct = 4,
        BadKeywordsPct = 5,
        GoodKeywordsPct = 6,
        SpeechRecoLevel = 7,
        VoiceSpeed = 8,
        NbBadAnswersInDialog = 9,
        NbBadAnswersInType9 = 10,
        ListSizeMinForCrossWord = 11,
        GoodWordCountMinForPhoneme = 12,
        Coef_EE_ORTHO = 13,
        Coef_EE_SEM = 14,
        Coef_CE = 15,
        Coef_EO_PRON = 16,
        Coef_EO_SEM = 17,
        Coef_CO = 18,
        Coef_EE_GR = 19,
        Coef_CE_GR = 20,
        Coef_EO_GR = 21,
        Coef_CO_GR = 22,
        NotionCountMinForSemFam = 23,
        NotionCountMinForGramCat = 24,
        NotionCountMinForLevelLex = 25,
        NotionCountMinForLevelGram = 26,
        LastWorkListActive = 27,
        LastWorkListAutoReset = 28,
        ExpectedWorkListActive = 29,
        ExpectedWorkListAutoReset = 30,
        TraceLevel = 31,
        TraceAutoReset = 32,
        LastLessonNum = 33,
        LastLessonLanguage = 34,
        MaxDoneCountForOneExo = 35,
        MaxDoneCountForOneDialog = 36,
        MaxDoneCountForOneWordX = 37,
        FileStorageFrequency = 38,
        ProposeLibraryActivities = 39,
        ExerciceCountForRichAct = 40,
    };
    static constexpr int kCount = 41;

    // The kind of a parameter: the engine's switches and limits, the learner
    // model's thresholds and weights (both stored alike; the harness shows the
    // kind as the row's image), and internal ones, which Load and Save neither
    // read nor write and the harness does not list.
    enum PARM_TYPE : int { PARM_ENGINE = 0, PARM_MODEL = 1, PARM_INTERNAL = 3 };

    // One row of the table; max all ones means no upper bound.
    struct CParm {
        const char* name;
        DWORD min;
        DWORD max;
        DWORD def;
        PARM_TYPE type;
    };
    static const CParm m_InfoTab[kCount];

    // The defaults, no folder.
    CDiagnosisParms();
    CDiagnosisParms(const CDiagnosisParms& other) = default;
    CDiagnosisParms& operator=(const CDiagnosisParms& other) = default;
    ~CDiagnosisParms() = default;

    // Reads folder + "Paramtrs.dgn" (folder ends with a backslash): a missing
    // key is written at its default, a value out of bounds is clamped and the
    // whole file rewritten. Keeps the folder. Always true.
    bool Load(CString folder);
    // Writes every parameter but the internal ones; false with no folder or
    // when the file cannot be written.
    bool Save();
    // Stores the value as given (no clamping); with save, writes that one key
    // at once, whatever its kind (nothing while no folder is known). Nothing
    // for an id outside the table.
    void SetVal(PARM_ID id, unsigned value, bool save = false);
    // The value; all ones for an id outside the table.
    unsigned GetVal(PARM_ID id) const;

    // The row's name, bounds and kind; "", all ones and 0 outside the table.
    static CString GetStr(PARM_ID id);
    static unsigned GetMin(PARM_ID id);
    static unsigned GetMax(PARM_ID id);
    static PARM_TYPE GetType(PARM_ID id);

    // The folder given to Load; empty before.
    const CString& GetFolder() const { return m_Folder; }

private:
    static bool InTable(PARM_ID id) { return id >= 0 && id < kCount; }
    CString FilePath() const;

    DWORD m_Values[kCount];
    CString m_Folder;
};
