// Folder trees walked by descriptor: every entry is reached relative to its
// parent's open descriptor and never again by path, and no walk passes
// through a symbolic link, so a folder swapped for a link while a walk runs
// cannot lead it outside the tree. The roots are Windows-style paths mapped
// as by MapPath (PathMap.h); names inside the tree are taken as the disk
// spells them (a copy also matches them ignoring case, see CopyFolderTree). Results answer as Win32 calls do: FALSE with the last error set.
#pragma once

#include "Export.h"

#include <functional>
#include <string>

#include "Types.h"

// Deletes everything in folder; the folder itself stays. A read-only
// sub-folder is made writable first; a link goes itself, its target and the
// target's permissions untouched; a file that a CFile holds open stays
// (ERROR_SHARING_VIOLATION). Stops at the first entry that stays, unless
// continueOnError: then it goes on and answers TRUE. FALSE when the folder
// cannot be opened.
VELMORA_EXPORT BOOL DeleteFolderContent(const char* folder, bool continueOnError);
// Deletes folder with everything in it, as DeleteFolderContent; a link in
// place of the folder goes itself. TRUE when nothing has the name.
VELMORA_EXPORT BOOL DeleteFolderTree(const char* folder, bool continueOnError);
// Copies everything in the folder source into the existing folder target:
// sub-folders are made (or entered when they exist), each file is copied
// whole or not at all with its permission bits and modification time,
// replacing a file of the same name unless a CFile holds that one open. In a
// target folder that was there before the copy, a name finds the entry that
// matches it ignoring case where none is spelt as it is, as a path does; the
// copy lists each folder once. What was copied is flushed to disk once, at
// the end (a crash of the machine before then may leave files short; a
// crash of the process leaves each file old or whole).
// Links, and anything that is neither a file nor a folder, are passed over.
// FALSE (ERROR_INVALID_PARAMETER) when target is source or lies inside it.
// On failure, the thread's failure cause names the source's file or folder
// that failed (below source, as source spells it) and says why.
VELMORA_EXPORT BOOL CopyFolderTree(const char* source, const char* target);

// Tests only (the class FolderTreeTest is defined by the tests alone): the
// walks call the hook after listing a folder and before opening each
// sub-folder of it, with the sub-folder's path from the root ("sub/deep").
class VELMORA_EXPORT FolderTreeTestHook {
public:
    using Hook = std::function<void(const std::string& relativePath)>;
    // For the walks.
    static void Call(const std::string& relativePath);

private:
    friend class FolderTreeTest;
    static void Set(Hook hook);
};
