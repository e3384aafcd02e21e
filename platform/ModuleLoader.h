// Loading the system's shared libraries (conjugators, dictionary, trace) by
// full path, and looking up their exports.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

struct LoadedModule;
using HMODULE = LoadedModule*;
using FARPROC = void (*)();

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

// Loads the library at path: a Windows-style path with its drive ("C:\x\y.so")
// or an absolute Linux path. A bare or relative name is refused
// (ERROR_INVALID_PARAMETER): nothing is looked up along a search path. Null
// with ERROR_MOD_NOT_FOUND when no file is there, ERROR_BAD_EXE_FORMAT when
// the file is not a loadable library. Loading the same file twice gives the
// same handle, counted.
VELMORA_EXPORT HMODULE LoadLibrary(LPCSTR path);
// Whether an ELF file of fileSize bytes, whose first bytes are head, holds
// all that loading maps: its program headers (within head) and each loadable
// segment. A cut-short library would be mapped past its end, and touching
// that part kills the process. Not an ELF file, or not 64-bit little-endian:
// true, left to the loader to refuse.
VELMORA_EXPORT bool ElfImageWhole(const unsigned char* head, size_t headSize, unsigned long long fileSize);
// The export of that name; null with ERROR_PROC_NOT_FOUND.
VELMORA_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Drops one load of the module; the last one unloads it. FALSE for a null
// handle.
VELMORA_EXPORT BOOL FreeLibrary(HMODULE module);

// The export cast to its function type.
template <typename Function>
Function GetProcAddressAs(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

// The folder of the system's loadable libraries, Windows-style with a
// trailing backslash: VELMORA_PLUGIN_DIR (an absolute Linux path) when set,
// else the running program's folder, where the build puts them.
VELMORA_EXPORT CString GetPluginFolder();
// The file of the library named name ("VerbsItalian") in that folder.
VELMORA_EXPORT CString GetPluginPath(LPCSTR name);
