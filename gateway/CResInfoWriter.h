// What every type's info-file writer shares: the folder scan of a discipline
// folder for the resource files of one type, and the generation of an info
// file that groups the resource numbers under a byte, with the type's index
// after the groups.
//
// The scan lists the sub-folders of the scan folder ("*.*", "." and ".."
// aside, in FindFiles's order), and in each the files "r%07d\r???????.ars"
// of the type, in FindFiles's order. A file's number is the decimal value of
// the seven characters before ".ars": the folder it lay in is not kept, so
// equal numbers from two course folders are both listed.
//
// The info file "r%07d.ari" holds the groups (the keyed-collection form: keys
// in the order first met, grow-by 20, sorted flag 0; each group's numbers in
// scan order, grow-by 0), then the index when the type has one. It is saved
// whole: a file that cannot be written leaves the old one as it was.
#pragma once

#include "Export.h"

#include <functional>

#include "CKeyedObArray.h"
#include "CObject.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResInfoWriter {
public:
    using Groups = CKeyedObArray<BYTE, CxArray<DWORD>>;
    // Called for each file of the scan with its path and number; false when
    // the file did not load.
    using Visit = std::function<bool(const CString& path, DWORD number)>;
    // Called after a file loaded into the working resource, with its number:
    // appends the index entry of the type (when it has one) and gives the
    // resource's group byte.
    using Take = std::function<BYTE(DWORD number)>;

    // The scan of scanFolder (a trailing backslash is added when missing) for
    // the files of typeId. False when a visit answered false, or when a folder
    // that is there could not be listed (the failure cause names it); the
    // scan goes on. A folder that is missing lists nothing.
    [[nodiscard]] static bool Scan(const CString& scanFolder, DWORD typeId, const Visit& visit);

    // The generation of the info file of work's type from the files under
    // scanFolder into destFolder: each file is loaded into work (a file that
    // does not load is left out), then take gives its group and fills index.
    // The file is written even when some resource did not load, but not when
    // a folder could not be listed. False when a file did not load, a folder
    // could not be listed or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder, CResource& work,
                                       const Take& take, CObject* index = nullptr);

    // Saves infos, then index when given, as destFolder + "r%07d.ari" of
    // typeId, whole; false (nothing written) on failure.
    [[nodiscard]] static bool Write(const CString& destFolder, DWORD typeId, CObject& infos, CObject* index);

    // After FindFiles answered false: true when the folder is missing or holds
    // no match, false when it could not be read (a failure, not "empty").
    static bool ListedNothing();
    // The path of a type's info file in folder.
    static CString InfoFilePath(const CString& folder, DWORD typeId);
    // The number of a resource file from its path: the value of the seven
    // characters before ".ars" (of the last eleven, the first seven), as atoi
    // reads them.
    static DWORD NumberOfPath(const CString& path);
    // 1 when one of the resource's tags has kind 3 and first value 1002 (it
    // refers to the grammar), else 0.
    static BYTE GrammarFlag(const CResource& resource);
};
