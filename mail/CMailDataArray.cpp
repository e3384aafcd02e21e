/*
 * Keeps an owning list of mails, each held by a unique_ptr. A folder scan fills it by reading one
 * ".mes" file per mail. An archive load replaces it with that many reset mails, since a mail's own
 * archive form carries nothing. Removing a mail can also delete its files.
 */
#include "CMailDataArray.h"

#include "CArchive.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"

namespace {

// Mails an archive may claim: each form is empty, so the bytes left cannot
// vouch for the count.
constexpr DWORD kMaxArchivedMails = 65536;

}  // namespace

CMailDataArray::~CMailDataArray() = default;

void CMailDataArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Mails.size());
        for (const auto& mail : m_Mails) mail->Serialize(ar);
        return;
    }
    DWORD count = 0;
    ar >> count;
    // The cap is checked before the clear, so a refused count leaves the current mails in place.
    if (count > kMaxArchivedMails) ar.ThrowEndOfFile();
    m_Mails.clear();
    for (DWORD i = 0; i < count; ++i) {
        m_Mails.push_back(std::make_unique<CMailData>());
        m_Mails.back()->Serialize(ar);
    }
}

void CMailDataArray::Add(CMailData* mail)
{
    if (mail) m_Mails.emplace_back(mail);
}

bool CMailDataArray::LoadFolder(const char* folderArg)
{
    const CString folder = AddBackslash(folderArg ? folderArg : "");
    // A missing folder gives false with the list untouched; an existing folder with no matching
    // files gives true and adds nothing.
    if (folder.IsEmpty() || !DirectoryExists(folder)) return false;
    CStringArray files;
    ListFiles(folder, files, "*.mes", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
    for (const CString& file : files) {
        // Mails are appended to those already held. A failed read is ignored, so each file still
        // gets an entry.
        m_Mails.push_back(std::make_unique<CMailData>());
        (void)m_Mails.back()->ReadMesFile(file);
    }
    return true;
}

void CMailDataArray::RemoveMail(int i, bool deleteFiles)
{
    if (i < 0 || i >= GetSize()) return;
    // The files go before the erase, because erasing destroys the mail that holds their names.
    if (deleteFiles) m_Mails[static_cast<size_t>(i)]->DeleteFiles();
    m_Mails.erase(m_Mails.begin() + i);
}

void CMailDataArray::RemoveAll() { m_Mails.clear(); }
