// The sample mailboxes of examples/mail, written through the mail library's
// own exports: the learner's mail with her homework attached, received by
// the tutor, and the tutor's reply with his corrections attached, received
// back into the learner's mailbox under her mail.
#include "GenerateMail.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

#include "CFile.h"
#include "CMailBoxEntry.h"
#include "CMailItemMessage.h"
#include "CStringArray.h"
#include "Clock.h"
#include "CxWcpString.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FolderTree.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// 2024-03-01 11:00:00 UTC: the items' times.
constexpr std::int64_t kMailTime = 1709290800;

CxWString Text(const char* utf8)
{
    CxWString text;
    text.SetUTF8(utf8);
    return text;
}

bool Put(const CString& path, const char* bytes)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    file.Write(bytes, static_cast<UINT>(std::strlen(bytes)));
    file.Close();
    return true;
}

// The stored file of the item at position of the open mailbox, copied into folder.
bool CopyItem(const CString& base, const char* user, LONG position, const CString& folder)
{
    const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(position);
    return entry && CreateDirectoryPath(folder) &&
           CopyFile(base + user + "\\mailbox\\" + entry->m_FileName, folder + entry->m_FileName, FALSE);
}

bool WriteMailboxes(const CString& base, const CString& scratch)
{
    const CString homework = scratch + "homework.txt";
    const CString corrected = scratch + "corrections.txt";
    if (!Put(homework, "Lesson 1, exercise 3:\r\nI go to school every day.\r\nShe goes to work by bus.\r\n") ||
        !Put(corrected, "Exercise 3: both sentences are right.\r\nNext: lesson 2, exercise 1.\r\n"))
        return false;

    // The learner writes to her tutor.
    if (!PostbridgeOpenMailBox(base, "pupil")) return false;
    CStringArray files;
    files.Add(homework);
    CMailItemValue value;
    if (!PostbridgePupilWriteMail(1, CxWcpString("pupil", 1252), CxWcpString("Ann Lee", 1252), 0, 0,
                                  Text("Dear tutor,\r\nhere is my homework for lesson 1.\r\nAnn"), value, 0, "", "",
                                  files, CStringArray(), CStringArray(), "",
                                  "1|tutor@example.org|localhost|25|ann@example.org|1252|Ann Lee", 1))
        return false;
    if (!CopyItem(base, "pupil", 0, scratch + "to-tutor\\")) return false;

    // The tutor receives it, reads it and replies.
    if (!PostbridgeOpenMailBox(base, "tutor")) return false;
    PostbridgeAddProtocolFileIn(scratch + "to-tutor\\");
    if (!PostbridgeReceiveMails() || !PostbridgeGetItemAtIndex(0)) return false;
    (void)PostbridgeGetItemMessageText(0);
    CStringArray corrections;
    corrections.Add(corrected);
    if (!PostbridgeTutorReplyToMail(1, CxWcpString("Tutor", 1252),
                                    Text("Well done, Ann.\r\nMy corrections are in the file."), corrections, 0,
                                    "1|ann@example.org|localhost|25|tutor@example.org|1252|Tutor"))
        return false;
    if (!CopyItem(base, "tutor", 1, scratch + "to-pupil\\")) return false;

    // The reply comes back under the learner's mail.
    if (!PostbridgeOpenMailBox(base, "pupil")) return false;
    PostbridgeAddProtocolFileIn(scratch + "to-pupil\\");
    return PostbridgeReceiveMails() && PostbridgeGetItemAtIndex(1);
}

}  // namespace

bool WriteSampleMail(const CString& root)
{
    const CString scratch = CreateUniqueTempDir(nullptr);
    if (scratch.IsEmpty()) return false;
    SetTestCurrentTime(kMailTime);
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    MTAddNew(mutex);
    const bool written = WriteMailboxes(root + "mail\\", AddBackslash(scratch));
    (void)MTRemove();
    (void)CloseHandle(mutex);
    ClearTestCurrentTime();
    (void)DeleteFolderTree(scratch, true);
    if (!written) std::fprintf(stderr, "examples_generator: the sample mailboxes cannot be written\n");
    return written;
}
