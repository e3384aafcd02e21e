#include "CINIFile.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CSaveFile.h"
#include "CStdioFile.h"
#include "StringHelpers.h"
#include "TextMode.h"

CINIFile::CINIFile() : m_LineCount(0), m_SectionLine(0), m_CurLine(0), m_SectionFound(false) {}

CINIFile::CINIFile(CString path) : CINIFile()
{
    if (!Load(path)) throw CFileException();
}

CINIFile::~CINIFile() = default;

// --- Small helpers ----------------------------------------------------------

bool CINIFile::HasLineBreak(const CString& text) { return text.FindOneOf("\r\n") >= 0; }

CString CINIFile::TrimLine(CString line)
{
    TrimLeftWhite(line);
    TrimRightWhite(line);
    return line.IsEmpty() ? CString(" ") : line;
}

bool CINIFile::StartsNoCase(const CString& line, const CString& pattern)
{
    const int n = pattern.GetLength();
    return line.GetLength() >= n && line.Left(n).CompareNoCase(pattern) == 0;
}

bool CINIFile::LineStartsWith(LONG line, char c) const
{
    if (line < 0 || line >= m_LineCount) return false;
    const CString& text = m_Lines[line];
    return !text.IsEmpty() && text[0] == c;
}

void CINIFile::Append(const CString& line)
{
    m_Lines.Add(line);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
}

void CINIFile::InsertLine(LONG at, const CString& line)
{
    m_Lines.InsertAt(at, line);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    LinesMoved(at, 1);
}

void CINIFile::RemoveLines(LONG first, LONG count)
{
    m_Lines.RemoveAt(first, count);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    LinesMoved(first, -count);
}

void CINIFile::LinesMoved(LONG first, LONG delta)
{
    if (delta >= 0) {
        if (first <= m_SectionLine) m_SectionLine += delta;
    } else if (m_SectionLine >= first - delta) {
        m_SectionLine += delta;
    } else if (m_SectionLine >= first) {
        m_SectionFound = false;
        m_SectionLine = 0;
    }
}

LONG CINIFile::ToLong(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<LONG>(negative ? -v : v);
}

double CINIFile::ToDouble(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' && p[1] != '-') ++p;
    const char* end = p;
    while (*end) ++end;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return std::strtod(p, nullptr);
    return r.ec == std::errc() ? v : 0.0;
}

// --- Files ------------------------------------------------------------------

bool CINIFile::Load(CString path)
{
    m_Lines.RemoveAll();
    m_LineCount = 0;
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyNone)) return false;
    try {
        CString line;
        while (file.ReadString(line)) m_Lines.Add(TrimLine(line));
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        m_Lines.RemoveAll();
        return false;
    }
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    return true;
}

bool CINIFile::WriteTextFile(const CString& path, const CString& text)
{
    const std::string bytes = TextModeBytes(text.str());
    return SaveFileWhole(path, bytes.data(), bytes.size());
}

bool CINIFile::Save(CString path)
{
    CString text;
    for (LONG i = 0; i < m_LineCount; ++i) {
        text += m_Lines[i];
        text += '\n';
    }
    return WriteTextFile(path, text);
}

bool CINIFile::SaveNormalized(CString path)
{
    const LONG curLine = m_CurLine, sectionLine = m_SectionLine;
    const bool sectionFound = m_SectionFound;
    CString text;
    AppendSections(text, "\n");
    m_CurLine = curLine;
    m_SectionLine = sectionLine;
    m_SectionFound = sectionFound;
    return WriteTextFile(path, text);
}

void CINIFile::AppendSections(CString& out, const CString& separator)
{
    CStringArray names;
    GetSectionNames(names);
    CStringArray keys;
    for (const CString& name : names) {
        out += separator + "[" + name + "]" + separator;
        SetSection(name);
        keys.RemoveAll();
        GetKeys(keys);
        for (const CString& key : keys) out += key + "=" + GetString(key) + separator;
    }
}

void CINIFile::SetText(CString text)
{
    m_Lines.RemoveAll();
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    for (int start = 0;;) {
        const int lf = text.Find('\n', start);
        m_Lines.Add(TrimLine(lf < 0 ? text.Mid(start) : text.Mid(start, lf - start)));
        if (lf < 0) break;
        start = lf + 1;
    }
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
}

CString CINIFile::GetText(CString separator)
{
    CString text;
    for (LONG i = 0; i < m_LineCount; ++i) text += m_Lines[i] + separator;
    return text;
}

CString CINIFile::GetNormalizedText(CString separator)
{
    CString text;
    AppendSections(text, separator);
    return text;
}

LONG CINIFile::SetLines(const CStringArray& lines)
{
    m_Lines.Copy(lines);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    return m_LineCount;
}

// --- Position hooks ---------------------------------------------------------

void CINIFile::WrapPosition()
{
    if (m_CurLine >= m_LineCount || m_CurLine < 0) m_CurLine = 0;
}

void CINIFile::ClampToSection()
{
    if (m_CurLine >= m_LineCount || m_CurLine < 0 || !IsKeyLine(m_Lines[m_CurLine])) m_CurLine = m_SectionLine;
}

bool CINIFile::IsKeyLine(CString line) { return line.IsEmpty() || line[0] != '['; }

// --- Look-ups ---------------------------------------------------------------

bool CINIFile::SetSection(CString name)
{
    if (m_LineCount <= 0) return false;
    const CString pattern = "[" + name + "]";
    WrapPosition();
    const LONG start = m_CurLine;
    for (LONG n = 0; n < m_LineCount; ++n) {
        if (StartsNoCase(m_Lines[m_CurLine], pattern)) {
            m_SectionLine = m_CurLine;
            m_SectionFound = true;
            return true;
        }
        ++m_CurLine;
        WrapPosition();
        if (m_CurLine == start) break;
    }
    m_SectionFound = false;
    m_CurLine = start;
    return false;
}

CString CINIFile::LookUpKey(const CString& key, bool& found)
{
    found = false;
    if (!m_SectionFound || m_LineCount <= 0) return m_Default;
    const CString pattern = key + "=";
    WrapPosition();
    const LONG start = m_CurLine;
    for (LONG n = 0; n < m_LineCount; ++n) {
        const CString& line = m_Lines[m_CurLine];
        // The walk passes the header line; a key never matches it.
        if (IsKeyLine(line) && StartsNoCase(line, pattern)) {
            found = true;
            CString value = line.Mid(pattern.GetLength());
            TrimLeftWhite(value);
            TrimRightWhite(value);
            return value;
        }
        ++m_CurLine;
        ClampToSection();
        if (m_CurLine == start) break;
    }
    m_CurLine = start;
    return m_Default;
}

CString CINIFile::GetString(CString key)
{
    bool found = false;
    return LookUpKey(key, found);
}

CString CINIFile::GetSectionString(CString section, CString key)
{
    SetSection(section);
    return GetString(key);
}

LONG CINIFile::GetInt(CString key) { return ToLong(GetString(key)); }

LONG CINIFile::GetSectionInt(CString section, CString key)
{
    SetSection(section);
    return GetInt(key);
}

double CINIFile::GetDouble(CString key) { return ToDouble(GetString(key)); }

double CINIFile::GetSectionDouble(CString section, CString key)
{
    SetSection(section);
    return GetDouble(key);
}

bool CINIFile::GetBool(CString key) { return GetString(key).CompareNoCase("TRUE") == 0; }

bool CINIFile::GetSectionBool(CString section, CString key)
{
    SetSection(section);
    return GetBool(key);
}

void CINIFile::GetSectionNames(CStringArray& names)
{
    for (LONG i = 0; i < m_LineCount; ++i) {
        const CString& line = m_Lines[i];
        const int n = line.GetLength();
        if (n >= 2 && line[0] == '[' && line[n - 1] == ']') names.Add(line.Mid(1, n - 2));
    }
}

void CINIFile::GetKeys(CStringArray& keys)
{
    if (!m_SectionFound) return;
    for (LONG i = m_SectionLine + 1; i < m_LineCount && IsKeyLine(m_Lines[i]); ++i) {
        const CString& line = m_Lines[i];
        const int equal = line.Find('=');
        if (equal < 0) continue;
        const int semicolon = line.Find(';');
        if (semicolon >= 0 && semicolon < equal) continue;
        keys.Add(line.Left(equal));
    }
}

bool CINIFile::GetSectionKeys(CString section, CStringArray& keys)
{
    const LONG curLine = m_CurLine, sectionLine = m_SectionLine;
    const bool found = SetSection(section);
    if (found) GetKeys(keys);
    m_CurLine = curLine;
    m_SectionLine = sectionLine;
    return found;
}

// --- Edits ------------------------------------------------------------------

void CINIFile::SkipToNextSection()
{
    if (m_LineCount <= 0) return;
    if (m_CurLine < 0) m_CurLine = -1;
    if (m_CurLine >= m_LineCount) {
        m_CurLine = m_LineCount;
        return;
    }
    do {
        ++m_CurLine;
    } while (m_CurLine < m_LineCount && IsKeyLine(m_Lines[m_CurLine]));
}

bool CINIFile::AddSection(CString name)
{
    if (HasLineBreak(name)) return false;
    if (SetSection(name)) return false;
    Append("[" + name + "]");
    m_SectionLine = m_CurLine = m_LineCount - 1;
    m_SectionFound = true;
    return true;
}

bool CINIFile::SetString(CString key, CString value)
{
    if (HasLineBreak(key) || HasLineBreak(value) || !m_SectionFound) return false;
    bool found = false;
    LookUpKey(key, found);
    const CString line = key + "=" + value;
    if (found) {
        m_Lines[m_CurLine] = line;
        return true;
    }
    SkipToNextSection();
    InsertLine(m_CurLine, line);
    return true;
}

bool CINIFile::SetSectionString(CString section, CString key, CString value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    AddSection(section);
    return SetString(key, value);
}

bool CINIFile::DeleteSection(CString name)
{
    if (!SetSection(name)) return false;
    LONG end = m_SectionLine + 1;
    while (end < m_LineCount && IsKeyLine(m_Lines[end])) ++end;
    RemoveLines(m_SectionLine, end - m_SectionLine);
    m_SectionFound = false;
    m_SectionLine = 0;
    m_CurLine = 0;
    return true;
}

bool CINIFile::DeleteKey(CString key)
{
    if (!m_SectionFound) return false;
    bool found = false;
    LookUpKey(key, found);
    if (!found) return false;
    RemoveLines(m_CurLine, 1);
    --m_CurLine;
    return true;
}

bool CINIFile::DeleteSectionKey(CString section, CString key)
{
    if (!SetSection(section)) return false;
    return DeleteKey(key);
}
