// An INI text file held in memory as trimmed lines, with a current section
// and a current line. Look-ups start at the current line and wrap around;
// section and key names are compared ignoring case. Only Load, Save and
// SaveNormalized touch the file.
//
// An index of the header, block and key lines by name (case-blind) lets a
// look-up jump to the line its walk would stop at; edits through the members
// keep it true. m_Lines is read-only to callers: change lines through the
// members (Load, SetText, SetLines and the edits).
#pragma once

#include "Export.h"

#include <memory>
#include <string>

#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

class VELMORA_EXPORT CINIFile {
public:
    CINIFile();
    // Loads the file; throws CFileException when it cannot be read.
    explicit CINIFile(CString path);
    CINIFile(const CINIFile& other);
    CINIFile& operator=(const CINIFile& other);
    virtual ~CINIFile();

    // Selects the section whose header line begins with "[name]".
    virtual bool SetSection(const CString& name);
    // The value of key in the current section, or m_Default.
    virtual CString GetString(const CString& key);
    virtual CString GetSectionString(const CString& section, const CString& key);
    // The value converted as atol; 32-bit.
    virtual LONG GetInt(CString key);
    virtual LONG GetSectionInt(CString section, CString key);
    virtual double GetDouble(CString key);
    virtual double GetSectionDouble(CString section, CString key);
    // True when the value is "TRUE" in any letter case.
    virtual bool GetBool(CString key);
    virtual bool GetSectionBool(CString section, CString key);
    // Appends the names of the "[name]" lines.
    virtual void GetSectionNames(CStringArray& names);
    // Appends the keys of the section; false when it is missing.
    virtual bool GetSectionKeys(CString section, CStringArray& keys);
    // Appends the keys of the current section (comment lines left out).
    virtual void GetKeys(CStringArray& keys);
    // Writes only the sections and their key lines.
    virtual bool SaveNormalized(CString path);
    // Replaces the lines by copies of the array's; returns their number.
    virtual LONG SetLines(const CStringArray& lines);
    // Hooks that tell where the walks of a section turn back.
    virtual void WrapPosition();
    virtual void ClampToSection();
    // Decided by the line's first character (the index relies on it).
    virtual bool IsKeyLine(CString line);

    // A settings file larger than this is refused before it is read: those
    // of a course or a learner hold a few kilobytes.
    static constexpr ULONGLONG kMaxFileSize = 1u << 20;
    // Why a settings file of size bytes (a text such as "2147483648") is
    // refused: "larger than a settings file can be (... bytes, 1 MiB at most)",
    // with the limit it was held to (a whole number of MiB).
    static std::string TooLarge(const std::string& size, ULONGLONG limit = kMaxFileSize);

    // False when the file cannot be read or is larger than kMaxFileSize; the
    // failure cause (FailureCause.h) then names the file and the reason.
    bool Load(CString path);
    // The same with the limit the caller names, for a file it knows to be
    // larger than a settings file of a course or a learner.
    bool Load(CString path, ULONGLONG maxFileSize);
    // Writes every line followed by CR LF; the file is replaced whole.
    bool Save(CString path);
    // Replaces the lines by the pieces of text cut at line feeds.
    void SetText(CString text);
    CString GetText(CString separator);
    CString GetNormalizedText(CString separator);

    // Edits in memory. A name or value holding CR or LF is refused.
    bool AddSection(CString name);
    bool SetString(CString key, CString value);
    bool SetSectionString(const CString& section, const CString& key, const CString& value);
    bool DeleteSection(CString name);
    bool DeleteKey(CString key);
    bool DeleteSectionKey(CString section, CString key);
    // Moves the current line to the next line that ends the current section.
    void SkipToNextSection();

    CString m_Default;      // returned for a missing key or section
    CStringArray m_Lines;   // trimmed; a blank line is " "
    LONG m_LineCount;
    LONG m_SectionLine;
    LONG m_CurLine;
    bool m_SectionFound;

protected:
    // Lines moved from first on: delta lines inserted there, or -delta lines
    // removed. Keeps the selection on its header line; a selection whose
    // header was removed ends.
    virtual void LinesMoved(LONG first, LONG delta);
    // The key look-up of GetString; found tells whether a key line was met.
    CString LookUpKey(const CString& key, bool& found);
    // The line of that look-up, or -1; the cursor moves as for LookUpKey.
    LONG FindKeyLine(const CString& key);
    // The normalized text of the sections listed from the current block.
    void AppendSections(CString& out, const CString& separator);
    // Writes text with each LF as CR LF, replacing the file whole.
    static bool WriteTextFile(const CString& path, const CString& text);
    // True when the text holds a CR or an LF.
    static bool HasLineBreak(const CString& text);
    // True when the name holds neither end nor a NUL: the index can look it up.
    static bool PlainName(const CString& name, char end);
    // The line trimmed of blanks, tabs, CR and LF; " " when nothing is left.
    static CString TrimLine(CString line);
    // The first bytes of line, as many as pattern has, equal pattern as
    // CompareNoCase compares them.
    static bool StartsNoCase(const CString& line, const CString& pattern);
    bool LineStartsWith(LONG line, char c) const;
    void Append(const CString& line);
    void InsertLine(LONG at, const CString& line);
    void RemoveLines(LONG first, LONG count);
    void ReplaceLine(LONG at, const CString& line);
    // The walk of SetSection and LookUpKey as the index follows it: a run that
    // reaches the end (or a block line, when WrapsAtBlockLines) goes on from
    // WrapTarget; a key walk that leaves the key lines goes on from ClampTarget.
    // They describe WrapPosition and ClampToSection.
    virtual bool WrapsAtBlockLines() const { return false; }
    virtual LONG WrapTarget() const { return 0; }
    virtual LONG ClampTarget() const { return m_SectionLine; }
    // The first block line ("{" first) at or after from, or m_LineCount.
    LONG NextBlockLine(LONG from);
    // The first line beginning with "{block}" at or after start, wrapping
    // around, in line; -1 when none. False when the index cannot answer
    // (the caller walks).
    bool FindBlockLine(const CString& block, LONG start, LONG& line);
    // The C runtime's atol (kept to 32 bits) and atof.
    static LONG ToLong(const char* text);
    static double ToDouble(const char* text);

private:
    // True when text is one of the lines (not a copy).
    bool IsLine(const CString& text) const;
    // Starts fetching the index entry that FindKeyLine(key) will read first,
    // so that the memory access overlaps the calls before it. Changes nothing.
    void PrefetchKey(const CString& key);
    // FindKeyLine; indexed tells that the index answered (the key folded).
    LONG FindKeyLine(const CString& key, bool& indexed);
    // AddSection and SetString once the texts are known to hold no line break.
    bool AddCheckedSection(const CString& name);
    bool SetCheckedString(const CString& key, const CString& value);
    struct Index;
    // The index, built on first use and again after Load, SetText, SetLines or
    // a change of code page; none (null) while m_LineCount disagrees with m_Lines.
    // Inline: used (and defined) only in the source, on every look-up.
    inline Index* ReadyIndex();
    // Builds the index of the lines for the code page cp (ReadyIndex's slow way).
    Index* BuildIndex(UINT cp);
    // Inserts the line at at, keeping the index; moves no selection.
    void PutLine(LONG at, const CString& line);
    void DropIndex();
    // The first line after line that is not a key line, or m_LineCount.
    LONG SectionEnd(Index& index, LONG line) const;
    // The walks of the look-ups, used where the index cannot answer.
    bool WalkToSection(const CString& name);
    LONG WalkToKey(const CString& key);

    std::unique_ptr<Index> m_Index;
};
