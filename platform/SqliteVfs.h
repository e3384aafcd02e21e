// SQLite's files through a VFS over the system's that notes, per thread, the
// file and errno of an open, write, flush, truncation or removal that failed,
// and of an open that fell back to read-only: SQLite answers such failures
// without the errno, and after a failed read-write open with the cause of its
// read-only retry ("No such file or directory" of a journal), not the first.
// The settings store and the SQLite ODBC driver (which links the same SQLite)
// open their files through it.
#pragma once

#include "Export.h"

#include <string>

// The VFS's name, registered once; null when the system has none. With
// fileFaults, writes also ask FileFaults (the tests' full disk and crash).
VELMORA_EXPORT const char* SqliteVfsName(bool fileFaults);

struct SqliteFileFault {
    std::string file;       // as SQLite names it (a full path)
    int error = 0;          // 0: nothing noted
    bool readOnly = false;  // the file was opened all the same, read-only
};
// The last fault noted on this thread since the last take, and forgets it.
[[nodiscard]] VELMORA_EXPORT SqliteFileFault TakeSqliteFileFault();
// The errno of this thread's last failed open, write, flush or truncation
// since the last take, and forgets it (0 when none).
[[nodiscard]] VELMORA_EXPORT int TakeSqliteIoErrno();
