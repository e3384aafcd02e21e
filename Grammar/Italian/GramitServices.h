// The Italian engine's own service layer: files with a count of open files,
// heap and global blocks with a count of live blocks, string services that
// know the engine's Latin-1 letters, the built-in string table, LZRW1 block
// compression and a few platform aids. The rest of the engine reaches the
// platform only through these. Texts are code page 1252.
#pragma once

#include <cstddef>

#include "Types.h"

// --- Files -----------------------------------------------------------------
// A file of the layer; GRAMIT_INVALID_FILE when an open failed.
struct GramitFileObject;
using GramitFile = GramitFileObject*;
inline constexpr GramitFile GRAMIT_INVALID_FILE = nullptr;

extern char g_szBaseDir[260];
extern int g_nOpenFiles;
extern int g_nLiveBlocks;
extern long long g_nBytesAllocated;

// Names are taken relative to g_szBaseDir unless their second character is
// ':' or '\'. Each open that succeeds adds 1 to g_nOpenFiles, each close of
// an open file takes it away. Only regular files are opened.
GramitFile GramitOpenReadWrite(const char* name);  // read and write, others read; must exist
GramitFile GramitOpenOrCreate(const char* name);   // read and write, others read and write
GramitFile GramitOpenFile(const char* name);       // read, others read; must exist
GramitFile GramitCreateFile(const char* name);     // read and write, others read; truncated
void GramitCloseFile(GramitFile file);
// Bytes moved (0 on an error).
DWORD GramitReadFile(GramitFile file, void* buffer, DWORD n);
DWORD GramitWriteFile(GramitFile file, const void* buffer, DWORD n);
DWORD GramitWriteString(GramitFile file, const char* text);
// The new position (origin 0 start, 1 current, 2 end); 0xFFFFFFFF on failure.
DWORD GramitSeek(GramitFile file, LONG offset, int origin);
DWORD GramitFileSize(GramitFile file);

// The size, with *buffer a new zero-filled heap block of size + 1 bytes;
// -1 (no block) when the file cannot be opened or read.
int GramitReadWholeFile(const char* name, BYTE** buffer);
int GramitAppendToFile(const char* name, const void* data, DWORD n);
int GramitWriteWholeFile(const char* name, const void* data, DWORD n);
int GramitCopyFile(const char* from, const char* to);
int GramitRenameFile(const char* from, const char* to);
int GramitDeleteFile(const char* name);
// The length copied, counting the NUL (the base directory holds at most 259
// characters: a longer path is cut).
int GramitSetBaseDir(const char* path);
const char* GramitGetBaseDir();
// 1 when no file of the layer is open and no block is live.
int GramitAllReleased();
// The folder of the host program followed by name (a process-wide buffer).
const char* GramitHostPath(const char* name);

// --- Memory ----------------------------------------------------------------
// Zero-filled blocks of the process heap; null when the allocation fails.
void* GramitHeapAlloc(size_t n);
void GramitHeapFree(void* block);
size_t GramitHeapSize(const void* block);
// A new block of n bytes with the old content up to the smaller size; the old
// block is freed, also when the new one cannot be made (then null).
void* GramitHeapRealloc(void* block, size_t n);

// Global blocks: made moveable, locked to reach their bytes.
using GramitGlobal = void*;
inline constexpr WORD kGramitMoveable = 0x0002;
inline constexpr WORD kGramitZeroInit = 0x0040;
GramitGlobal GramitGlobalAlloc(WORD flags, DWORD size);
// The block with its bytes moved to one of size bytes (the new bytes zero
// with kGramitZeroInit); null, the old block still valid, on failure.
GramitGlobal GramitGlobalReAlloc(GramitGlobal block, DWORD size, WORD flags);
// Null is accepted and ignored.
void GramitGlobalFree(GramitGlobal block);
void* GramitGlobalLock(GramitGlobal block);
void GramitGlobalUnlock(GramitGlobal block);
DWORD GramitGlobalSize(GramitGlobal block);

// Tests: the n-th allocation from now (heap or global, 1 the next) fails;
// 0 disarms.
void GramitFailAllocation(int n);

// --- Strings -----------------------------------------------------------------
int GramitToLower(int c);
int GramitToUpper(int c);
// mode 0 all lower, 1 first upper and the rest lower, 2 all upper.
char* GramitSetCase(char* text, int mode);
char* GramitSplice(char* text, int position, int count, const char* insert);
char* GramitSubstring(char* text, int start, int count, char* out);
const char* GramitFindNth(const char* text, const char* pattern, int n, int* count, int direction);
char* GramitDirectoryOf(const char* path, char* out);
char* GramitFileNameOf(const char* path, char* out);
const char* GramitReadLine(const char* text, char* out);
const char* GramitReadLineMax(const char* text, char* out, int max);
const char* GramitReadField(const char* text, char* out);
int GramitHexValue(const char* text);
void GramitCopyBytes(const void* from, void* to, size_t n);

// --- Built-in strings -------------------------------------------------------
// 1 with the text copied to out (at most 256 bytes with its NUL) when id is
// in the table; 0, out untouched, otherwise. instance is not used.
int GramitLoadString(void* instance, DWORD id, char* out);
// The number of texts in the table (177).
int GramitStringCount();

// --- Block compression (LZRW1) ----------------------------------------------
// *block: a new heap block of the 32-bit size of the data followed by the
// LZRW1 output (flag 0 compressed, 1 stored); its size, or -1 (no block)
// when memory runs out.
int GramitCompress(const void* data, DWORD n, BYTE** block);
// The data of a block, written to out (room for the size the block states);
// -1, with nothing written past that size, for a block that is not sound.
int GramitExpand(const BYTE* block, DWORD blockSize, BYTE* out);
// The same into a new heap block made from the stated size.
int GramitExpandNew(const BYTE* block, DWORD blockSize, BYTE** out);

// --- Platform aids ----------------------------------------------------------
// A new zero-filled heap block (size + 1) with the host program's resource
// id of the type; null and size -1 when missing.
BYTE* GramitLoadResource(WORD id, const char* type, int* size);
// Milliseconds since the previous call (since the tick count's start for
// the first).
DWORD GramitTimer();
// GramitTimer shown in a message box titled "TIMER"; returns it.
DWORD GramitShowTimer();
