// Coursebase's grammar: the nine tables of CGramV6 read from and written to
// CRC-guarded .set files of the discipline's grammar folder, and the queries
// over them. One object per discipline, used on the caller's thread.
#pragma once

#include "Export.h"

#include <set>
#include <vector>

#include "CGramV6.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CGramV6Impl : public CGramV6 {
public:
    CGramV6Impl();
    ~CGramV6Impl() override;

    bool Reserved01(DWORD a, DWORD b, DWORD c) override;
    bool Reserved02() override;
    bool Close() override;
    DWORD Reserved04() override;
    bool Reserved05() override;
    bool Reserved07(DWORD a) override;
    bool Reserved08(DWORD a, DWORD b) override;
    bool GetPointInfo(WORD point, BYTE& info) override;
    bool Reserved10(DWORD a, DWORD b) override;
    bool Reserved11(DWORD a, DWORD b) override;
    // Empties the text; false.
    bool GetPointText(DWORD key, CxWString& text) override;
    bool SetPointText(DWORD key, CxWString text) override;
    bool Reserved14(DWORD a, DWORD b) override;
    // The point's pictures from index 1 on; false when it has none there.
    bool GetPictureCount(WORD point, BYTE& count) override;
    bool GetPicture(WORD point, BYTE index, BYTE& value) override;
    bool Reserved17(DWORD a, DWORD b, DWORD c) override;
    bool Reserved18(DWORD a) override;
    bool Reserved19(DWORD a, DWORD b) override;
    // False, with the record untouched, when the id is not held.
    bool GetSubpoint(DWORD id, CGramSubpoint& record) override;
    // Empties the map; false.
    bool GetAllSubpointsMap(SubpointMap& subpoints) override;
    bool Reserved22(DWORD a) override;
    bool GetSubpointLevel(DWORD id, BYTE& level) override;
    bool Reserved24(DWORD a, DWORD b, DWORD c) override;
    bool Reserved25(DWORD a, DWORD b) override;
    bool GetSubpointCategory(DWORD id, DWORD& code) override;
    bool Reserved27(DWORD a, DWORD b) override;
    bool Reserved28(DWORD a, DWORD b) override;
    bool Reserved29(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) override;
    bool GetPart(DWORD subpoint, BYTE number, BYTE kind, CGramPart& record) override;
    bool Reserved31(DWORD a) override;
    // True, with the number of parts of the kind, when the subpoint has parts.
    bool GetPartCount(DWORD subpoint, BYTE kind, DWORD& count) override;
    bool Reserved33(DWORD a, DWORD b) override;
    bool GetKeyword(DWORD id, CxWString& text) override;
    bool Reserved35(DWORD a) override;
    bool Reserved36(DWORD a) override;
    // The keywords subpoint x 100 to subpoint x 100 + 99; false when none.
    bool GetKeywordCount(DWORD subpoint, DWORD& count) override;
    bool Reserved38(DWORD a, DWORD b) override;
    bool GetPointTitle(WORD point, BYTE language, CxWString& text) override;
    bool Reserved40(DWORD a) override;
    bool Reserved41(DWORD a, DWORD b) override;
    bool GetSubpointTitle(DWORD subpoint, BYTE language, CxWString& text) override;
    bool SetSubpointTitle(DWORD a, DWORD b, CxWString text) override;
    bool Reserved44(DWORD a) override;
    bool GetBubbleCount(BYTE language, WORD point, BYTE group, BYTE& count) override;
    bool GetBubble(BYTE language, WORD point, BYTE group, BYTE index, CxWString& text) override;
    bool Reserved47(DWORD a) override;
    bool Reserved48(DWORD a, DWORD b) override;
    bool GetLinks(std::vector<CGramLink>& links, DWORD mode, DWORD source) override;
    // Empties the set; false.
    bool GetLinksMap(LinkSet& links, DWORD a) override;
    bool Reserved51(DWORD a, DWORD b, DWORD c) override;
    bool Reserved52(DWORD a) override;
    bool Reserved53(DWORD a) override;
    bool Reserved54(DWORD key) override;
    bool LoadTable(const WCHAR* name) override;
    // Empties the vector; false.
    bool GetTableNames(std::vector<CxWString>& names) override;
    bool SaveTable(const WCHAR* name) override;
    // The list queries: with a source id not 0, over the subpoints that the
    // links of the two sources reach; otherwise over every subpoint. Each
    // value once, ascending.
    bool GetLevels(std::vector<BYTE>& levels, DWORD source1, DWORD source2) override;
    bool GetCategories(std::vector<DWORD>& codes, DWORD source1, DWORD source2) override;
    bool GetSubCategories(DWORD top, std::vector<DWORD>& codes, DWORD source1, DWORD source2) override;
    bool GetPointsByLevel(std::vector<WORD>& points, BYTE lowest, BYTE highest, DWORD source1,
                          DWORD source2) override;
    bool GetPointsOfCategory(DWORD category, std::vector<WORD>& points, DWORD source1, DWORD source2) override;
    bool GetTranslationLanguages(std::vector<BYTE>& languages) override;
    bool HasTranslationLanguage(BYTE language) override;
    // Points whose titles or bubbles in the language, or keywords, contain
    // the text (case-sensitive); false when all four tables are empty.
    virtual bool FindSubpoints(std::vector<DWORD>& points, CxWString text, BYTE language);  // 83

    // The folder gets a trailing backslash (an empty one stays empty).
    void SetFolder(const CString& folder);
    CString GetFolder() const { return m_Folder; }
    // Sets the folder and reads the nine tables in order; false at the first
    // that fails, the later ones left as they were.
    bool Load(const CString& folder);
    // Writes the nine tables; false at the first that fails.
    bool Save();
    // Empties the nine tables; the folder stays.
    void Reset();
    // The folder under which media paths are built, set by the gateway for
    // the root its caller chose.
    void SetMediaRoot(const CString& folder) { m_MediaRoot = folder; }
    const CString& GetMediaRoot() const { return m_MediaRoot; }

    // Load (flag set) or save one table file.
    bool SerializePoints(BYTE load);
    bool SerializeTitles(BYTE load);
    bool SerializePictures(BYTE load);
    bool SerializeSubpoints(BYTE load);
    bool SerializeParts(BYTE load);
    bool SerializeSubpointTitles(BYTE load);
    bool SerializeKeywords(BYTE load);
    bool SerializeLinks(BYTE load);
    bool SerializeBubbles(BYTE load);

    // Adds a source grammar's records (this grammar's records win on equal
    // keys) and saves into this grammar's folder; failures in the error text.
    bool MergeGrammar(const CString& sourceFolder, CString* error);

    // Insert records in vector order; a key already held keeps its record.
    void AddPoints(const std::vector<CGramPoint>& records);
    void AddTitles(const std::vector<CGramTitle>& records);
    void AddPictures(const std::vector<CGramPicture>& records);
    void AddSubpoints(const std::vector<CGramSubpoint>& records);
    void AddParts(const std::vector<CGramPart>& records);
    void AddSubpointTitles(const std::vector<CGramSubpointTitle>& records);
    void AddKeywords(const std::vector<CGramKeyword>& records);

    // "<root>\Q<a>\<b:3>\p<c:2><d:3>.swf", "...\p<c:2>000.swf", "...\s<c:2>.swf".
    void GetMediaPathP(CString& path, BYTE a, DWORD b, DWORD c, BYTE d) const;
    void GetMediaPathP000(CString& path, BYTE a, DWORD b, DWORD c) const;
    void GetMediaPathS(CString& path, BYTE a, DWORD b, DWORD c) const;

    // The tables, each ordered by its record's key; the partial-grammar
    // writer fills them directly.
    std::set<CGramPoint> m_Points;
    std::set<CGramTitle> m_Titles;
    std::set<CGramPicture> m_Pictures;
    std::set<CGramSubpoint> m_Subpoints;
    std::set<CGramPart> m_Parts;
    std::set<CGramSubpointTitle> m_SubpointTitles;
    std::set<CGramKeyword> m_Keywords;
    std::set<CGramLink> m_Links;
    std::set<CGramBubble> m_Bubbles;
    CString m_Folder;
    LONG m_Version;  // the table version written, and the highest read; set once

private:
    template <class Record>
    bool SerializeTable(bool load, const CString& fileName, std::set<Record>& table);
    CString TableFile(Table table) const;
    // Calls visit with each candidate subpoint of the list queries.
    template <class Visit>
    void ForEachCandidate(DWORD source1, DWORD source2, Visit visit) const;
};
