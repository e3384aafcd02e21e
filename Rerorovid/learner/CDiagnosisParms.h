// The 41 numbers that tune the diagnosis engine, kept in the file
// "Paramtrs.dgn" of the learner's diagnosis folder (section "Keys", one key per
// parameter, the value as a signed decimal). The table m_InfoTab names each
// parameter and gives its bounds, default and kind.
#pragma once

#include "Export.h"

#include <optional>

#include "CINIFile.h"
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
    static const char* const FILE_NAME;  // "Paramtrs.dgn"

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

    // Reads folder + "Paramtrs.dgn" (folder ends with a backslash; a UTF-8
    // byte-order mark is passed over): a missing key is written at its
    // default, a value out of bounds is clamped and the whole file rewritten.
    // Keeps the folder. Always true (a failed write leaves its cause in the
    // last error); a damaged file (not text, or a parameter outside the
    // "Keys" section) is left alone, the defaults taken and no folder kept.
    bool Load(CString folder);
    // Load in two steps, for a caller that reads all its files before it
    // writes any: LoadHeld takes the values and keeps the file as Load would
    // leave it in memory, where SetVal with save changes it too; nothing is
    // written until CommitHeld. False (the cause set, nothing held) when the
    // file exists and cannot be read or is damaged.
    [[nodiscard]] bool LoadHeld(CString folder);
    // Writes the file that LoadHeld keeps when it differs from the disk's,
    // and keeps it no more. False (last error set) when the write failed.
    [[nodiscard]] bool CommitHeld();
    // Writes every parameter but the internal ones; false with no folder,
    // when the file is damaged or cannot be read (the cause set), or when it
    // cannot be written.
    [[nodiscard]] bool Save();
    // Stores the value as given (no clamping); with save, writes that one key
    // at once, whatever its kind (nothing while no folder is known). Nothing
    // for an id outside the table.
    void SetVal(PARM_ID id, unsigned value, bool save = false);
    // SetVal with save, telling whether the key is stored: false (the value
    // kept in memory, the last error set) when no folder is known, the file
    // is damaged or cannot be read (left alone, the cause set), or the write
    // failed.
    [[nodiscard]] bool SetAndSaveVal(PARM_ID id, unsigned value);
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
    // Every parameter but the internal ones as its key; false at the first
    // that cannot be set.
    bool SetStoredKeys(CINIFile& ini) const;

    DWORD m_Values[kCount];
    CString m_Folder;
    // The file as LoadHeld leaves it, until CommitHeld; changed: it differs
    // from the disk's. None when the file could not be read.
    std::optional<CINIFile> m_Held;
    bool m_HeldChanged = false;
    bool m_Holding = false;
};
