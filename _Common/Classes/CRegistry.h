// A cursor on the registry: one open key, addressed by a root and a path
// below it, with typed values, listing, deletion and "REGEDIT4" text files.
// Every call records the registry's error code and the type and size of the
// value concerned; none throws.
#pragma once

#include "Export.h"

#include <vector>

#include "CByteArray.h"
#include "CDWordArray.h"
#include "CString.h"
#include "CStringArray.h"
#include "CStringList.h"
#include "CWordArray.h"
#include "GdiTypes.h"
#include "Icon.h"
#include "RegistryStore.h"
#include "Types.h"

class CFile;

class VELMORA_EXPORT CRegistry {
public:
    // Value types of this class beside the registry's own.
    enum { typeBool = 11, typeRect = 12, typePoint = 13 };

    // The open key is the root itself.
    CRegistry(HKEY root = HKEY_CURRENT_USER, DWORD access = KEY_ALL_ACCESS);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Keys. On failure the cursor stays where it was.
    void Close();
    bool Open(HKEY root, const char* path, DWORD access);
    bool OpenSubKey(const char* name);
    bool CreateSubKey(const char* name);
    bool GoUp(int count);
    bool DeleteCurrentKey();
    bool DeleteSubKey(const char* name);
    void AddBackslash();
    void RemoveBackslash();
    // m_RootName from m_hRoot; false for a root that is none of the seven.
    bool SetRootName();

    // Values of the open key; "" names the key's default value.
    bool SetString(const char* name, const char* text);
    // At most 199 characters; the text is unchanged on failure.
    bool QueryString(const char* name, CString& text);
    bool SetDWord(const char* name, DWORD value);
    bool SetDWord(const char* name, LONG value);
    bool GetDWord(const char* name, DWORD& value);
    bool GetDWord(const char* name, LONG& value);
    bool SetBool(const char* name, bool value);
    bool GetBool(const char* name, bool& value);
    // Collections in their archive form, as binary values.
    bool SetBinary(const char* name, const CStringList& list);
    bool SetBinary(const char* name, const CByteArray& array);
    bool SetBinary(const char* name, const CDWordArray& array);
    bool SetBinary(const char* name, const CWordArray& array);
    bool SetBinary(const char* name, const CStringArray& array);
    // A list is replaced; an array keeps the number of elements it had.
    bool GetBinary(const char* name, CStringList& list);
    bool GetBinary(const char* name, CByteArray& array);
    bool GetBinary(const char* name, CDWordArray& array);
    bool GetBinary(const char* name, CWordArray& array);
    bool GetBinary(const char* name, CStringArray& array);
    // Raw bytes of any value: at most length and at most 256; length becomes
    // the number read.
    bool GetBytes(const char* name, BYTE* buffer, DWORD& length);
    bool SetRect(const char* name, const RECT& rect);
    bool GetRect(const char* name, RECT& rect);
    bool SetPoint(const char* name, const POINT& point);
    bool GetPoint(const char* name, POINT& point);
    bool DeleteValue(const char* name);

    // Names of the open key's sub-keys (registry order) and values
    // (creation order); names up to 199 characters.
    bool EnumSubKeys(CStringArray& names);
    bool EnumSubKeys(CStringList& names);
    bool EnumValues(CStringArray& names);

    // "REGEDIT4" files.
    bool ExportToFile(const char* path);
    // Writes the open key and its subtree to an open file (CR LF lines; a
    // text-mode CStdioFile gets LF).
    bool ExportKey(CFile& file);
    static bool ImportRegFile(const char* path);

    DWORD m_LastError;
    LONG m_ValueType;
    LONG m_ValueSize;
    HKEY m_hKey;
    HKEY m_hRoot;
    CString m_RootName;
    CString m_Path;
    DWORD m_Access;

private:
    void KeyCall(LSTATUS code);
    void CloseKey(HKEY key);
    CString JoinPath(const char* name) const;
    bool MoveTo(const CString& path, bool create);
    bool SetValue(const char* name, DWORD type, const void* data, DWORD size, LONG reportedType);
    bool QueryBinary(const char* name, std::vector<BYTE>& bytes);
    bool StoreObject(const char* name, const CObject& object, LONG reportedType);
    template <typename Array>
    bool LoadArray(const char* name, Array& array, LONG reportedType);
    bool EnumNames(bool subKeys, CStringArray* array, CStringList* list);
    bool ExportValues(CFile& file, bool& refused);
    bool ExportTree(CFile& file, bool& refused);
};

// The empty trace hook of the listing failures.
VELMORA_EXPORT void RegistryTrace(DWORD error, const char* call, const char* source, int line);

// File types, in HKEY_CLASSES_ROOT.
VELMORA_EXPORT bool RegisterFileType(const char* extension, const char* programPath, const char* documentType, bool force,
                      LONG iconIndex);
VELMORA_EXPORT bool IsFileTypeRegistered(const char* extension);
// A handle naming the type's icon file, index and size, or null; free it
// with DestroyIcon.
VELMORA_EXPORT HICON GetFileTypeIcon(const char* extension, bool large);
// Paths of the keys of the subtree whose text value name equals text ignoring case.
VELMORA_EXPORT void FindKeysWithValue(HKEY root, const char* path, const char* valueName, const char* text, CStringArray& found);
VELMORA_EXPORT CString FindKeyWithValue(HKEY root, const char* path, const char* valueName, const char* text);
