/*
 * Holds settings as a map from key names to text values, each key checked against a table of
 * KeyInfo rows that gives name, type, default, minimum and maximum, the table ending at id 0. Init
 * must run first: it binds the table, builds the path macros and may fill defaults, and every
 * getter and setter fails while no table is bound. SetValue normalises booleans and clamps
 * integers, and the typed setters, "KEY...=value;" text lists and INI files all pass through it;
 * archives load pairs into the map directly. Keeping history copies the previous value under the
 * name with one extra "_" per level. GetString can expand path macros into several ';'-separated
 * alternatives.
 */
#include "CVelmoraParms.h"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CArchive.h"
#include "CINIFile.h"
#include "CRegistry.h"
#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "TextMode.h"

// Class registration for archives, schema 1.
IMPLEMENT_SERIAL(CVelmoraParms, CObject, 1)

namespace {

// The look-up result that marks a key missing from the settings file.
const char* const kMissing = "!!!INI ERROR!!!";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// As the C function atoi, saturating at the 32-bit bounds.
LONG ToNumber(const CString& text)
{
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // Digits past the bound are still read, but n is held at 2147483648 so a negated value
        // lands exactly on INT32_MIN. Examples: "-99999999999" gives -2147483648, "+12abc" gives
        // 12, and an empty or non-numeric text gives 0.
        if (n > static_cast<long long>(INT32_MAX) + 1) n = static_cast<long long>(INT32_MAX) + 1;
    }
    if (negative) n = -n;
    // A positive overflow is cut to INT32_MAX.
    if (n > INT32_MAX) n = INT32_MAX;
    return static_cast<LONG>(n);
}

CString Decimal(LONG n)
{
    CString s;
    s.Format("%d", static_cast<int>(n));
    return s;
}

bool HasLineBreak(const CString& text) { return text.str().find_first_of("\r\n") != std::string::npos; }

// A key's value that no line of the settings file can hold: nothing is written.
bool ValueNotWritable()
{
    // The caller reads the reason through GetLastError.
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

CString WithoutTrailingBackslash(CString path)
{
    // Only one trailing backslash is removed, which leaves Expand to add its own separator.
    if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);
    return path;
}

}  // namespace

CVelmoraParms::CVelmoraParms() : m_pKeyTable(nullptr), m_nKeyCount(0), m_PairPos(nullptr) {}

CVelmoraParms::CVelmoraParms(const CVelmoraParms& other)
    : CObject(other), m_pKeyTable(nullptr), m_nKeyCount(0), m_PairPos(nullptr)
{
    // The copy gets the same table and rebuilt macros, then all values, history entries included.
    Init(other.m_pKeyTable, false, other.m_SubKey);
    CopyValues(other);
}

CVelmoraParms::~CVelmoraParms() = default;

bool CVelmoraParms::Init(const KeyInfo* table, bool setDefaults, const CString& subKey)
{
    // Macros are built before the table is checked, so even an Init with a null table leaves them
    // set.
    BuildMacros(subKey);
    m_SubKey = subKey;
    m_pKeyTable = table;
    m_nKeyCount = 0;
    if (!table) return false;
    // The key count is the number of rows before the id-0 terminator.
    for (const KeyInfo* row = table; row->id != 0; ++row) {
        ++m_nKeyCount;
        if (setDefaults) SetDefault(row->id);
    }
    // With defaults, true only when the map holds exactly one value per key. Entries left from
    // before, such as history entries, or rows sharing a name make it false.
    return !setDefaults || m_Values.GetCount() == m_nKeyCount;
}

// --- Key descriptors --------------------------------------------------------------------

const KeyInfo* CVelmoraParms::Row(int id) const
{
    // Linear search. Id 0 is the table's terminator and is never found.
    if (!m_pKeyTable || id == 0) return nullptr;
    for (LONG i = 0; i < m_nKeyCount; ++i)
        if (m_pKeyTable[i].id == id) return &m_pKeyTable[i];
    return nullptr;
}

const KeyInfo* CVelmoraParms::RowByName(const CString& name) const
{
    if (!m_pKeyTable) return nullptr;
    for (LONG i = 0; i < m_nKeyCount; ++i)
        if (m_pKeyTable[i].name && name.str() == m_pKeyTable[i].name) return &m_pKeyTable[i];
    return nullptr;
}

KeyInfo CVelmoraParms::FindKey(int id) const
{
    const KeyInfo* row = Row(id);
    // An unknown id gives a row with id 0 and null texts.
    return row ? *row : KeyInfo{0, nullptr, 0, 0, 0, 0, nullptr};
}

CString CVelmoraParms::GetKeyName(int id) const
{
    const KeyInfo* row = Row(id);
    return row ? CString(row->name) : CString();
}

int CVelmoraParms::GetKeyId(const CString& text) const
{
    CString name = text;
    // Accepts either a bare name or a whole "name=value" pair, with spaces around the name
    // trimmed. Unknown names give 0.
    const int eq = name.Find('=');
    if (eq >= 0) name = name.Left(eq);
    name.Trim();
    const KeyInfo* row = RowByName(name);
    return row ? row->id : 0;
}

int CVelmoraParms::GetType(int id) const
{
    const KeyInfo* row = Row(id);
    // 2 when the id is not in the table; GetMin and GetMax do the same.
    return row ? row->type : 2;
}

int CVelmoraParms::GetMin(int id) const
{
    const KeyInfo* row = Row(id);
    return row ? row->minimum : 2;
}

int CVelmoraParms::GetMax(int id) const
{
    const KeyInfo* row = Row(id);
    return row ? row->maximum : 2;
}

// --- Reading values ---------------------------------------------------------------------

bool CVelmoraParms::GetBool(int id, bool* value, bool* defaultValue) const
{
    // value is set before any check, so an unknown id leaves it true.
    if (value) *value = true;
    const KeyInfo* row = Row(id);
    if (!row) return false;
    if (defaultValue) *defaultValue = row->defaultNumber == 1;
    CString text;
    if (m_Values.Lookup(row->name, text)) {
        // Only the exact texts TRUE and FALSE count. Anything else, or a missing value, gives the
        // default and false.
        if (text == "TRUE" || text == "FALSE") {
            if (value) *value = text == "TRUE";
            return true;
        }
    }
    if (value) *value = row->defaultNumber == 1;
    return false;
}

bool CVelmoraParms::GetInt(int id, int* value, int* minimum, int* maximum, int* defaultValue) const
{
    // An unknown id gives -1 and false.
    if (value) *value = -1;
    const KeyInfo* row = Row(id);
    if (!row) return false;
    if (minimum) *minimum = row->minimum;
    if (maximum) *maximum = row->maximum;
    if (defaultValue) *defaultValue = row->defaultNumber;
    CString text;
    if (!m_Values.Lookup(row->name, text)) {
        if (value) *value = row->defaultNumber;
        return false;
    }
    LONG n = ToNumber(text);
    bool ok = true;
    // A minimum or maximum of -1 means no bound. A value clamped into range is still returned, but
    // the call reports false: with range 1 to 10, a stored "25" gives 10 and false.
    if (row->minimum != -1 && n < row->minimum) {
        n = row->minimum;
        ok = false;
    } else if (row->maximum != -1 && n > row->maximum) {
        n = row->maximum;
        ok = false;
    }
    if (value) *value = n;
    return ok;
}

bool CVelmoraParms::GetString(int id, CString* value, bool expandMacros, CString* defaultValue) const
{
    if (value) value->Empty();
    const KeyInfo* row = Row(id);
    if (!row) return false;
    if (defaultValue) *defaultValue = row->defaultText;
    CString text;
    if (!m_Values.Lookup(row->name, text)) {
        if (value) *value = row->defaultText;
        return false;
    }
    // Expansion may turn one path into several alternatives separated by ';'.
    if (value) *value = expandMacros ? Expand(text) : text;
    return true;
}

bool CVelmoraParms::HasValue(int id) const
{
    const KeyInfo* row = Row(id);
    CString text;
    return row && m_Values.Lookup(row->name, text);
}

bool CVelmoraParms::IsSameValue(int id, const CVelmoraParms* other) const
{
    const KeyInfo* row = Row(id);
    if (!row || !other) return false;
    CString mine, theirs;
    const bool hasMine = m_Values.Lookup(row->name, mine);
    const bool hasTheirs = other->m_Values.Lookup(row->name, theirs);
    if (hasMine != hasTheirs) return false;
    // Two sets that both lack the key count as the same.
    return !hasMine || mine == theirs;
}

// --- Writing values ---------------------------------------------------------------------

bool CVelmoraParms::SetValue(const CString& name, const CString& text, bool keepHistory)
{
    // Unknown names are refused, so history entries cannot be set through here.
    const KeyInfo* row = RowByName(name);
    if (!row) return false;
    // A line break would start a line of its own in the settings file and in
    // the host's command stream.
    if (HasLineBreak(text)) return false;
    // History is pushed before the new text is checked. A value later replaced by its default or
    // clamped still leaves a history level, and so does a key of unknown type.
    if (keepHistory) PushHistory(name);
    bool ok = true;
    CString stored;
    switch (row->type) {
    case KeyInfo::typeBool:
        stored = text;
        stored.MakeUpper();
        // Case is ignored and 1 or 0 are accepted: "true" is stored as TRUE, while "yes" stores
        // the key's default and gives false.
        if (stored == "1") stored = "TRUE";
        else if (stored == "0") stored = "FALSE";
        if (stored != "TRUE" && stored != "FALSE") {
            stored = row->defaultNumber != 0 ? "TRUE" : "FALSE";
            ok = false;
        }
        break;
    case KeyInfo::typeInt: {
        LONG n;
        // A text holding anything but minus signs and digits, a leading '+' or a space included,
        // falls back to the default. An empty text passes and reads as 0.
        if (text.str().find_first_not_of("-0123456789") != std::string::npos) {
            n = row->defaultNumber;
            ok = false;
        } else {
            n = ToNumber(text);
        }
        // Both bounds are checked in turn, and a clamped value is stored but reported false.
        if (row->minimum != -1 && n < row->minimum) {
            n = row->minimum;
            ok = false;
        }
        if (row->maximum != -1 && n > row->maximum) {
            n = row->maximum;
            ok = false;
        }
        stored = Decimal(n);
        break;
    }
    case KeyInfo::typeText:
        stored = text;
        break;
    default:
        return false;
    }
    // Every path that reaches here stores a value, even when ok is false.
    m_Values.SetAt(row->name, stored);
    return ok;
}

bool CVelmoraParms::SetBool(int id, bool value, bool keepHistory)
{
    const KeyInfo* row = Row(id);
    // A key of another type is refused rather than converted.
    if (!row || row->type != KeyInfo::typeBool) return false;
    return SetValue(row->name, value ? "TRUE" : "FALSE", keepHistory);
}

bool CVelmoraParms::SetInt(int id, int value, bool keepHistory)
{
    const KeyInfo* row = Row(id);
    if (!row || row->type != KeyInfo::typeInt) return false;
    return SetValue(row->name, Decimal(value), keepHistory);
}

bool CVelmoraParms::SetString(int id, const CString& text, bool keepHistory)
{
    const KeyInfo* row = Row(id);
    if (!row || row->type != KeyInfo::typeText) return false;
    return SetValue(row->name, text, keepHistory);
}

bool CVelmoraParms::SetDefault(int id)
{
    const KeyInfo* row = Row(id);
    if (!row) return false;
    switch (row->type) {
    // Defaults go through SetValue without history, so they are normalised and clamped like any
    // value.
    case KeyInfo::typeBool: return SetValue(row->name, row->defaultNumber != 0 ? "TRUE" : "FALSE");
    case KeyInfo::typeInt: return SetValue(row->name, Decimal(row->defaultNumber));
    default: return SetValue(row->name, row->defaultText);
    }
}

int CVelmoraParms::ResetToDefaults()
{
    if (!m_pKeyTable) return 0;
    // Returns the number of keys, whether or not each default was stored cleanly.
    for (LONG i = 0; i < m_nKeyCount; ++i) SetDefault(m_pKeyTable[i].id);
    return m_nKeyCount;
}

bool CVelmoraParms::RemoveValue(int id)
{
    const KeyInfo* row = Row(id);
    if (!row || !m_Values.RemoveKey(row->name)) return false;
    m_PairPos = nullptr;  // the walk may have stood on the entry removed
    return true;
}

void CVelmoraParms::RemoveAllValues()
{
    m_Values.RemoveAll();
    m_PairPos = nullptr;
}

// --- History ----------------------------------------------------------------------------
// Each entry moves one "_" deeper, the deepest first, so a chain of any
// depth needs no recursion.

void CVelmoraParms::PushHistory(const CString& name)
{
    CString current;
    m_Values.Lookup(name, current);
    CString deepest = "_" + name;
    CString held;
    int depth = 0;
    // Counts the history levels already held: with _KEYa and __KEYa present, depth is 2 and
    // deepest is ___KEYa.
    while (m_Values.Lookup(deepest, held)) {
        ++depth;
        deepest = "_" + deepest;
    }
    // deepest names the first free level; fill it from the level above.
    CString below = deepest;
    // Copies each level one deeper, starting from the bottom so that no value is overwritten
    // before it is copied: ___KEYa gets __KEYa, then __KEYa gets _KEYa.
    for (int level = depth; level > 0; --level) {
        const CString above = below.Mid(1);
        m_Values.Lookup(above, held);
        m_Values.SetAt(below, held);
        below = above;
    }
    // The newest history level takes the value the key held before the change.
    m_Values.SetAt("_" + name, current);
}

bool CVelmoraParms::Restore(const CString& name)
{
    CString current = name;
    CString value, older;
    bool restored = false;
    // Moves each level up by one while both a level and the one below it exist. With KEYa=c,
    // _KEYa=x and __KEYa=y the result is KEYa=x, _KEYa=y, __KEYa=y. Returns false when the key has
    // no history.
    while (m_Values.Lookup(current, value) && m_Values.Lookup("_" + current, older)) {
        m_Values.SetAt(current, older);
        current = "_" + current;
        restored = true;
    }
    return restored;
}

bool CVelmoraParms::RestoreValue(int id)
{
    const KeyInfo* row = Row(id);
    return row && Restore(row->name);
}

// --- Value sets -------------------------------------------------------------------------

void CVelmoraParms::CopyValues(const CVelmoraParms& other)
{
    // Copying into itself would first clear the source.
    if (&other == this) return;
    // All values are replaced, and history entries come across as well.
    m_Values.RemoveAll();
    m_PairPos = nullptr;
    CString name, value;
    for (POSITION pos = other.m_Values.GetStartPosition(); pos;) {
        other.m_Values.GetNextAssoc(pos, name, value);
        m_Values.SetAt(name, value);
    }
}

void CVelmoraParms::Merge(const CVelmoraParms& first, const CVelmoraParms& second)
{
    CString name, value;
    for (const CVelmoraParms* from : {&first, &second}) {
        const CMapStringToString pairs(from->m_Values);  // from may be this object
        for (POSITION pos = pairs.GetStartPosition(); pos;) {
            pairs.GetNextAssoc(pos, name, value);
            // second is applied after first, so on a shared name its value wins. Entries already
            // here that are in neither set stay.
            m_Values.SetAt(name, value);
        }
    }
}

void CVelmoraParms::GetDifferences(const CVelmoraParms& base, const CVelmoraParms& changed)
{
    // The copies keep the walk intact when base or changed is this object.
    const CMapStringToString pairs(changed.m_Values), held(base.m_Values);
    CString name, value, old;
    for (POSITION pos = pairs.GetStartPosition(); pos;) {
        pairs.GetNextAssoc(pos, name, value);
        // Adds names that are new in changed or whose value differs from base. Nothing is removed
        // from this set.
        if (!held.Lookup(name, old) || old != value) m_Values.SetAt(name, value);
    }
}

void CVelmoraParms::GetChanges(const CVelmoraParms& base, const CVelmoraParms& changed)
{
    const CMapStringToString pairs(changed.m_Values), held(base.m_Values);
    CString name, value, old;
    for (POSITION pos = pairs.GetStartPosition(); pos;) {
        pairs.GetNextAssoc(pos, name, value);
        // Unlike GetDifferences, names absent from base are left out.
        if (held.Lookup(name, old) && old != value) m_Values.SetAt(name, value);
    }
}

bool CVelmoraParms::IsIncludedIn(const CVelmoraParms& other) const
{
    CString name, value, theirs;
    for (POSITION pos = m_Values.GetStartPosition(); pos;) {
        m_Values.GetNextAssoc(pos, name, value);
        // Every pair here must appear in other with the same text, so an empty set is included in
        // any.
        if (!other.m_Values.Lookup(name, theirs) || theirs != value) return false;
    }
    return true;
}

bool CVelmoraParms::IsEqual(const CVelmoraParms& other) const
{
    // Equal counts together with inclusion mean the same names with the same values.
    return m_Values.GetCount() == other.m_Values.GetCount() && IsIncludedIn(other);
}

// --- Texts ------------------------------------------------------------------------------

bool CVelmoraParms::SetFromLine(const CString& line, bool keepHistory)
{
    // Only the first '=' splits the line, so a value may hold further '=' signs. Both sides are
    // trimmed.
    const int eq = line.Find('=');
    if (eq < 0) return false;
    CString name = line.Left(eq), value = line.Mid(eq + 1);
    name.Trim();
    value.Trim();
    return SetValue(name, value, keepHistory);
}

bool CVelmoraParms::SetFromText(const CString& text, bool keepHistory)
{
    // Pairs are found by the text KEY, so only key names holding it can be set this way. A text
    // without it fails.
    int start = text.Find("KEY");
    if (start < 0) return false;
    // The added ';' gives the last pair an end.
    const CString list = text + ";";
    while (start >= 0) {
        const int end = list.Find(';', start);
        // A history entry ("_" + key name) is no key: applying it would put
        // an old value over the key's current one.
        const bool history = start > 0 && list[start - 1] == '_';
        // Stops at the first pair that fails, keeping the pairs already applied; a clamped or
        // defaulted value counts as a failure. Example: "KEYa=1;_KEYa=0;KEYb=2" sets KEYa and KEYb
        // and skips the history pair.
        if (!history && !SetFromLine(list.Mid(start, end - start), keepHistory)) return false;
        start = list.Find("KEY", end + 1);
    }
    return true;
}

bool CVelmoraParms::LoadFromFile(const CString& path, bool allKeys)
{
    CINIFile ini;
    // The file must exist and load, a table must be bound, and the file must have a Keys section.
    if (!FileExists(path) || !ini.Load(path) || !m_pKeyTable || !ini.SetSection("Keys")) return false;
    // Keys missing from the file keep their current value.
    ini.m_Default = kMissing;
    for (LONG i = 0; i < m_nKeyCount; ++i) {
        const KeyInfo& row = m_pKeyTable[i];
        // Unless allKeys is set, every key must already have a value. The first key that lacks one
        // stops the load with false, after the keys before it were read.
        if (!allKeys && !HasValue(row.id)) return false;
        const CString value = ini.GetString(row.name);
        // File values go through SetValue without history, so they are normalised and clamped.
        if (value != kMissing) SetValue(row.name, value);
    }
    return true;
}

bool CVelmoraParms::UpdateFile(const CString& path)
{
    CINIFile ini;
    if (!FileExists(path) || !ini.Load(path) || !m_pKeyTable) return false;
    // Only keys that hold a value here and already appear in the file are written; no key is added
    // to the file.
    ini.SetSection("Keys");
    ini.m_Default = kMissing;
    CString value;
    for (LONG i = 0; i < m_nKeyCount; ++i) {
        const KeyInfo& row = m_pKeyTable[i];
        if (!m_Values.Lookup(row.name, value) || ini.GetString(row.name) == kMissing) continue;
        // A value that no line can hold (an archive may bring a line break) fails the update whole.
        if (!ini.SetString(row.name, value)) return ValueNotWritable();
    }
    return ini.Save(path);
}

bool CVelmoraParms::SaveToFile(const CString& path)
{
    if (!m_pKeyTable) return false;
    CINIFile ini;
    // Builds the file from nothing, with only the Keys section, in table order. Names outside the
    // table, such as history entries, are not written.
    ini.AddSection("Keys");
    CString value;
    for (LONG i = 0; i < m_nKeyCount; ++i) {
        const KeyInfo& row = m_pKeyTable[i];
        if (m_Values.Lookup(row.name, value) && !ini.SetString(row.name, value)) return ValueNotWritable();
    }
    return ini.Save(path);
}

void CVelmoraParms::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // After the count, every pair is written as name then value, history entries included.
        ar.WriteCount(static_cast<DWORD>(m_Values.GetCount()));
        CString name, value;
        for (POSITION pos = m_Values.GetStartPosition(); pos;) {
            m_Values.GetNextAssoc(pos, name, value);
            ar << name << value;
        }
        return;
    }
    // Every pair is read before any is added: a damaged archive changes nothing.
    const DWORD count = ar.ReadCheckedCount(2);  // a name and a value, a length byte each
    std::vector<std::pair<CString, CString>> pairs;
    for (DWORD i = 0; i < count; ++i) {
        CString name, value;
        ar >> name >> value;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    // Loaded pairs are added over the current ones without any check against the table. Names not
    // in the archive keep their values.
    for (const auto& [name, value] : pairs) m_Values.SetAt(name, value);
}

void CVelmoraParms::SaveAsText(const CString& path, bool withTable)
{
    std::string text;
    CString name, value;
    for (POSITION pos = m_Values.GetStartPosition(); pos;) {
        m_Values.GetNextAssoc(pos, name, value);
        // One "name = value" line per pair in map order, followed by the table dump when asked.
        text += name.str() + " = " + value.str() + "\n";
    }
    if (withTable && m_pKeyTable) {
        text += "______\n\n";
        for (LONG i = 0; i < m_nKeyCount; ++i) {
            const KeyInfo& row = m_pKeyTable[i];
            CString line;
            // Each row gives name(id), type, default text, default number and the range.
            line.Format("%s(%d):\ttype %d | %s | %d(%d,%d)\n", row.name, static_cast<int>(row.id),
                        static_cast<int>(row.type), row.defaultText ? row.defaultText : "",
                        static_cast<int>(row.defaultNumber), static_cast<int>(row.minimum),
                        static_cast<int>(row.maximum));
            text += line.str();
        }
    }
    const std::string bytes = TextModeBytes(text);
    SaveFileWhole(path, bytes.data(), bytes.size());
}

bool CVelmoraParms::GetFirstPair(CString* pair)
{
    // The walk's position lives in m_PairPos, shared with GetNextPair; RemoveValue and
    // RemoveAllValues reset it.
    m_PairPos = m_Values.GetStartPosition();
    return GetNextPair(pair);
}

bool CVelmoraParms::GetNextPair(CString* pair)
{
    // A null position means the walk is over or was reset.
    if (!m_PairPos) return false;
    CString name, value;
    m_Values.GetNextAssoc(m_PairPos, name, value);
    if (pair) *pair = name + "=" + value;
    return true;
}

CString CVelmoraParms::ToText()
{
    CString text, pair;
    // Pairs are joined by ';', history pairs included. SetFromText skips those when the text is
    // read back.
    for (bool more = GetFirstPair(&pair); more; more = GetNextPair(&pair)) {
        if (!text.IsEmpty()) text += ";";
        text += pair;
    }
    return text;
}

CString CVelmoraParms::GetChangedOptionsText() const
{
    CString text, name, value;
    for (POSITION pos = m_Values.GetStartPosition(); pos;) {
        m_Values.GetNextAssoc(pos, name, value);
        // One SETUSEROPTION line per stored pair, history entries included.
        text += "SETUSEROPTION " + name + " " + value + "\r\n";
    }
    return text;
}

// --- Macros -----------------------------------------------------------------------------

void CVelmoraParms::BuildMacros(const CString& subKey)
{
    CString installDir;
    // A key that cannot be opened or a missing InstallDir leaves $PRXDIR$ with an empty value.
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    if (registry.Open(HKEY_LOCAL_MACHINE, "Software\\Velmora\\" + subKey, KEY_READ))
        registry.QueryString("InstallDir", installDir);
    installDir = WithoutTrailingBackslash(installDir);
    const CString exeDir = WithoutTrailingBackslash(GetModuleDir());
    const CString tempDir = WithoutTrailingBackslash(GetTempDir());

    // m_Macros is a flat list of name and value pairs, and a name may appear more than once.
    m_Macros.RemoveAll();
    m_Macros.Add("$EXEDIR$");
    m_Macros.Add(exeDir);
    m_Macros.Add("$WINDOWSTEMPDIR$");
    m_Macros.Add(tempDir);
    m_Macros.Add("$PRXDIR$");
    m_Macros.Add(installDir);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        // Each drive of kind 4 adds one more $CD$ pair whose value is its root without the
        // backslash, as in "D:". So $CD$ can stand for several drives.
        if (GetDriveKind(root) != 4) continue;
        m_Macros.Add("$CD$");
        m_Macros.Add(CString(root, 2));
    }
}

// Each character of a text under expansion carries the macros that may not
// be expanded in it: those whose value (or the value of a macro that led to
// it) put it there. So a value that holds a macro's name ends the expansion.
CString CVelmoraParms::Expand(const CString& text) const
{
    using Mask = std::uint64_t;
    struct Element {
        std::string text;
        std::vector<Mask> barred;  // one mask per character
    };
    std::vector<CString> names;  // distinct names, in pair order; bit i is names[i]
    // Collects each distinct nonempty name once, up to 64, with one mask bit each. Names past that
    // limit are never expanded.
    for (INT_PTR i = 0; i + 1 < m_Macros.GetSize(); i += 2) {
        bool known = false;
        for (const CString& n : names) known = known || n == m_Macros[i];
        if (!known && names.size() < 64 && !m_Macros[i].IsEmpty()) names.push_back(m_Macros[i]);
    }
    // The first place at or after from where name stands on characters free of bit.
    const auto find = [](const Element& e, const std::string& name, Mask bit, size_t from) {
        // Overlapping occurrences are tried too, since the search goes on from p + 1.
        for (size_t p = e.text.find(name, from); p != std::string::npos; p = e.text.find(name, p + 1)) {
            bool free = true;
            for (size_t k = p; k < p + name.size() && free; ++k) free = (e.barred[k] & bit) == 0;
            if (free) return p;
        }
        return std::string::npos;
    };

    // The work list starts with the text alone, no character barred.
    std::vector<Element> work{{text.str(), std::vector<Mask>(static_cast<size_t>(text.GetLength()), 0)}};
    size_t current = 0;
    while (current < work.size()) {
        bool expanded = false;
        // Takes the first name, in names order, that occurs on characters not barred for it. The
        // element is then replaced with one version per value of that name.
        for (size_t m = 0; m < names.size() && !expanded; ++m) {
            const std::string& name = names[m].str();
            const Mask bit = Mask{1} << m;
            if (find(work[current], name, bit, 0) == std::string::npos) continue;
            std::vector<Element> made;
            for (INT_PTR i = 0; i + 1 < m_Macros.GetSize(); i += 2) {
                if (m_Macros[i].str() != name) continue;
                std::string value = m_Macros[i + 1].str();
                // A nonempty value gets a trailing backslash if it lacks one.
                if (!value.empty() && value.back() != '\\') value += '\\';
                const Element& e = work[current];
                Element out;
                size_t at = 0;
                for (size_t p = find(e, name, bit, 0); p != std::string::npos; p = find(e, name, bit, at)) {
                    out.text.append(e.text, at, p - at);
                    out.barred.insert(out.barred.end(), e.barred.begin() + at, e.barred.begin() + p);
                    Mask inserted = bit;
                    // Inserted characters are barred for this name and for every name that had put
                    // the replaced characters there. A value holding a name that led to it is
                    // therefore left as text.
                    for (size_t k = p; k < p + name.size(); ++k) inserted |= e.barred[k];
                    out.text += value;
                    out.barred.insert(out.barred.end(), value.size(), inserted);
                    at = p + name.size();
                    // A backslash right after the name is swallowed, since the value already ends
                    // with one: with $EXEDIR$ = C:\App, "$EXEDIR$\x.dat" gives "C:\App\x.dat". An
                    // empty value drops the name and that backslash.
                    if (at < e.text.size() && e.text[at] == '\\') ++at;
                }
                out.text.append(e.text, at, std::string::npos);
                out.barred.insert(out.barred.end(), e.barred.begin() + at, e.barred.end());
                made.push_back(std::move(out));
            }
            // The element's versions go to the end of the list. current now points at the next
            // element, so it is not advanced.
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(current));
            for (Element& e : made) work.push_back(std::move(e));
            expanded = true;
        }
        // An element with nothing left to expand is final.
        if (!expanded) ++current;
    }
    CString joined;
    for (size_t i = 0; i < work.size(); ++i) {
        // Versions are joined by ';': two $CD$ drives D: and E: turn "$CD$data" into
        // "D:\data;E:\data".
        if (i) joined += ";";
        joined += CString(work[i].text);
    }
    return joined;
}
