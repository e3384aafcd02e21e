/*
 * Wraps the Windows registry API in CRegistry, which keeps one open key (m_hKey) under a root
 * handle (m_hRoot) together with its path and the root's printable name, and moves between keys by
 * reopening them by full path from the root. Each key or value call records its status, type and
 * size in m_LastError, m_ValueType and m_ValueSize, so callers can read them afterwards.
 * Collections, rectangles and points are serialized through CArchive into REG_BINARY values.
 * ExportToFile writes the current key's subtree as a REGEDIT4 text file, and ImportRegFile reads
 * such a file back section by section into keys it creates. Free functions register file types
 * under HKEY_CLASSES_ROOT, fetch their icons and search subtrees for keys whose string value
 * matches a text.
 */
#include "CRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "CSaveFile.h"
#include "CStdioFile.h"
#include "TextMode.h"

namespace {

const char kTraceSource[] = "Rerorovid\\Common\\Registry";
// A value longer than this buffer makes RegQueryValueEx fail with ERROR_MORE_DATA instead of being
// cut short, so QueryString and EnumNames fail for it.
constexpr DWORD kNameBuffer = 200;       // names and texts up to 199 characters
constexpr DWORD kBinaryBuffer = 4096;    // stored collections
constexpr DWORD kBytesBuffer = 256;      // GetBytes
constexpr int kProfileGrow = 5120;       // the profile-file buffers of the import
// Cap for SectionFits, so the sizes tried are 5120, 10240, and so on up to 30720, then 32767.
constexpr int kProfileLimit = 32767;

// A null name becomes the empty string, which the registry calls take as the default (unnamed)
// value or as an empty subkey path.
const char* NameOr(const char* name) { return name ? name : ""; }

bool HasLineBreak(const CString& text) { return text.FindOneOf("\r\n") >= 0; }

// Reads up to four bytes, low byte first, and stops early for a shorter size. For example, size 2
// with bytes 34 12 gives 0x1234, and size 0 gives 0.
DWORD LittleEndian(const BYTE* b, DWORD size)
{
    DWORD v = 0;
    for (DWORD i = 0; i < 4 && i < size; ++i) v |= DWORD(b[i]) << (8 * i);
    return v;
}

// Writes the REG_DWORD layout, low byte first: 0x12345678 becomes 78 56 34 12.
void PutLittleEndian(BYTE* b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[i] = static_cast<BYTE>(v >> (8 * i));
}

struct RootName {
    HKEY root;
    const char* name;
};
// SetRootName scans this table to find a handle's name for export headers, and RootOfName scans it
// the other way on import.
const RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"}, {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
};

// Writes text to a file with CR LF line ends; a text-mode CStdioFile makes
// them itself.
void WriteText(CFile& file, const CString& text)
{
    // dynamic_cast yields null for any file that is not a CStdioFile, and such a file takes the
    // conversion path below.
    const CStdioFile* stdio = dynamic_cast<const CStdioFile*>(&file);
    if (stdio && stdio->IsTextMode()) {
        file.Write(text.c_str(), static_cast<UINT>(text.GetLength()));
        return;
    }
    const std::string bytes = TextModeBytes(text.str());
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Bytes as "xx,xx,...", broken after column 76 with a backslash and two blanks.
void AppendBytes(CString& line, const std::vector<BYTE>& data, int column)
{
    // Lowercase digits, so a line reads like "1a,00,ff".
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        // column counts the characters already on the current line. A new line starts before any
        // byte except the first, so the trailing comma stays on the previous line, and column
        // restarts at 2 for the indent. Worked example: starting at column 10, byte i begins at
        // 10+3i, which first exceeds 76 at i=23, so the 24th byte opens the second line.
        if (i > 0 && column > 76) {
            line += "\\\n  ";
            column = 2;
        }
        line += digits[data[i] >> 4];
        line += digits[data[i] & 15];
        if (i + 1 < data.size()) {
            line += ',';
            column += 3;
        } else {
            column += 2;
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "1a,00,ff" (blanks allowed around the pairs; empty for no bytes).
bool ParseBytes(const CString& text, std::vector<BYTE>& bytes)
{
    // On a false return, bytes keeps the pairs parsed before the bad one, and the caller discards
    // them.
    bytes.clear();
    CString rest = text;
    rest.Trim();
    if (rest.IsEmpty()) return true;
    for (int start = 0;;) {
        const int comma = rest.Find(',', start);
        CString pair = comma < 0 ? rest.Mid(start) : rest.Mid(start, comma - start);
        pair.Trim();
        // Each pair must hold one or two hex digits. An empty pair, as in "1a,,ff" or after a
        // trailing comma in "1a,", fails, and "1" is read as 0x01.
        if (pair.IsEmpty() || pair.GetLength() > 2) return false;
        int v = 0;
        for (int i = 0; i < pair.GetLength(); ++i) {
            const int d = HexDigit(pair[i]);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        bytes.push_back(static_cast<BYTE>(v));
        if (comma < 0) return true;
        start = comma + 1;
    }
}

// At most eight digits, so the sum cannot overflow before the max check. Digits at or above base
// are rejected, so base 10 refuses a-f. Example: "0000ffff" in base 16 gives 65535, while a
// nine-digit text fails.
bool ParseNumber(const CString& text, int base, DWORD max, DWORD& value)
{
    if (text.IsEmpty() || text.GetLength() > 8) return false;
    unsigned long long v = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0 || d >= base) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    if (v > max) return false;
    value = static_cast<DWORD>(v);
    return true;
}

// The type number of "hex(...)": decimal as the export writes it ("%d", so
// negative from 2^31), else up to eight hexadecimal digits.
bool ParseType(const CString& text, DWORD& type)
{
    // Decimal is tried first, so "10" means type 10, not 16, and only text with a non-decimal
    // digit, such as "1f" (31), is read as hex. "-1" gives 0xFFFFFFFF, and "-2147483648" gives
    // 0x80000000.
    const bool negative = !text.IsEmpty() && text[0] == '-';
    const CString digits = negative ? text.Mid(1) : text;
    bool decimal = !digits.IsEmpty() && digits.GetLength() <= 10;
    for (int i = 0; decimal && i < digits.GetLength(); ++i) decimal = digits[i] >= '0' && digits[i] <= '9';
    if (decimal) {
        unsigned long long v = 0;
        for (int i = 0; i < digits.GetLength(); ++i) v = v * 10 + static_cast<unsigned>(digits[i] - '0');
        // A negative number may reach 2^31 and a positive one 2^32-1. Anything larger fails
        // instead of wrapping.
        if (v > (negative ? 0x80000000ull : 0xFFFFFFFFull)) return false;
        type = static_cast<DWORD>(negative ? 0 - v : v);
        return true;
    }
    // A minus sign is never combined with hex digits.
    return !negative && ParseNumber(text, 16, 0xFFFFFFFFu, type);
}

// A section of a registry text file as the profile-file functions give it:
// its name and its entries, each trimmed around its first "=".
struct ProfileSection {
    CString name;
    std::vector<CString> entries;
};

// Reads the whole file, splits it at '\n' and trims blanks, CR and Ctrl-Z. It skips empty lines
// and ';' comments and drops lines that come before the first section header. It returns false
// only when the file cannot be opened or read, so an empty file gives an empty firstLine and no
// sections.
bool ReadProfile(const char* path, CString& firstLine, std::vector<ProfileSection>& sections)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    std::string bytes;
    try {
        char buf[8192];
        for (UINT n; (n = file.Read(buf, sizeof buf)) > 0;) bytes.append(buf, n);
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    // The first line is read in text mode, which ends at a Ctrl-Z; the
    // profile functions take a Ctrl-Z for a blank.
    std::string head = bytes.substr(0, bytes.find('\n'));
    // find returns npos when there is no Ctrl-Z, and min then keeps the whole line.
    head.resize(std::min(head.size(), head.find('\x1A')));
    firstLine = CString(head);
    firstLine.Trim();
    const char blanks[] = " \t\r\n\x1A";
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        CString line(std::string_view(bytes).substr(start, end - start));
        start = end + 1;
        line.TrimLeft(blanks);
        line.TrimRight(blanks);
        if (line.IsEmpty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The name runs to the last ']', so "[A]B]" gives "A]B". A '[' line with no later ']'
            // falls through and is kept as an entry.
            const int close = line.ReverseFind(']');
            if (close > 0) {
                sections.push_back({line.Mid(1, close - 1), {}});
                continue;
            }
        }
        // Entries that come before any header have no section and are dropped.
        if (sections.empty()) continue;
        const int equal = line.Find('=');
        if (equal >= 0) {
            // Only blanks around the first '=' are removed: "\"x\"  =  dword:1" becomes
            // "\"x\"=dword:1".
            CString name = line.Left(equal), value = line.Mid(equal + 1);
            name.TrimRight(" \t");
            value.TrimLeft(" \t");
            line = name + "=" + value;
        }
        sections.back().entries.push_back(line);
    }
    return true;
}

// The characters the profile functions need for a section: each entry and
// its zero, then the final zero. The import's buffer grows by 5,120
// characters up to 32,767; a buffer that is full (the result is the size
// minus 2) does not hold the section.
bool SectionFits(const ProfileSection& section)
{
    // Worked example: entries totalling 5117 characters with their zeros fit the first buffer,
    // because 5117 < 5118. At 5118 the 10240 buffer is tried. At the 32767 cap, at most 32764
    // characters fit, and a larger section returns false.
    long long needed = 0;
    for (const CString& e : section.entries) needed += e.GetLength() + 1;
    for (int size = kProfileGrow;; size += kProfileGrow) {
        if (size > kProfileLimit) size = kProfileLimit;
        if (needed < size - 2) return true;
        if (size == kProfileLimit) return false;
    }
}

// Returns null when the name matches no entry of kRoots.
HKEY RootOfName(const CString& name)
{
    for (const RootName& r : kRoots)
        if (name == r.name) return r.root;
    return nullptr;
}

// Writes the entries of one section into key; false when any is not written.
bool ImportEntries(HKEY key, const std::vector<CString>& entries)
{
    // A bad entry only marks the result false; the later entries are still written.
    bool ok = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CString& entry = entries[i];
        const int equal = entry.Find('=');
        if (equal < 0) {
            ok = false;
            continue;
        }
        const CString quoted = entry.Left(equal);
        // Drops the first and last character of the part before '=', the quotes of an exported
        // name.
        const CString name = quoted.Mid(1, quoted.GetLength() - 2);
        CString data = entry.Mid(equal + 1);
        LSTATUS r = ERROR_SUCCESS;
        if (!data.IsEmpty() && data[0] == '"') {
            // The quotes are dropped the same way, and the stored size counts the terminating
            // zero, as a REG_SZ needs.
            const CString text = data.Mid(1, data.GetLength() - 2);
            r = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.GetLength() + 1));
        } else if (data.Left(6) == "dword:") {
            DWORD v = 0;
            // At most eight hex digits, as the export writes with "%08x".
            if (!ParseNumber(data.Mid(6), 16, 0xFFFFFFFFu, v)) {
                ok = false;
                continue;
            }
            BYTE b[4];
            PutLittleEndian(b, v);
            r = RegSetValueEx(key, name, 0, REG_DWORD, b, 4);
        } else if (data.Left(3) == "hex") {
            DWORD type = REG_BINARY;
            // "hex:" has its colon at 3 and stays REG_BINARY. "hex(7):" has its ')' at 5 and colon
            // at 6, so type becomes 7. "hex():" fails because close must exceed 4.
            int colon = data.Find(':');
            bool valid = colon == 3;
            if (!valid && data.GetLength() > 4 && data[3] == '(') {
                const int close = data.Find(')');
                const CString number = close > 4 ? data.Mid(4, close - 4) : CString();
                valid = close > 4 && colon == close + 1 && ParseType(number, type);
            }
            // Continuation lines end with a backslash.
            CString bytesText = valid ? data.Mid(colon + 1) : CString();
            // Each trailing backslash is cut and the next entry appended. i moves past that entry,
            // so the outer loop does not import it again. Example: "01,\\" followed by "02" gives
            // "01,02". A backslash on the last entry just ends the loop.
            while (!bytesText.IsEmpty() && bytesText[bytesText.GetLength() - 1] == '\\') {
                bytesText = bytesText.Left(bytesText.GetLength() - 1);
                if (i + 1 >= entries.size()) break;
                bytesText += entries[++i];
            }
            std::vector<BYTE> bytes;
            if (!valid || !ParseBytes(bytesText, bytes)) {
                ok = false;
                continue;
            }
            r = RegSetValueEx(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
        } else {
            ok = false;
            continue;
        }
        // A failed write only clears ok; the loop goes on with the next entry.
        if (r != ERROR_SUCCESS) ok = false;
    }
    return ok;
}

}  // namespace

// Its body is empty, so the trace call in EnumNames has no effect.
void RegistryTrace(DWORD, const char*, const char*, int) {}

// --- Keys ---------------------------------------------------------------------

CRegistry::CRegistry(HKEY root, DWORD access)
    : m_LastError(ERROR_SUCCESS),
      m_ValueType(0),
      m_ValueSize(0),
      m_hKey(root),
      m_hRoot(root),
      m_Access(access)
{
    // m_hKey starts as the root handle itself with an empty path, so value calls before any Open
    // act on the root.
    SetRootName();
}

CRegistry::~CRegistry() { Close(); }

// Used for calls that read no value: the status is kept, and type and size are reset so stale
// value data is not reported.
void CRegistry::KeyCall(LSTATUS code)
{
    m_LastError = static_cast<DWORD>(code);
    m_ValueType = 0;
    m_ValueSize = 0;
}

void CRegistry::CloseKey(HKEY key)
{
    if (key) RegCloseKey(key);
}

// Leaves m_hKey null; the destructor also calls it.
void CRegistry::Close()
{
    CloseKey(m_hKey);
    m_hKey = nullptr;
}

// The name keeps a trailing backslash, so an export header is simply m_RootName + m_Path. For an
// unknown handle it returns false and leaves m_RootName as it was.
bool CRegistry::SetRootName()
{
    for (const RootName& r : kRoots)
        if (m_hRoot == r.root) {
            m_RootName = CString(r.name) + "\\";
            return true;
        }
    return false;
}

// Adds one backslash unless the path is empty or already ends with one.
void CRegistry::AddBackslash()
{
    if (!m_Path.IsEmpty() && m_Path[m_Path.GetLength() - 1] != '\\') m_Path += '\\';
}

// Removes at most one trailing backslash: "Software\\X\\" becomes "Software\\X".
void CRegistry::RemoveBackslash()
{
    if (!m_Path.IsEmpty() && m_Path[m_Path.GetLength() - 1] == '\\') m_Path = m_Path.Left(m_Path.GetLength() - 1);
}

bool CRegistry::Open(HKEY root, const char* path, DWORD access)
{
    // The old key is closed before anything else, so after a failure no key is open even though
    // root, path and name are put back.
    Close();
    const HKEY oldRoot = m_hRoot;
    const CString oldPath = m_Path, oldName = m_RootName;
    m_hRoot = root;
    m_Path = NameOr(path);
    m_Access = access;
    RemoveBackslash();
    if (!SetRootName()) {
        m_hRoot = oldRoot;
        m_Path = oldPath;
        KeyCall(static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
        return false;
    }
    HKEY key = nullptr;
    const LSTATUS r = RegOpenKeyEx(m_hRoot, m_Path, 0, m_Access, &key);
    KeyCall(r);
    if (r != ERROR_SUCCESS) {
        m_hRoot = oldRoot;
        m_Path = oldPath;
        m_RootName = oldName;
        return false;
    }
    m_hKey = key;
    return true;
}

// Leading backslashes of name and trailing ones of the result are removed. Example: m_Path
// "Software\\A" with "\\B\\" gives "Software\\A\\B". A null name gives m_Path itself.
CString CRegistry::JoinPath(const char* name) const
{
    CString sub = NameOr(name);
    while (!sub.IsEmpty() && sub[0] == '\\') sub = sub.Mid(1);
    CString path = m_Path;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\' && !sub.IsEmpty()) path += '\\';
    path += sub;
    while (!path.IsEmpty() && path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);
    return path;
}

// The new key is opened from the root before the old one is closed, so on failure the old key and
// path stay current. Creating always asks for KEY_ALL_ACCESS, whatever m_Access holds.
bool CRegistry::MoveTo(const CString& path, bool create)
{
    HKEY key = nullptr;
    const LSTATUS r = create ? RegCreateKeyEx(m_hRoot, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                              nullptr, &key, nullptr)
                             : RegOpenKeyEx(m_hRoot, path, 0, m_Access, &key);
    KeyCall(r);
    if (r != ERROR_SUCCESS) return false;
    CloseKey(m_hKey);
    m_hKey = key;
    m_Path = path;
    return true;
}

bool CRegistry::OpenSubKey(const char* name) { return MoveTo(JoinPath(name), false); }

bool CRegistry::CreateSubKey(const char* name) { return MoveTo(JoinPath(name), true); }

// Drops count trailing components: "A\\B\\C" up 2 gives "A". Going past the top gives the empty
// path, which reopens the root.
bool CRegistry::GoUp(int count)
{
    CString path = m_Path;
    for (int i = 0; i < count && !path.IsEmpty(); ++i) {
        const int slash = path.ReverseFind('\\');
        path = slash < 0 ? CString() : path.Left(slash);
    }
    return MoveTo(path, false);
}

// At the root there is nothing to delete, so it reports ERROR_ACCESS_DENIED. Otherwise it moves to
// the parent and deletes the last path component there. On failure it returns to the old key and
// reports the delete's error. RegDeleteKey does not remove a key that still has subkeys.
bool CRegistry::DeleteCurrentKey()
{
    if (m_Path.IsEmpty()) {
        KeyCall(static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
        return false;
    }
    const CString oldPath = m_Path;
    const int slash = oldPath.ReverseFind('\\');
    const CString name = slash < 0 ? oldPath : oldPath.Mid(slash + 1);
    if (!GoUp(1)) return false;
    const LSTATUS r = RegDeleteKey(m_hKey, name);
    if (r != ERROR_SUCCESS) {
        MoveTo(oldPath, false);
        KeyCall(r);
        return false;
    }
    KeyCall(r);
    return true;
}

bool CRegistry::DeleteSubKey(const char* name)
{
    // Deletes a direct child of the current key; the cursor does not move.
    const LSTATUS r = RegDeleteKey(m_hKey, NameOr(name));
    KeyCall(r);
    return r == ERROR_SUCCESS;
}

// --- Values -------------------------------------------------------------------

bool CRegistry::SetValue(const char* name, DWORD type, const void* data, DWORD size, LONG reportedType)
{
    // m_ValueType gets reportedType rather than the stored type, so SetBool stores REG_DWORD but
    // reports typeBool, and SetRect reports typeRect.
    const LSTATUS r = RegSetValueEx(m_hKey, NameOr(name), 0, type, static_cast<const BYTE*>(data), size);
    m_LastError = static_cast<DWORD>(r);
    m_ValueType = reportedType;
    m_ValueSize = static_cast<LONG>(size);
    return r == ERROR_SUCCESS;
}

bool CRegistry::SetString(const char* name, const char* text)
{
    const CString t = NameOr(text);
    return SetValue(name, REG_SZ, t.c_str(), static_cast<DWORD>(t.GetLength() + 1), REG_SZ);
}

// Values of any type are read; the actual type goes to m_ValueType. The zeroed buffer and strnlen
// bound the text at the first zero within the returned bytes. On failure text is left unchanged.
bool CRegistry::QueryString(const char* name, CString& text)
{
    char buffer[kNameBuffer] = {};
    DWORD type = 0, size = sizeof buffer;
    const LSTATUS r = RegQueryValueEx(m_hKey, NameOr(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    m_LastError = static_cast<DWORD>(r);
    m_ValueType = static_cast<LONG>(type);
    m_ValueSize = static_cast<LONG>(size);
    if (r != ERROR_SUCCESS) return false;
    text = CString(buffer, static_cast<int>(strnlen(buffer, size)));
    return true;
}

bool CRegistry::SetDWord(const char* name, DWORD value)
{
    BYTE b[4];
    PutLittleEndian(b, value);
    return SetValue(name, REG_DWORD, b, 4, REG_DWORD);
}

bool CRegistry::SetDWord(const char* name, LONG value) { return SetDWord(name, static_cast<DWORD>(value)); }

// A value shorter than four bytes is read through LittleEndian with its own size. A longer one
// fails with ERROR_MORE_DATA.
bool CRegistry::GetDWord(const char* name, DWORD& value)
{
    BYTE b[4] = {};
    DWORD type = 0, size = sizeof b;
    const LSTATUS r = RegQueryValueEx(m_hKey, NameOr(name), nullptr, &type, b, &size);
    m_LastError = static_cast<DWORD>(r);
    m_ValueType = static_cast<LONG>(type);
    m_ValueSize = static_cast<LONG>(size);
    if (r != ERROR_SUCCESS) return false;
    value = LittleEndian(b, size);
    return true;
}

bool CRegistry::GetDWord(const char* name, LONG& value)
{
    DWORD v = 0;
    if (!GetDWord(name, v)) return false;
    value = static_cast<LONG>(v);
    return true;
}

bool CRegistry::SetBool(const char* name, bool value)
{
    BYTE b[4];
    PutLittleEndian(b, value ? 1 : 0);
    return SetValue(name, REG_DWORD, b, 4, typeBool);
}

// m_ValueType becomes typeBool even when the read fails.
bool CRegistry::GetBool(const char* name, bool& value)
{
    DWORD v = 0;
    const bool ok = GetDWord(name, v);
    m_ValueType = typeBool;
    if (ok) value = v != 0;
    return ok;
}

// Serialize is not const, hence the cast. Any exception during serialization is reported as
// ERROR_INVALID_DATA without writing.
bool CRegistry::StoreObject(const char* name, const CObject& object, LONG reportedType)
{
    CMemFile memory;
    try {
        CArchive ar(&memory, CArchive::store);
        const_cast<CObject&>(object).Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        KeyCall(static_cast<LSTATUS>(ERROR_INVALID_DATA));
        return false;
    }
    const std::vector<BYTE>& bytes = memory.GetData();
    return SetValue(name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()), reportedType);
}

bool CRegistry::SetBinary(const char* name, const CStringList& list) { return StoreObject(name, list, REG_BINARY); }
bool CRegistry::SetBinary(const char* name, const CByteArray& array) { return StoreObject(name, array, REG_BINARY); }
bool CRegistry::SetBinary(const char* name, const CDWordArray& array) { return StoreObject(name, array, REG_BINARY); }
bool CRegistry::SetBinary(const char* name, const CWordArray& array) { return StoreObject(name, array, REG_BINARY); }
bool CRegistry::SetBinary(const char* name, const CStringArray& array) { return StoreObject(name, array, REG_BINARY); }

// Values over 4096 bytes fail. On success the vector is trimmed to the bytes actually read.
bool CRegistry::QueryBinary(const char* name, std::vector<BYTE>& bytes)
{
    bytes.assign(kBinaryBuffer, 0);
    DWORD type = 0, size = kBinaryBuffer;
    const LSTATUS r = RegQueryValueEx(m_hKey, NameOr(name), nullptr, &type, bytes.data(), &size);
    m_LastError = static_cast<DWORD>(r);
    m_ValueType = static_cast<LONG>(type);
    m_ValueSize = static_cast<LONG>(size);
    if (r != ERROR_SUCCESS) return false;
    bytes.resize(size);
    return true;
}

// When the value is not REG_BINARY, a collection (reportedType 0) is left as it was and true is
// returned, while a rectangle or point fails. Loading into a fresh array keeps the caller's array
// untouched when the archive is bad.
template <typename Array>
bool CRegistry::LoadArray(const char* name, Array& array, LONG reportedType)
{
    std::vector<BYTE> bytes;
    if (!QueryBinary(name, bytes)) return false;
    if (m_ValueType != static_cast<LONG>(REG_BINARY)) {
        // A collection stays as it was; a rectangle or point is missing.
        if (reportedType == 0) return true;
        m_LastError = ERROR_INVALID_DATA;
        return false;
    }
    Array loaded;
    try {
        CMemFile memory(std::move(bytes));
        CArchive ar(&memory, CArchive::load);
        loaded.Serialize(ar);
    } catch (const CException&) {
        m_LastError = ERROR_INVALID_DATA;
        return false;
    }
    // The result takes the caller's current element count: stored elements past it are dropped,
    // and missing ones are added by SetSize. GetRect and GetPoint presize to 5 for this reason.
    loaded.SetSize(array.GetSize());
    array.Copy(loaded);
    return true;
}

// A non-binary value leaves list unchanged and returns true. The list is replaced only after the
// whole archive has loaded.
bool CRegistry::GetBinary(const char* name, CStringList& list)
{
    std::vector<BYTE> bytes;
    if (!QueryBinary(name, bytes)) return false;
    if (m_ValueType != static_cast<LONG>(REG_BINARY)) return true;
    CStringList loaded;
    try {
        CMemFile memory(std::move(bytes));
        CArchive ar(&memory, CArchive::load);
        loaded.Serialize(ar);
    } catch (const CException&) {
        m_LastError = ERROR_INVALID_DATA;
        return false;
    }
    list.RemoveAll();
    list.AddTail(loaded);
    return true;
}

bool CRegistry::GetBinary(const char* name, CByteArray& array) { return LoadArray(name, array, 0); }
bool CRegistry::GetBinary(const char* name, CDWordArray& array) { return LoadArray(name, array, 0); }
bool CRegistry::GetBinary(const char* name, CWordArray& array) { return LoadArray(name, array, 0); }
bool CRegistry::GetBinary(const char* name, CStringArray& array) { return LoadArray(name, array, 0); }

bool CRegistry::GetBytes(const char* name, BYTE* buffer, DWORD& length)
{
    BYTE bytes[kBytesBuffer];
    // At most min(length, 256) bytes are read, and a larger value fails. On success length becomes
    // the bytes read: a caller length of 10 with a 4-byte value gives 4.
    DWORD type = 0, size = length < kBytesBuffer ? length : kBytesBuffer;
    const LSTATUS r = RegQueryValueEx(m_hKey, NameOr(name), nullptr, &type, bytes, &size);
    m_LastError = static_cast<DWORD>(r);
    m_ValueType = static_cast<LONG>(type);
    m_ValueSize = static_cast<LONG>(size);
    if (r != ERROR_SUCCESS) return false;
    if (size) std::memcpy(buffer, bytes, size);
    length = size;
    return true;
}

bool CRegistry::SetRect(const char* name, const RECT& rect)
{
    // Stored as five DWORDs in the order top, bottom, left, right, 0; GetRect reads the same
    // order.
    CDWordArray a;
    a.Add(static_cast<DWORD>(rect.top));
    a.Add(static_cast<DWORD>(rect.bottom));
    a.Add(static_cast<DWORD>(rect.left));
    a.Add(static_cast<DWORD>(rect.right));
    a.Add(0);
    return StoreObject(name, a, typeRect);
}

bool CRegistry::GetRect(const char* name, RECT& rect)
{
    CDWordArray a;
    a.SetSize(5);
    if (!LoadArray(name, a, typeRect)) return false;
    rect.top = static_cast<LONG>(a[0]);
    rect.bottom = static_cast<LONG>(a[1]);
    rect.left = static_cast<LONG>(a[2]);
    rect.right = static_cast<LONG>(a[3]);
    m_ValueType = typeRect;
    // Four LONGs of four bytes each.
    m_ValueSize = 16;
    return true;
}

bool CRegistry::SetPoint(const char* name, const POINT& point)
{
    // x, y and three zeros, so points use the same five-element layout as rectangles.
    CDWordArray a;
    a.Add(static_cast<DWORD>(point.x));
    a.Add(static_cast<DWORD>(point.y));
    a.Add(0);
    a.Add(0);
    a.Add(0);
    return StoreObject(name, a, typePoint);
}

bool CRegistry::GetPoint(const char* name, POINT& point)
{
    CDWordArray a;
    a.SetSize(5);
    if (!LoadArray(name, a, typePoint)) return false;
    point.x = static_cast<LONG>(a[0]);
    point.y = static_cast<LONG>(a[1]);
    m_ValueType = typePoint;
    // Two LONGs of four bytes each.
    m_ValueSize = 8;
    return true;
}

bool CRegistry::DeleteValue(const char* name)
{
    const LSTATUS r = RegDeleteValue(m_hKey, NameOr(name));
    KeyCall(r);
    return r == ERROR_SUCCESS;
}

// --- Listing ------------------------------------------------------------------

bool CRegistry::EnumNames(bool subKeys, CStringArray* array, CStringList* list)
{
    DWORD count = 0;
    // The count is taken first, and then each index from 0 to count-1 is fetched. A failure at any
    // index fails the whole call, keeping the names already added.
    LSTATUS r = RegQueryInfoKey(m_hKey, nullptr, nullptr, nullptr, subKeys ? &count : nullptr, nullptr, nullptr,
                                subKeys ? nullptr : &count, nullptr, nullptr, nullptr, nullptr);
    KeyCall(r);
    if (r != ERROR_SUCCESS) return false;
    // Outputs are cleared only after the count succeeds, so a failed count leaves them as they
    // were.
    if (array) array->RemoveAll();
    if (list) list->RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        char name[kNameBuffer];
        DWORD length = kNameBuffer;
        r = subKeys ? RegEnumKeyEx(m_hKey, i, name, &length, nullptr, nullptr, nullptr, nullptr)
                    : RegEnumValue(m_hKey, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) {
            KeyCall(r);
            RegistryTrace(static_cast<DWORD>(r), subKeys ? "RegEnumKeyEx" : "RegEnumValue", kTraceSource, __LINE__);
            return false;
        }
        // On return, length holds the name's characters without the terminating zero.
        const CString found(name, static_cast<int>(length));
        if (array) array->Add(found);
        if (list) list->AddTail(found);
    }
    return true;
}

bool CRegistry::EnumSubKeys(CStringArray& names) { return EnumNames(true, &names, nullptr); }

bool CRegistry::EnumSubKeys(CStringList& names) { return EnumNames(true, nullptr, &names); }

bool CRegistry::EnumValues(CStringArray& names) { return EnumNames(false, &names, nullptr); }

// --- Registry text files --------------------------------------------------------

bool CRegistry::ExportValues(CFile& file, bool& refused)
{
    CStringArray names;
    if (!EnumValues(names)) return false;
    for (const CString& name : names) {
        // A line break would end the line early and change the file; the
        // importer takes the name up to the first "=".
        if (HasLineBreak(name) || name.Find('=') >= 0) {
            refused = true;
            continue;
        }
        CString line = name.IsEmpty() ? CString("@=") : "\"" + name + "\"=";
        DWORD type = 0, size = 0;
        // The first call only asks for the size. The second reads the data and is skipped for an
        // empty value, which is written with no bytes.
        LSTATUS r = RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (r == ERROR_SUCCESS && size) r = RegQueryValueEx(m_hKey, name, nullptr, &type, data.data(), &size);
        m_LastError = static_cast<DWORD>(r);
        m_ValueType = static_cast<LONG>(type);
        m_ValueSize = static_cast<LONG>(size);
        if (r != ERROR_SUCCESS) return false;
        data.resize(size);
        if (type == REG_SZ) {
            const auto zero = std::find(data.begin(), data.end(), BYTE(0));
            // The text runs to the first zero, or to the end when there is none.
            const CString text(reinterpret_cast<const char*>(data.data()), static_cast<int>(zero - data.begin()));
            if (HasLineBreak(text)) {
                refused = true;
                continue;
            }
            line += "\"" + text + "\"";
        } else if (type == REG_BINARY) {
            // Bytes start after the line so far plus the four characters of "hex:", and
            // AppendBytes wraps from there.
            const int column = line.GetLength() + 4;
            line += "hex:";
            AppendBytes(line, data, column);
        } else if (type == REG_DWORD && data.size() == 4) {
            CString number;
            number.Format("dword:%08x", LittleEndian(data.data(), 4));
            line += number;
        } else {
            // 7 is the length of "hex(n):" for a one-digit type number.
            const int column = line.GetLength() + 7;
            CString prefix;
            // "%d" writes types from 2^31 as negative numbers, which ParseType accepts.
            prefix.Format("hex(%d):", static_cast<int>(type));
            line += prefix;
            AppendBytes(line, data, column);
        }
        WriteText(file, line + "\n");
    }
    // A blank line ends each section.
    WriteText(file, "\n");
    return true;
}

bool CRegistry::ExportTree(CFile& file, bool& refused)
{
    // Writes the header, the values and then each subkey depth first, using OpenSubKey and
    // GoUp(1), so m_Path always names the key being written. On the first failure it returns with
    // the cursor possibly deeper, and the callers move it back.
    WriteText(file, "[" + m_RootName + m_Path + "]\n");
    if (!ExportValues(file, refused)) return false;
    CStringArray subKeys;
    if (!EnumSubKeys(subKeys)) return false;
    for (const CString& name : subKeys) {
        // A subkey name with a line break would break its header line, so that subtree is skipped
        // and flagged.
        if (HasLineBreak(name)) {
            refused = true;
            continue;
        }
        if (!OpenSubKey(name)) return false;
        const bool ok = ExportTree(file, refused);
        if (!GoUp(1) || !ok) return false;
    }
    return true;
}

// Writes into a file that is already open, without the REGEDIT4 line. It returns false if any
// entry was refused, even though the rest was written.
bool CRegistry::ExportKey(CFile& file)
{
    const CString path = m_Path;
    bool refused = false;
    bool ok = false;
    try {
        ok = ExportTree(file, refused);
    } catch (const CFileException&) {
        ok = false;
    }
    // Moves back to the key the export started from if a failure left the cursor elsewhere.
    if (m_Path != path) MoveTo(path, false);
    return ok && !refused;
}

bool CRegistry::ExportToFile(const char* path)
{
    CSaveFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return false;
    const CString start = m_Path;
    bool refused = false;
    bool ok = false;
    try {
        WriteText(file, "REGEDIT4\n\n");
        ok = ExportTree(file, refused);
        // Commit is called only after the whole tree was written, and Abort otherwise. With
        // refused entries the file is still committed, but the call returns false.
        if (ok) file.Commit();
    } catch (const CFileException&) {
        ok = false;
    }
    if (!ok) file.Abort();
    if (m_Path != start) MoveTo(start, false);
    return ok && !refused;
}

bool CRegistry::ImportRegFile(const char* path)
{
    CString firstLine;
    std::vector<ProfileSection> sections;
    // After trimming, the first line must be exactly "REGEDIT4".
    if (!ReadProfile(path, firstLine, sections) || firstLine != "REGEDIT4") return false;
    bool ok = true;
    for (const ProfileSection& section : sections) {
        // A section too large stops the import at once, leaving earlier sections written. Other
        // failures only make the result false.
        if (!SectionFits(section)) return false;
        const int slash = section.name.Find('\\');
        const HKEY root = RootOfName(slash < 0 ? section.name : section.name.Left(slash));
        if (!root) {
            ok = false;
            continue;
        }
        // A header with just a root name, such as "[HKEY_CURRENT_USER]", gives an empty path, and
        // values are written into the root itself.
        const CString keyPath = slash < 0 ? CString() : section.name.Mid(slash + 1);
        HKEY key = nullptr;
        if (RegCreateKeyEx(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr) != ERROR_SUCCESS) {
            ok = false;
            continue;
        }
        if (!ImportEntries(key, section.entries)) ok = false;
        RegCloseKey(key);
    }
    return ok;
}

// --- File types and searches ------------------------------------------------------

namespace {

// "txt" becomes ".txt", and a null or empty extension becomes ".".
CString WithDot(const char* extension)
{
    CString e = NameOr(extension);
    if (e.IsEmpty() || e[0] != '.') e = "." + e;
    return e;
}

// Visits the open key and its subtree depth first; true once firstOnly found one.
bool FindInTree(CRegistry& reg, const char* valueName, const CString& wanted, CStringArray& found, bool firstOnly)
{
    CString value;
    if (reg.QueryString(valueName, value)) {
        value.MakeUpper();
        if (value == wanted) {
            found.Add(reg.m_Path);
            if (firstOnly) return true;
        }
    }
    CStringArray subKeys;
    if (!reg.EnumSubKeys(subKeys)) return false;
    for (const CString& name : subKeys) {
        if (!reg.OpenSubKey(name)) continue;
        const bool stop = FindInTree(reg, valueName, wanted, found, firstOnly);
        reg.GoUp(1);
        if (stop) return true;
    }
    return false;
}

void FindKeys(HKEY root, const char* path, const char* valueName, const char* text, CStringArray& found,
              bool firstOnly)
{
    // The constructor's root is replaced by Open. The search only reads, and if the start key
    // cannot be opened, found stays unchanged.
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    if (!reg.Open(root, path, KEY_READ)) return;
    CString wanted = NameOr(text);
    wanted.MakeUpper();
    FindInTree(reg, NameOr(valueName), wanted, found, firstOnly);
}

}  // namespace

bool RegisterFileType(const char* extension, const char* programPath, const char* documentType, bool force,
                      LONG iconIndex)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    // The chain stops at the first failing step, leaving the keys made before it. Without force,
    // an existing extension key makes it return false at once.
    if (!reg.Open(HKEY_CLASSES_ROOT, "", KEY_ALL_ACCESS)) return false;
    const CString ext = WithDot(extension);
    if (!force && reg.OpenSubKey(ext)) return false;
    CString icon;
    icon.Format("%s,%ld", NameOr(programPath), iconIndex);
    const CString command = "\"" + CString(NameOr(programPath)) + "\" \"%1\"";
    // Order of steps: the extension's default value names documentType. documentType\DefaultIcon
    // is set to "program,index". documentType\shell\Open\command and shell\OpenAs\command are both
    // set to the quoted program followed by "\"%1\"". GoUp(2) goes from Open\command back to
    // shell.
    return reg.CreateSubKey(ext) && reg.SetString("", documentType) && reg.GoUp(1) &&
           reg.CreateSubKey(documentType) && reg.CreateSubKey("DefaultIcon") && reg.SetString("", icon) &&
           reg.GoUp(1) && reg.CreateSubKey("shell") && reg.CreateSubKey("Open") && reg.CreateSubKey("command") &&
           reg.SetString("", command) && reg.GoUp(2) && reg.CreateSubKey("OpenAs") &&
           reg.CreateSubKey("command") && reg.SetString("", command);
}

bool IsFileTypeRegistered(const char* extension)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    // True when the extension key can be opened with full access.
    return reg.Open(HKEY_CLASSES_ROOT, WithDot(extension), KEY_ALL_ACCESS);
}

HICON GetFileTypeIcon(const char* extension, bool large)
{
    const CString ext = WithDot(extension);
    // "." is what WithDot makes from an empty or null extension.
    if (ext == ".") return nullptr;
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    CString type, icon;
    // The extension's default value names the type, and the type's DefaultIcon default value gives
    // "file,index". Otherwise the fallback for ".abc" is "abcfile\\DefaultIcon".
    const bool found = reg.Open(HKEY_CLASSES_ROOT, ext, KEY_ALL_ACCESS) && reg.QueryString("", type) &&
                       reg.Open(HKEY_CLASSES_ROOT, type + "\\DefaultIcon", KEY_ALL_ACCESS) &&
                       reg.QueryString("", icon);
    if (!found) {
        const CString fallback = ext.Mid(1) + "file\\" + "DefaultIcon";
        if (!reg.Open(HKEY_CLASSES_ROOT, fallback, KEY_ALL_ACCESS) || !reg.QueryString("", icon)) return nullptr;
    }
    // Split at the last comma: "app.exe,-3" gives file "app.exe" and index -3. Without a comma the
    // index is 0.
    const int comma = icon.ReverseFind(',');
    const CString file = comma < 0 ? icon : icon.Left(comma);
    LONG index = 0;
    if (comma >= 0) {
        const CString number = icon.Mid(comma + 1);
        const char* p = number.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        index = static_cast<LONG>(std::strtol(p, nullptr, 10));
    }
    HICON handle = nullptr;
    // Fills only the large or only the small slot. The handle stays null when no icon is
    // extracted, and the caller owns any icon returned.
    ExtractIconEx(file, index, large ? &handle : nullptr, large ? nullptr : &handle, 1);
    return handle;
}

void FindKeysWithValue(HKEY root, const char* path, const char* valueName, const char* text, CStringArray& found)
{
    // Collects every matching key below path.
    FindKeys(root, path, valueName, text, found, false);
}

CString FindKeyWithValue(HKEY root, const char* path, const char* valueName, const char* text)
{
    CStringArray found;
    FindKeys(root, path, valueName, text, found, true);
    // Returns the first match found depth first, or the empty string when none matches.
    return found.IsEmpty() ? CString() : found[0];
}
