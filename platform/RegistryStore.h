// The registry: the Win32 registry calls over a file-backed store.
//
// HKEY_CURRENT_USER lives in the user's store; HKEY_LOCAL_MACHINE, HKEY_USERS
// and HKEY_CURRENT_CONFIG in the machine's, HKEY_CLASSES_ROOT being its
// "Software\Classes"; HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA hold nothing
// and take no writes. Each store is an SQLite database, "user.db" and
// "machine.db", in $VELMORA_REGISTRY_DIR, else $XDG_DATA_HOME/velmora/registry,
// else ~/.local/share/velmora/registry.
//
// Key and value names are case-blind and keep their case; sub-keys enumerate
// in case-blind alphabetical order, values in creation order. Every call is
// one transaction, durable when it returns; processes sharing a store wait
// for each other. A damaged store gives ERROR_BADDB and is left as it is. A
// handle whose key was deleted gives ERROR_KEY_DELETED, even once a key of
// the same name is made again.
#pragma once

#include "Export.h"

#include <cstdint>
#include <string>

#include "Types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

// Predefined roots.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});
inline HKEY const HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000004});
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});
inline HKEY const HKEY_DYN_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000006});

// Value types; any other number is kept with its bytes.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct VELMORA_EXPORT FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// The calls, with the Win32 arguments and results. Names are texts in the
// ANSI code page; null and "" name a key's default value. Key paths are
// components joined by backslashes, each at most 255 bytes, 512 deep.

// An empty or null subKey opens a new handle on key itself.
VELMORA_EXPORT LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
// Creates the missing keys along subKey (options are taken as non-volatile);
// disposition (may be null) tells whether the last one was created.
VELMORA_EXPORT LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                       REGSAM access, const void* securityAttributes, PHKEY result, DWORD* disposition);
// The predefined roots close successfully and stay usable.
VELMORA_EXPORT LSTATUS RegCloseKey(HKEY key);
// data null: the size only. A buffer too small gives ERROR_MORE_DATA with the
// size needed in *size; type is given in both cases.
VELMORA_EXPORT LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
VELMORA_EXPORT LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
VELMORA_EXPORT LSTATUS RegDeleteValue(HKEY key, const char* name);
// Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED
// otherwise); key needs write rights.
VELMORA_EXPORT LSTATUS RegDeleteKey(HKEY key, const char* subKey);
// *nameLength: the buffer's size in characters with the zero on entry, the
// name's length without it on success. ERROR_NO_MORE_ITEMS past the last.
VELMORA_EXPORT LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, char* className,
                     DWORD* classLength, FILETIME* lastWriteTime);
VELMORA_EXPORT LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, DWORD* type,
                     BYTE* data, DWORD* size);
// Counts and longest lengths (names without their zero); any pointer may be null.
VELMORA_EXPORT LSTATUS RegQueryInfoKey(HKEY key, char* className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorLength, FILETIME* lastWriteTime);

// The folder of the store files (Linux path), as set when first needed.
VELMORA_EXPORT std::string GetRegistryStoreFolder();
// The store file whose write, flush, opening or removal last failed on this
// thread since the last take, with the cause ("path: Input/output error");
// "" when none did. After a call that succeeded it is a failure SQLite made
// good (rolled back and done again), for a warning.
VELMORA_EXPORT std::string TakeRegistryStoreFault();
// Reads the folder setting again and forgets what is cached; open handles
// other than the roots become invalid. For tests.
VELMORA_EXPORT void ResetRegistryStore();
