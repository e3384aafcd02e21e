// The learner's and the program's settings: values held as texts by key
// name, typed through a table of KeyInfo rows (VelmoraKeys), with path
// macros, an undo history per key, the "Keys" section of the user settings
// file, name=value texts, "SETUSEROPTION" lines and the archive form.
//
// The host builds its own object and hands it to the engine, which calls
// GetBool, GetInt, GetKeyName, SetBool and SetInt on it: the member layout
// and the behaviour are shared by both builds.
#pragma once

#include "Export.h"

#include "CMapStringToString.h"
#include "CObject.h"
#include "CString.h"
#include "CStringArray.h"
#include "Types.h"
#include "VelmoraKeys.h"

class CArchive;

class VELMORA_EXPORT CVelmoraParms : public CObject {
    DECLARE_SERIAL(CVelmoraParms)
public:
    CVelmoraParms();
    // Init with the other's table and sub-key (no defaults), then its values.
    CVelmoraParms(const CVelmoraParms& other);
    CVelmoraParms& operator=(const CVelmoraParms&) = delete;
    ~CVelmoraParms() override;

    // Builds the macros, takes the table (not owned; ended by a row of id 0)
    // and, with setDefaults, stores every key's default. False when the table
    // is null, or with setDefaults when the values are not one per key.
    bool Init(const KeyInfo* table, bool setDefaults, const CString& subKey);
    const KeyInfo* GetKeyTable() const { return m_pKeyTable; }
    CString GetSubKey() const { return m_SubKey; }

    // Key descriptors; an id not in the table (or no table) is unknown.
    KeyInfo FindKey(int id) const;  // zeros and null pointers when unknown
    CString GetKeyName(int id) const;
    // The id of the name before the first "=", trimmed; 0 when none.
    int GetKeyId(const CString& text) const;
    int GetType(int id) const;  // 2 when unknown
    int GetMin(int id) const;   // 2 when unknown
    int GetMax(int id) const;   // 2 when unknown

    // Reads. False when the id is unknown, nothing is stored, or (GetInt) the
    // stored number was brought into the key's bounds; the value is then the
    // default (or the bound).
    bool GetBool(int id, bool* value, bool* defaultValue = nullptr) const;
    bool GetInt(int id, int* value, int* minimum = nullptr, int* maximum = nullptr, int* defaultValue = nullptr) const;
    bool GetString(int id, CString* value, bool expandMacros, CString* defaultValue = nullptr) const;
    bool HasValue(int id) const;
    bool IsSameValue(int id, const CVelmoraParms* other) const;

    // Writes. A malformed or out-of-range value is stored corrected and the
    // result is false; a text holding CR or LF is refused (old value kept).
    bool SetValue(const CString& name, const CString& text, bool keepHistory = false);
    bool SetBool(int id, bool value, bool keepHistory = false);
    bool SetInt(int id, int value, bool keepHistory = false);
    bool SetString(int id, const CString& text, bool keepHistory = false);
    bool SetDefault(int id);
    int ResetToDefaults();
    bool RemoveValue(int id);
    void RemoveAllValues();

    // Undo history: "_" + name holds the value before the last change made
    // with history, "__" + name the one before, and so on.
    void PushHistory(const CString& name);
    bool Restore(const CString& name);
    bool RestoreValue(int id);

    // Value sets (m_Values only).
    void CopyValues(const CVelmoraParms& other);
    void Merge(const CVelmoraParms& first, const CVelmoraParms& second);
    void GetDifferences(const CVelmoraParms& base, const CVelmoraParms& changed);
    void GetChanges(const CVelmoraParms& base, const CVelmoraParms& changed);
    bool IsIncludedIn(const CVelmoraParms& other) const;
    bool IsEqual(const CVelmoraParms& other) const;

    // Texts: "name=value", and pairs of them separated by ";" that begin
    // with "KEY". A pair named as a history entry ("_" + key) is passed over.
    bool SetFromLine(const CString& line, bool keepHistory = false);
    bool SetFromText(const CString& text, bool keepHistory = false);

    // The "Keys" section of the user settings file. The writers write nothing
    // and give false when a value to write holds a line break.
    bool LoadFromFile(const CString& path, bool allKeys);
    bool UpdateFile(const CString& path);
    bool SaveToFile(const CString& path);

    // The pairs of m_Values as a text-to-text map archive; loading adds the
    // pairs to those held once all are read (an archive exception leaves
    // the values as they were).
    void Serialize(CArchive& ar) override;
    // A readable dump of the pairs, and of the table when asked.
    virtual void SaveAsText(const CString& path, bool withTable);

    // "name=value" of each pair in the map's order; false past the last.
    bool GetFirstPair(CString* pair);
    bool GetNextPair(CString* pair);
    CString ToText();
    CString GetChangedOptionsText() const;

    // The macro list: "$EXEDIR$", "$WINDOWSTEMPDIR$", "$PRXDIR$" (from the
    // "InstallDir" of "Software\Velmora\" + subKey per machine) and one
    // "$CD$" per CD-ROM drive.
    void BuildMacros(const CString& subKey);

    CStringArray m_Macros;      // name, value, name, value...
    CMapStringToString m_Values;  // key name (or history name) -> value
    const KeyInfo* m_pKeyTable;
    LONG m_nKeyCount;
    POSITION m_PairPos;
    CString m_SubKey;

private:
    const KeyInfo* Row(int id) const;
    const KeyInfo* RowByName(const CString& name) const;
    CString Expand(const CString& text) const;
};
