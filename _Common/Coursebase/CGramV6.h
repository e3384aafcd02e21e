// The grammar content interface of a discipline: grammar points, titles,
// pictures, subpoints, parts, keywords, links and bubbles. Its 83 virtual
// slots, in this order, are shared by every library that passes a grammar
// around; the records and the id scheme are part of the same contract.
//
// Ids: a subpoint id is point id x 1000 + n (n from 1); a part key is
// subpoint id x 100 + part, plus 100000000 for the second kind of link
// target; a keyword id is subpoint id x 100 + n. Unsigned 32-bit arithmetic.
#pragma once

#include "Export.h"

#include <map>
#include <set>
#include <vector>

#include "CGramBubble.h"
#include "CGramKeyword.h"
#include "CGramLink.h"
#include "CGramPart.h"
#include "CGramPicture.h"
#include "CGramPoint.h"
#include "CGramSubpoint.h"
#include "CGramSubpointTitle.h"
#include "CGramTitle.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramV6 {
public:
    using SubpointMap = std::map<DWORD, CGramSubpoint>;
    using LinkSet = std::set<CGramLink>;  // the type of the links table

    // The first eight tables' names, in this order (the bubbles are not among them).
    enum Table { POINTS, PICTURES, SUBPOINTS, PARTS, TITLES, SUBPOINT_TITLES, KEYWORDS, LINKS, TABLE_COUNT };
    static const WCHAR* const TableNames[TABLE_COUNT];

    CGramV6() = default;
    CGramV6(const CGramV6&) = delete;
    CGramV6& operator=(const CGramV6&) = delete;

    virtual ~CGramV6();                                                                  // 0
    virtual bool Reserved01(DWORD a, DWORD b, DWORD c) = 0;                              // 1
    virtual bool Reserved02() = 0;                                                       // 2
    virtual bool Close() = 0;                                                            // 3
    virtual DWORD Reserved04() = 0;                                                      // 4
    virtual bool Reserved05() = 0;                                                       // 5
    // Every error line followed by a line feed.
    virtual CString GetErrors();                                                         // 6
    virtual bool Reserved07(DWORD a) = 0;                                                // 7
    virtual bool Reserved08(DWORD a, DWORD b) = 0;                                       // 8
    virtual bool GetPointInfo(WORD point, BYTE& info);                                   // 9
    virtual bool Reserved10(DWORD a, DWORD b) = 0;                                       // 10
    virtual bool Reserved11(DWORD a, DWORD b) = 0;                                       // 11
    virtual bool GetPointText(DWORD key, CxWString& text) = 0;                           // 12
    virtual bool SetPointText(DWORD key, CxWString text) = 0;                            // 13
    virtual bool Reserved14(DWORD a, DWORD b) = 0;                                       // 14
    virtual bool GetPictureCount(WORD point, BYTE& count);                               // 15
    virtual bool GetPicture(WORD point, BYTE index, BYTE& value) = 0;                    // 16
    virtual bool Reserved17(DWORD a, DWORD b, DWORD c) = 0;                              // 17
    virtual bool Reserved18(DWORD a) = 0;                                                // 18
    virtual bool Reserved19(DWORD a, DWORD b) = 0;                                       // 19
    virtual bool GetSubpoint(DWORD id, CGramSubpoint& record) = 0;                       // 20
    virtual bool GetAllSubpointsMap(SubpointMap& subpoints) = 0;                         // 21
    virtual bool Reserved22(DWORD a) = 0;                                                // 22
    virtual bool GetSubpointLevel(DWORD id, BYTE& level) = 0;                            // 23
    virtual bool Reserved24(DWORD a, DWORD b, DWORD c) = 0;                              // 24
    virtual bool Reserved25(DWORD a, DWORD b) = 0;                                       // 25
    virtual bool GetSubpointCategory(DWORD id, DWORD& code) = 0;                         // 26
    virtual bool Reserved27(DWORD a, DWORD b) = 0;                                       // 27
    virtual bool Reserved28(DWORD a, DWORD b) = 0;                                       // 28
    virtual bool Reserved29(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) = 0;            // 29
    virtual bool GetPart(DWORD subpoint, BYTE number, BYTE kind, CGramPart& record) = 0; // 30
    virtual bool Reserved31(DWORD a) = 0;                                                // 31
    virtual bool GetPartCount(DWORD subpoint, BYTE kind, DWORD& count) = 0;              // 32
    virtual bool Reserved33(DWORD a, DWORD b) = 0;                                       // 33
    virtual bool GetKeyword(DWORD id, CxWString& text) = 0;                              // 34
    virtual bool Reserved35(DWORD a) = 0;                                                // 35
    virtual bool Reserved36(DWORD a) = 0;                                                // 36
    virtual bool GetKeywordCount(DWORD subpoint, DWORD& count) = 0;                      // 37
    virtual bool Reserved38(DWORD a, DWORD b) = 0;                                       // 38
    virtual bool GetPointTitle(WORD point, BYTE language, CxWString& text) = 0;          // 39
    virtual bool Reserved40(DWORD a) = 0;                                                // 40
    virtual bool Reserved41(DWORD a, DWORD b) = 0;                                       // 41
    virtual bool GetSubpointTitle(DWORD subpoint, BYTE language, CxWString& text) = 0;   // 42
    virtual bool SetSubpointTitle(DWORD a, DWORD b, CxWString text) = 0;                 // 43
    virtual bool Reserved44(DWORD a) = 0;                                                // 44
    virtual bool GetBubbleCount(BYTE language, WORD point, BYTE group, BYTE& count);     // 45
    virtual bool GetBubble(BYTE language, WORD point, BYTE group, BYTE index, CxWString& text);  // 46
    virtual bool Reserved47(DWORD a) = 0;                                                // 47
    virtual bool Reserved48(DWORD a, DWORD b) = 0;                                       // 48
    // Mode 0: targets below 100000000; 1: the others; any other mode: all.
    // Source 0: every link.
    virtual bool GetLinks(std::vector<CGramLink>& links, DWORD mode, DWORD source) = 0;  // 49
    virtual bool GetLinksMap(LinkSet& links, DWORD a) = 0;                               // 50
    virtual bool Reserved51(DWORD a, DWORD b, DWORD c) = 0;                              // 51
    virtual bool Reserved52(DWORD a) = 0;                                                // 52
    virtual bool Reserved53(DWORD a) = 0;                                                // 53
    virtual bool Reserved54(DWORD key) = 0;                                              // 54
    virtual bool Reserved55();                                                           // 55
    virtual bool Reserved56();                                                           // 56
    virtual bool Reserved57();                                                           // 57
    virtual bool Reserved58();                                                           // 58
    virtual bool Reserved59();                                                           // 59
    virtual bool Reserved60();                                                           // 60
    virtual bool Reserved61();                                                           // 61
    virtual bool Reserved62();                                                           // 62
    virtual bool Reserved63();                                                           // 63
    virtual bool LoadTable(const WCHAR* name) = 0;                                       // 64
    virtual bool GetTableNames(std::vector<CxWString>& names) = 0;                       // 65
    virtual bool SaveTable(const WCHAR* name) = 0;                                       // 66
    virtual bool Reserved67();                                                           // 67
    virtual bool GetLevels(std::vector<BYTE>& levels, DWORD source1, DWORD source2);     // 68
    virtual bool GetCategories(std::vector<DWORD>& codes, DWORD source1, DWORD source2); // 69
    virtual bool GetSubCategories(DWORD top, std::vector<DWORD>& codes, DWORD source1, DWORD source2);  // 70
    virtual bool GetPointsByLevel(std::vector<WORD>& points, BYTE lowest, BYTE highest, DWORD source1,
                                  DWORD source2);                                        // 71
    virtual bool GetPointsOfCategory(DWORD category, std::vector<WORD>& points, DWORD source1,
                                     DWORD source2);                                     // 72
    virtual bool Reserved73(std::vector<DWORD> values, CxWString text, DWORD a);         // 73
    virtual bool GetTranslationLanguages(std::vector<BYTE>& languages);                  // 74
    virtual bool HasTranslationLanguage(BYTE language);                                  // 75
    virtual bool Reserved76(DWORD a);                                                    // 76
    virtual bool Reserved77(DWORD a);                                                    // 77
    virtual bool Reserved78(DWORD a);                                                    // 78
    virtual bool Reserved79(DWORD a);                                                    // 79
    virtual bool Reserved80(DWORD a);                                                    // 80
    virtual bool Reserved81(DWORD a);                                                    // 81
    virtual bool Reserved82(DWORD a);                                                    // 82

    // id = point x 1000 + n; true.
    static bool MakeSubpointId(WORD point, BYTE n, DWORD* id);
    // point = id / 1000, n = id mod 1000 cut to 8 bits; true.
    static bool SplitSubpointId(DWORD id, WORD* point, BYTE* n);
    static DWORD GetSubpointOfKey(DWORD key) { return key / 100; }
    // (point x 1000 + n) x 100 + part, plus 100000000 with the flag.
    static DWORD MakeKey(WORD point, WORD n, WORD part, BYTE flag);
    bool Reserved54ByKey(WORD point, WORD n, WORD part, BYTE flag);
    // LoadTable of eight tables, results ignored; the last one's result.
    bool LoadAllTables();
    // SaveTable of one table each.
    bool SavePointsTable();
    bool SavePicturesTable();
    bool SaveSubpointsTable();
    bool SaveTitlesTable();
    bool SaveSubpointTitlesTable();
    bool SavePartsTable();
    bool SaveKeywordsTable();
    bool SaveLinksTable();
    // Close, then delete through the virtual destructor; null is ignored.
    static void Delete(CGramV6* grammar);
    // Whether the item-context code names a place of an exercise whose
    // grammar is checked, for the mode.
    static bool CheckExerciseContext(DWORD code, DWORD mode);

    CStringArray m_Errors;
    CString m_MediaRoot;  // the grammar's media folder, set by the gateway
};
