// The one place where the system's Windows-style paths ("Diag\AI1.dgn",
// "C:\x") become Linux paths: separators, the drive map, case-blind names and
// the ANSI code page. The calls the system makes by path are in FileSystem.h,
// the folders of the system in SystemFolders.h.
#pragma once

#include "Export.h"

#include <string>
#include <string_view>

#include "CString.h"
#include "Types.h"

// Drive kinds, as GetDriveType answers them.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// --- Drive map -------------------------------------------------------------
// Read once from VELMORA_DRIVES ("C=/;D=/mnt/cd:cdrom"; kinds fixed, removable,
// remote, cdrom, ramdisk; "X=" unmaps X). C: is "/" unless the setting names it.
// A drive whose kind is not stated takes it from its root's file system:
// iso9660 and udf are CD-ROMs, nfs, cifs and smb remote, others fixed; A: and
// B: are removable.

// Maps drive (A-Z, either case) to the Linux folder linuxRoot (absolute);
// DRIVE_UNKNOWN leaves the kind to the file system.
VELMORA_EXPORT void SetDriveMapping(char drive, const std::string& linuxRoot, UINT kind = DRIVE_UNKNOWN);
VELMORA_EXPORT void RemoveDriveMapping(char drive);
// Back to the setting and the default.
VELMORA_EXPORT void ResetDriveMap();
// False when the drive is not mapped; *kind is the stated kind, else the
// file system's (fixed when the root cannot be read).
VELMORA_EXPORT bool GetDriveMapping(char drive, std::string* linuxRoot = nullptr, UINT* kind = nullptr);

// --- Mapping ---------------------------------------------------------------
// The Linux path (UTF-8) of a Windows-style path in the ANSI code page. Each
// component that does not exist as written takes the spelling of the entry
// of its folder that matches it ignoring case; the rest is kept as written.
// "." and ".." are resolved on the text, as Windows does; trailing dots and
// spaces of a name are dropped. Relative paths stay relative to the current
// folder; "\x" is on the drive of the current folder. Empty result, with
// *refused set, for UNC and device paths, unmapped drives and empty paths.
// A folder searched for a name that is not there as written but cannot be
// listed (EACCES, EIO, EMFILE...) leaves the name as written, with errno, the
// last error and the failure cause saying why: not a missing name.
VELMORA_EXPORT std::string MapPath(const char* winPath, bool* refused = nullptr);
// The same for a UTF-16 path.
VELMORA_EXPORT std::string MapPathW(const WCHAR* winPath, bool* refused = nullptr);
// While one lives on a thread, the folders that thread makes (CreateDirectory)
// are taken to hold only what it puts there, as a tree copy takes the folders
// it makes: a name missing in one of them is mapped as written, without the
// search of the folder that ignores case. Scopes nest.
class VELMORA_EXPORT FreshFolderScope {
public:
    FreshFolderScope();
    ~FreshFolderScope();
    FreshFolderScope(const FreshFolderScope&) = delete;
    FreshFolderScope& operator=(const FreshFolderScope&) = delete;

    // For CreateDirectory: the Linux folder it made, when a scope lives.
    static void Made(const std::string& linuxFolder);
    // True when a scope lives and the thread made the Linux folder in it.
    static bool Holds(const std::string& linuxFolder);
};
// The Windows-style text of a Linux path through the drive whose root is its
// longest prefix ("/srv/course/Diag" -> "C:\srv\course\Diag"); a relative
// path is taken from the current folder. Empty when no drive holds it.
VELMORA_EXPORT CString UnmapPath(const std::string& linuxPath);

// --- For the platform layer ------------------------------------------------
// Path text in the ANSI code page as UTF-8, and back ('?' for what the code
// page lacks).
VELMORA_EXPORT std::string PathTextToUtf8(std::string_view ansi);
VELMORA_EXPORT std::string Utf8ToPathText(std::string_view utf8);
// A UTF-8 name folded for comparing ignoring case.
VELMORA_EXPORT std::u32string FoldName(std::string_view utf8);
// '*' and '?' over folded names; a final ".*" also matches no extension.
VELMORA_EXPORT bool WildcardMatch(const std::u32string& pattern, const std::u32string& name);
// The current folder as a Linux path.
VELMORA_EXPORT std::string CurrentLinuxFolder();
// The drive (0 for A:) whose root holds the current folder; -1 when none.
VELMORA_EXPORT int CurrentDrive();
// Linux path text: dir/name; the folder of a path ("." when it has none, "/"
// for the root's entries); its last name.
VELMORA_EXPORT std::string JoinLinuxPath(const std::string& dir, const std::string& name);
VELMORA_EXPORT std::string LinuxParentOf(const std::string& path);
VELMORA_EXPORT std::string LinuxNameOf(const std::string& path);
