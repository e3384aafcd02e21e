/*
 * Adds blocks to CINIFile: a line "{name}" starts a block, its sections follow up to the next
 * block line, and the lines before the first block line form the unnamed block. m_BlockLine,
 * m_BlockFound and m_Unnamed track the current block beside the base's cursor and section line.
 * The hook overrides keep the cursor between the block line and the block's end, so section work
 * applies within the selected block. Callers select with SetBlock, then SetSection, then read or
 * write. Line insertions and removals are reported to LinesMoved, which keeps the block line in
 * step.
 */
#include "CExtendedINIFile.h"

#include "CException.h"

CExtendedINIFile::CExtendedINIFile() : m_BlockLine(0), m_BlockFound(false), m_Unnamed(true) {}

CExtendedINIFile::CExtendedINIFile(CString path)
    : CINIFile(path), m_BlockLine(0), m_BlockFound(false), m_Unnamed(true)
{
}

CExtendedINIFile::~CExtendedINIFile() = default;

CExtendedINIFile::Position CExtendedINIFile::Remember() const
{
    // Restore brings back the lines and m_Unnamed but not the two found flags, and callers that
    // need those set them from the snapshot.
    return {m_CurLine, m_SectionLine, m_BlockLine, m_SectionFound, m_BlockFound, m_Unnamed};
}

void CExtendedINIFile::Restore(const Position& p)
{
    m_CurLine = p.curLine;
    m_SectionLine = p.sectionLine;
    m_BlockLine = p.blockLine;
    m_Unnamed = p.unnamed;
}

LONG CExtendedINIFile::BlockFirstLine() const { return m_Unnamed ? 0 : m_BlockLine + 1; }

// The end is the next block line from the block's first line, so sections stop at the following
// block.
LONG CExtendedINIFile::BlockEndLine() { return NextBlockLine(BlockFirstLine()); }

// --- Hooks ------------------------------------------------------------------

void CExtendedINIFile::WrapPosition()
{
    // A cursor that leaves the file or lands on a block line goes back to the block line, or to 0
    // if that line is out of range, so a wrapping search stays in its block.
    if (m_CurLine < 0 || m_CurLine >= m_LineCount || LineStartsWith(m_CurLine, '{'))
        m_CurLine = m_BlockLine >= 0 && m_BlockLine < m_LineCount ? m_BlockLine : 0;
}

void CExtendedINIFile::ClampToSection()
{
    // A cursor on a section or block line, or off the file, returns to the section line.
    if (m_CurLine < 0 || m_CurLine >= m_LineCount || !IsKeyLine(m_Lines[m_CurLine]))
        m_CurLine = m_SectionLine < m_LineCount ? m_SectionLine : 0;
}

LONG CExtendedINIFile::WrapTarget() const { return m_BlockLine >= 0 && m_BlockLine < m_LineCount ? m_BlockLine : 0; }

LONG CExtendedINIFile::ClampTarget() const { return m_SectionLine < m_LineCount ? m_SectionLine : 0; }

// An insertion at or before the block line moves it down by delta. A removal of the lines first to
// first − delta − 1 moves a later block line up. If the block line itself was removed, the unnamed
// block is selected but not found. For example, removing 3 lines at 2 moves a block line at 6 to
// 3, and loses one at 3.
void CExtendedINIFile::LinesMoved(LONG first, LONG delta)
{
    CINIFile::LinesMoved(first, delta);
    if (m_Unnamed) return;  // its m_BlockLine stands at 0 whatever moves
    if (delta >= 0) {
        if (first <= m_BlockLine) m_BlockLine += delta;
    } else if (m_BlockLine >= first - delta) {
        m_BlockLine += delta;
    } else if (m_BlockLine >= first) {
        m_BlockFound = false;
        m_BlockLine = 0;
        m_Unnamed = true;
    }
}

// Empty lines count as key lines, so a blank line inside a section does not end it.
bool CExtendedINIFile::IsKeyLine(CString line) { return line.IsEmpty() || (line[0] != '[' && line[0] != '{'); }

// --- Sections inside the block ------------------------------------------------

bool CExtendedINIFile::SetSection(const CString& name)
{
    // A file that opens with a block line has an empty unnamed block.
    if (m_Unnamed && LineStartsWith(0, '{')) {
        // The unnamed block is empty here, so no section can be found in it.
        m_SectionFound = false;
        return false;
    }
    return CINIFile::SetSection(name);
}

CString CExtendedINIFile::GetString(const CString& key) { return CINIFile::GetString(key); }

CString CExtendedINIFile::GetSectionString(const CString& section, const CString& key)
{
    return CINIFile::GetSectionString(section, key);
}

LONG CExtendedINIFile::GetInt(CString key) { return CINIFile::GetInt(key); }

LONG CExtendedINIFile::GetSectionInt(CString section, CString key) { return CINIFile::GetSectionInt(section, key); }

bool CExtendedINIFile::GetSectionKeys(CString section, CStringArray& keys)
{
    return CINIFile::GetSectionKeys(section, keys);
}

void CExtendedINIFile::GetKeys(CStringArray& keys) { CINIFile::GetKeys(keys); }

// Only the current block's lines are read. Lines that both start with '[' and end with ']' give
// their inner text, and a lone "[" is skipped.
void CExtendedINIFile::GetSectionNames(CStringArray& names)
{
    const LONG end = BlockEndLine();
    for (LONG i = BlockFirstLine(); i < end; ++i) {
        const CString& line = m_Lines[i];
        const int n = line.GetLength();
        if (n >= 2 && line[0] == '[' && line[n - 1] == ']') names.Add(line.Mid(1, n - 2));
    }
}

// Writes the unnamed block's sections first, then each named block in file order after two
// newlines and its header line. The snapshot puts the cursor and both found flags back before the
// file is written.
bool CExtendedINIFile::SaveNormalized(CString path)
{
    const Position p = Remember();
    CString text;
    SetBlock("");
    AppendSections(text, "\n");
    CStringArray blocks;
    GetBlockNames(blocks);
    for (const CString& block : blocks) {
        text += "\n\n{" + block + "}\n";
        SetBlock(block);
        AppendSections(text, "\n");
    }
    Restore(p);
    m_SectionFound = p.sectionFound;
    m_BlockFound = p.blockFound;
    return WriteTextFile(path, text);
}

// --- Blocks -----------------------------------------------------------------

bool CExtendedINIFile::SetBlock(CString block)
{
    // The empty name selects the unnamed block and always succeeds.
    if (block.IsEmpty()) {
        m_CurLine = m_SectionLine = m_BlockLine = 0;
        m_BlockFound = true;
        m_Unnamed = true;
        return true;
    }
    if (m_LineCount <= 0) return false;
    const CString pattern = "{" + block + "}";
    if (m_CurLine < 0 || m_CurLine >= m_LineCount) m_CurLine = 0;
    const LONG start = m_CurLine;
    LONG line = -1;
    // When FindBlockLine answers, its line is used and a negative line means there is no such
    // block. Otherwise the scan below runs.
    if (FindBlockLine(block, start, line)) {
        if (line < 0) {
            m_BlockFound = false;
            return false;
        }
        m_BlockLine = m_CurLine = line;
        m_BlockFound = true;
        m_Unnamed = false;
        return true;
    }
    // Visits each line at most once, starting at the cursor and wrapping past the end. The first
    // line starting with "{block}" in any letter case wins, so a repeated name finds the
    // occurrence nearest after the cursor.
    for (LONG n = 0; n < m_LineCount; ++n) {
        if (StartsNoCase(m_Lines[m_CurLine], pattern)) {
            m_BlockLine = m_CurLine;
            m_BlockFound = true;
            m_Unnamed = false;
            return true;
        }
        if (++m_CurLine >= m_LineCount) m_CurLine = 0;
        if (m_CurLine == start) break;
    }
    m_BlockFound = false;
    // After a miss only the cursor is put back. The previous block line and m_Unnamed stay as they
    // were.
    m_CurLine = start;
    return false;
}

bool CExtendedINIFile::SetBlockSection(CString block, CString section)
{
    if (!SetBlock(block)) return false;
    return SetSection(section);
}

CString CExtendedINIFile::GetBlockString(CString block, CString section, CString key)
{
    // A missing block or section gives the same empty string as an empty value.
    if (!SetBlock(block) || !SetSection(section)) return CString();
    return GetString(key);
}

void CExtendedINIFile::GetBlockNames(CStringArray& names)
{
    for (LONG i = 0; i < m_LineCount; ++i) {
        const CString& line = m_Lines[i];
        const int n = line.GetLength();
        // Scans the whole file with the same rule as section names, using braces.
        if (n >= 2 && line[0] == '{' && line[n - 1] == '}') names.Add(line.Mid(1, n - 2));
    }
}

bool CExtendedINIFile::GetBlockSectionNames(CString block, CStringArray& names)
{
    const Position p = Remember();
    if (!SetBlock(block)) return false;
    GetSectionNames(names);
    // Puts the caller's position back, so listing does not change which block and section are
    // current.
    Restore(p);
    return true;
}

bool CExtendedINIFile::GetBlockSectionKeys(CString block, CString section, CStringArray& keys)
{
    const Position p = Remember();
    const bool found = SetBlock(block) && GetSectionKeys(section, keys);
    Restore(p);
    return found;
}

void CExtendedINIFile::SkipToNextBlock()
{
    if (m_LineCount <= 0) return;
    if (m_CurLine < 0) m_CurLine = -1;
    if (m_CurLine >= m_LineCount) {
        m_CurLine = m_LineCount;
        return;
    }
    do {
        ++m_CurLine;
    } while (m_CurLine < m_LineCount && !LineStartsWith(m_CurLine, '{'));
}

bool CExtendedINIFile::AddBlock(CString block)
{
    // An existing block makes this return false, but SetBlock has already selected it.
    // AddBlockSection and SetBlockString ignore the result and rely on the block being selected
    // either way.
    if (HasLineBreak(block) || SetBlock(block)) return false;
    // The new block goes at the end of the file, so its header is the last line.
    Append("{" + block + "}");
    m_BlockLine = m_CurLine = m_LineCount - 1;
    m_BlockFound = true;
    m_Unnamed = false;
    return true;
}

bool CExtendedINIFile::AddSectionInBlock(CString section)
{
    // As with blocks, a section that already exists returns false but is left selected, which lets
    // SetSectionStringInBlock write into it.
    if (HasLineBreak(section) || SetSection(section)) return false;
    // The new section ends the current block.
    const LONG at = BlockEndLine();
    // Inserting at the block end puts the section just before the next block's header line.
    InsertLine(at, "[" + section + "]");
    m_SectionLine = m_CurLine = at;
    m_SectionFound = true;
    return true;
}

bool CExtendedINIFile::AddBlockSection(CString block, CString section)
{
    if (HasLineBreak(block) || HasLineBreak(section)) return false;
    AddBlock(block);
    return AddSectionInBlock(section);
}

bool CExtendedINIFile::SetBlockString(CString block, CString section, CString key, CString value)
{
    if (HasLineBreak(block) || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    AddBlock(block);
    return SetSectionStringInBlock(section, key, value);
}

bool CExtendedINIFile::SetSectionStringInBlock(CString section, CString key, CString value)
{
    // Writing needs a selected block. A failed SetBlock leaves m_BlockFound false, so nothing is
    // added to the wrong place.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || !m_BlockFound) return false;
    AddSectionInBlock(section);
    return SetString(key, value);
}

bool CExtendedINIFile::DeleteBlock(CString block)
{
    if (!SetBlock(block)) return false;
    const LONG first = m_Unnamed ? 0 : m_BlockLine;
    RemoveLines(first, BlockEndLine() - first);
    // Afterwards the unnamed block is current, but nothing counts as found until the next
    // SetBlock.
    m_SectionFound = m_BlockFound = false;
    m_SectionLine = m_CurLine = m_BlockLine = 0;
    m_Unnamed = true;
    return true;
}

bool CExtendedINIFile::DeleteBlockSection(CString block, CString section)
{
    if (!SetBlock(block)) return false;
    return DeleteSectionInBlock(section);
}

bool CExtendedINIFile::DeleteSectionInBlock(CString section)
{
    // Without a selected block the base delete would act on an arbitrary place, so it is refused.
    if (!m_BlockFound) return false;
    return DeleteSection(section);
}

bool CExtendedINIFile::DeleteBlockSectionKey(CString block, CString section, CString key)
{
    if (!SetBlock(block)) return false;
    return DeleteSectionKeyInBlock(section, key);
}

bool CExtendedINIFile::DeleteSectionKeyInBlock(CString section, CString key)
{
    if (!m_BlockFound) return false;
    return DeleteSectionKey(section, key);
}

// --- One value from a file ----------------------------------------------------

CString CExtendedINIFile::ReadBlockString(CString path, CString block, CString section, CString key)
{
    // A CFileException becomes an empty result, so a file that cannot be read looks the same as a
    // missing key.
    try {
        CExtendedINIFile file(path);
        return file.GetBlockString(block, section, key);
    } catch (const CFileException&) {
        return CString();
    }
}

LONG CExtendedINIFile::ReadBlockInt(CString path, CString block, CString section, CString key)
{
    const CString text = ReadBlockString(path, block, section, key);
    // An empty or missing value reads as 0, the same as a stored "0".
    return text.IsEmpty() ? 0 : ToLong(text);
}
