// The glossary interface: 115 virtual slots, in this order, shared by every
// library that passes a glossary around, and the members that work on any
// implementation through them (description, letter-game check, ordering by
// writing, letters, rebuild of the sorted list through the editing slots).
#pragma once

#include "Export.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "CClassV6.h"
#include "CGloCloud.h"
#include "CGloComment.h"
#include "CGloFN.h"
#include "CGloFNTranslation.h"
#include "CGloLetter.h"
#include "CGloLink.h"
#include "CGloReco.h"
#include "CGloSortedFN.h"
#include "CGloSound.h"
#include "CGloWriting.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxWString.h"
#include "Types.h"

// FNs ordered by their writing (CGloV6::CompareWritings).
struct VELMORA_EXPORT CGloFNByWriting {
    bool operator()(const CGloFN& a, const CGloFN& b) const;
};

class VELMORA_EXPORT CGloV6 {
public:
    using FNSet = std::set<CGloFN>;                   // keyed by FN id
    using SortedFNSet = std::set<CGloFN, CGloFNByWriting>;
    using WritingMap = std::map<WORD, CxWString>;     // writing id -> text
    using LetterLists = std::vector<std::vector<WORD>>;  // [letter index - 1] -> FN ids

    CGloV6();
    virtual ~CGloV6() = 0;                                                          // 0
    virtual bool Reserved01(DWORD a);                                               // 1
    virtual bool Reserved02();                                                      // 2
    virtual bool Reserved03();                                                      // 3
    virtual bool Reserved04();                                                      // 4
    virtual bool Reserved05();                                                      // 5
    virtual bool Reserved06();                                                      // 6
    virtual bool Reserved07();                                                      // 7
    virtual bool Reserved08();                                                      // 8
    virtual bool Reserved09();                                                      // 9
    virtual bool Reserved10();                                                      // 10
    virtual bool BeginSortedFNsEdit();                                              // 11
    virtual bool BeginLettersEdit();                                                // 12
    virtual bool Reserved13();                                                      // 13
    virtual bool Reserved14(DWORD a);                                               // 14
    virtual bool LoadTable(const WCHAR* tableName);                                 // 15
    virtual bool Close();                                                           // 16
    virtual bool EndEdit();                                                         // 17
    // Every error line followed by a line feed.
    virtual CString GetErrors();                                                    // 18
    virtual bool Reserved19(DWORD a, DWORD b, DWORD c) = 0;                         // 19
    virtual bool Reserved20(CString s, DWORD a, DWORD b, DWORD c) = 0;              // 20
    virtual bool Reserved21() = 0;                                                  // 21
    virtual bool GetFN(DWORD id, CGloFN& fn) = 0;                                   // 22
    virtual bool GetAllFNs(std::vector<CGloFN>& fns) = 0;                           // 23
    virtual bool GetAllFNsMap(FNSet& fns) = 0;                                      // 24
    virtual CxWString GetFNWriting(WORD id) = 0;                                    // 25
    virtual bool GetLink(DWORD fromId, DWORD toId, CGloLink& link) = 0;             // 26
    virtual bool Reserved27(DWORD a, DWORD b);                                      // 27
    virtual bool GetLinks(DWORD fromId, std::vector<CGloLink>& links) = 0;          // 28
    virtual bool Reserved29(DWORD a) = 0;                                           // 29
    virtual bool Reserved30(DWORD a) = 0;                                           // 30
    virtual bool GetWriting(WORD id, CGloWriting& writing) = 0;                     // 31
    virtual bool Reserved32(DWORD a, DWORD b);                                      // 32
    virtual bool GetAllWritingsMap(WritingMap& writings);                           // 33
    virtual bool GetAllWritings(std::vector<CGloWriting>& writings) = 0;            // 34
    virtual bool GetCloud(WORD id, CGloCloud& cloud) = 0;                           // 35
    virtual bool Reserved36(DWORD a) = 0;                                           // 36
    virtual bool HasSound(WORD id);                                                 // 37
    virtual bool GetSound(WORD id, CGloSound& sound) = 0;                           // 38
    virtual bool Reserved39(DWORD a) = 0;                                           // 39
    virtual bool HasReco(WORD id);                                                  // 40
    virtual bool GetReco(WORD id, CGloReco& reco) = 0;                              // 41
    virtual bool Reserved42(DWORD a);                                               // 42
    virtual bool GetAllRecos(std::vector<CGloReco>& recos) = 0;                     // 43
    virtual bool GetRecoText(WORD id, CGloReco& reco, bool semicolons);             // 44
    virtual bool Reserved45(DWORD a);                                               // 45
    virtual bool GetAllComments(std::vector<CGloComment>& comments) = 0;            // 46
    virtual bool Reserved47(DWORD a, DWORD b) = 0;                                  // 47
    virtual CxWString GetComments(WORD fnId) = 0;                                   // 48
    virtual CxWString GetKind7Comment(WORD fnId);                                   // 49
    virtual CxWString GetFNTranslation(WORD fnId, BYTE language) = 0;               // 50
    virtual bool Reserved51(DWORD a, DWORD b);                                      // 51
    virtual bool GetAllFNTranslations(std::vector<CGloFNTranslation>& translations) = 0;  // 52
    virtual CxWString GetFNTranslationText(WORD fnId, BYTE language);               // 53
    virtual bool GetTranslationLanguages(std::vector<BYTE>& languages) = 0;         // 54
    virtual bool HasTranslationLanguage(BYTE language) = 0;                         // 55
    virtual bool GetAllSortedFNs(std::vector<CGloSortedFN>& sorted) = 0;            // 56
    virtual bool GetLetter(WORD index, CGloLetter& letter) = 0;                     // 57
    virtual bool GetLevels(std::vector<BYTE>& levels, DWORD fromId1, DWORD fromId2) = 0;  // 58
    virtual bool GetSemanticFamilies(std::vector<DWORD>& families, DWORD fromId1, DWORD fromId2) = 0;  // 59
    virtual bool GetLetters(std::vector<CGloLetter>& letters) = 0;                  // 60
    virtual bool GetFNsByLetter(LetterLists& lists, DWORD family, BYTE category5, BYTE lowestLevel,
                                BYTE highestLevel, WORD letterIndex) = 0;           // 61
    virtual bool GetLinkedFNsByLetter(LetterLists& lists, DWORD fromId1, DWORD fromId2, DWORD family,
                                      BYTE category5, BYTE lowestLevel, BYTE highestLevel,
                                      WORD letterIndex) = 0;                        // 62
    virtual bool FindFNs(LetterLists& lists, CxWString text, BYTE category5, BYTE prefixOnly) = 0;  // 63
    virtual CString GetSoundFile(WORD id, BYTE quality);                            // 64
    virtual CxWString GetDisplayComments(WORD fnId);                                // 65
    virtual bool Reserved66(DWORD a, DWORD b);                                      // 66
    // Stores an FN with its new letter index.
    virtual bool UpdateFN(CGloFN& fn, BYTE flag);                                   // 67
    virtual bool Reserved68(DWORD a);                                               // 68
    virtual bool Reserved69(DWORD a, DWORD b, DWORD c);                             // 69
    virtual bool Reserved70(DWORD a, DWORD b, DWORD c);                             // 70
    virtual bool Reserved71(DWORD a, DWORD b);                                      // 71
    virtual bool Reserved72(DWORD a, DWORD b);                                      // 72
    virtual WORD Reserved73(DWORD a, DWORD b, DWORD c);                             // 73
    virtual bool Reserved74(DWORD a);                                               // 74
    virtual bool Reserved75(DWORD a);                                               // 75
    virtual bool Reserved76(DWORD a, DWORD b);                                      // 76
    virtual bool Reserved77(DWORD a);                                               // 77
    virtual bool Reserved78(DWORD a);                                               // 78
    virtual bool Reserved79(DWORD a, DWORD b);                                      // 79
    virtual bool Reserved80(DWORD a);                                               // 80
    virtual bool Reserved81(DWORD a);                                               // 81
    virtual bool Reserved82(DWORD a, DWORD b);                                      // 82
    virtual bool Reserved83(DWORD a);                                               // 83
    virtual bool Reserved84(DWORD a);                                               // 84
    virtual bool Reserved85(DWORD a, DWORD b);                                      // 85
    virtual bool Reserved86(DWORD a);                                               // 86
    virtual bool Reserved87(DWORD a, DWORD b);                                      // 87
    virtual bool Reserved88(DWORD a, DWORD b);                                      // 88
    virtual bool Reserved89(DWORD a);                                               // 89
    virtual bool Reserved90(DWORD a, DWORD b);                                      // 90
    virtual bool Reserved91(DWORD a, DWORD b);                                      // 91
    virtual bool AddSortedFN(CGloSortedFN& sorted, BYTE flag);                      // 92
    virtual bool ClearSortedFNs();                                                  // 93
    virtual bool AddLetter(CGloLetter& letter, BYTE flag);                          // 94
    virtual bool ClearLetters();                                                    // 95
    virtual bool UpdateLetter(CGloLetter& letter);                                  // 96
    virtual bool Reserved97(DWORD a);                                               // 97
    virtual bool Reserved98();                                                      // 98
    virtual bool Reserved99();                                                      // 99
    virtual bool Reserved100();                                                     // 100
    virtual bool Reserved101();                                                     // 101
    virtual bool Reserved102();                                                     // 102
    virtual bool Reserved103(DWORD a);                                              // 103
    virtual bool Reserved104(DWORD a);                                              // 104
    virtual bool Reserved105(DWORD a, DWORD b);                                     // 105
    virtual bool Reserved106(DWORD a, DWORD b, DWORD c);                            // 106
    virtual bool Reserved107(DWORD a, DWORD b);                                     // 107
    virtual bool Reserved108(DWORD a, DWORD b);                                     // 108
    virtual bool Reserved109(DWORD a, DWORD b);                                     // 109
    virtual bool Reserved110(DWORD a, DWORD b, DWORD c);                            // 110
    virtual bool Reserved111(DWORD a);                                              // 111
    virtual bool Reserved112(DWORD a);                                              // 112
    virtual bool Reserved113(DWORD a);                                              // 113
    virtual bool Reserved114(DWORD a);                                              // 114

    // Close, then delete through the virtual destructor; null is ignored.
    static void Delete(CGloV6* object);

    // The category names of the record ("{a, b}") and its comments, joined by a blank.
    CxWString GetFNDescription(CGloFN& fn);
    // The same for the FN of that id (a reset record when it is unknown).
    CxWString GetFNDescription(DWORD id);
    // "(" the names of its categories in 10000-19999 and 50000-59999 ")",
    // a blank and the display comments; either alone when the other is empty.
    CxWString GetFNCategoryText(DWORD id);

    // True when a sorts before b by writing, through the sort context. A
    // comparison the locale cannot make counts as equal; equal keys are
    // ordered by the stored writings, then by FN id.
    static bool CompareWritings(const CGloFN& a, const CGloFN& b);
    // The text by which a writing sorts: separators blanked, parenthesised
    // parts removed (unbalanced ones notified), one article stripped.
    static CxWString GetSortKey(CxWString text, BYTE language);
    // The text without the first article of the language's list that it
    // begins with, while it is longer than the article.
    static CxWString StripArticle(CxWString text, BYTE language);
    // The letter (code page 1252 byte) under which the FN is filed; 0 when none.
    char GetLetterOfWriting(CGloFN& fn);
    // HasSound, and HasReco only when that is true.
    bool HasSoundAndReco(WORD id);

    // Through GetAllWritingsMap and GetAllFNs: the sort writings and the
    // kind-1 FNs in writing order. False, with an empty set, when either fails.
    bool CollectSortedFNs(SortedFNSet& sorted);
    // A letter of the sorted list: its record (index from 1, text, first
    // position) and the last position filed under it.
    struct SortedLetter {
        CGloLetter record;
        WORD last = 0;
    };
    // The letters of the sorted FNs in order, and the letter index of each FN
    // in the order of the set.
    void SortLetters(const SortedFNSet& sorted, std::vector<SortedLetter>& letters, std::vector<WORD>& letterOf);
    // Rewrites the sorted list and the letters through the editing slots;
    // false only when a rebuild is under way.
    bool RebuildSortedLists();
    // LoadTable of every glossary table in order; the last result.
    bool LoadAllTables();
    // Blanks in the FN's writing; whether it has a category in 50000 and
    // whether the glossary is English.
    WORD CountBlanks(DWORD id, bool& hasCategory5, bool& english);

    // The letter-game check of a text: a leading "to " (English) is removed
    // from it; its length; true when the length is 2 to 15 and every
    // character is a letter of the glossary's alphabet.
    bool IsSpellable(CxWString& text, WORD& length);
    // The same for the writing of an FN (CHS and JPN: always, with no writing).
    bool IsSpellableFN(DWORD id, WORD& length, bool& hasSound, bool& spellable, CxWString& writing);

    // Character folds of code points below 256 (code page 1252): upper-case
    // base letter and lower-case base letter; others stay.
    static WCHAR UpperBaseLetter(WCHAR c);
    static WCHAR LowerBaseLetter(WCHAR c);

    BYTE m_Language;                 // language number of the glossary; 0 until set
    CStringArray m_Errors;           // one line per error
    CString m_SoundPathPattern;      // quality, id / 100, id % 100
    CClassV6* m_pClassification;     // borrowed; may be null

    // The process-wide sort context. A rebuild takes m_SortLanguage from 0 to
    // its language (atomically: a rebuild that finds it set answers false) and
    // owns m_SortWritings until it puts it back to 0; nothing else writes them.
    static WritingMap m_SortWritings;
    static std::atomic<BYTE> m_SortLanguage;

protected:
    // Takes the sort context for a rebuild in language; false when it is busy.
    static bool BeginSortContext(BYTE language);
    static void EndSortContext();
};

// The code page and Windows language id of a language number; false for a
// number outside the language table.
VELMORA_EXPORT bool GetGlossaryLanguageInfo(BYTE language, UINT& codePage, WORD& langId);
