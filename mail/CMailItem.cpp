#include "CMailItem.h"

#include <string>

#include "CFile.h"
#include "CStyledText.h"
#include "CTaggedTextWriter.h"
#include "CxWcpString.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "ItemCompression.h"

namespace {

// Claims a new working name in the temporary folder; empty when none can be made.
CString ClaimWorkingCopy()
{
    CFile file;
    const CString path = CreateUniqueFile(file, "amz", GetTempDir());
    if (!path.IsEmpty()) file.Abort();
    return path;
}

}  // namespace

CMailItem::CMailItem() = default;

CMailItem::~CMailItem()
{
    if (IsOpen()) CMailItem::Close();
}

bool CMailItem::Open(const char* path, bool readOnly, bool create)
{
    if (IsOpen()) Close();
    const CString itemPath = path ? path : "";
    m_Compressed = 0;
    m_LocalFailure = 0;
    m_ItemPath.Empty();
    if (FileExists(itemPath)) {
        const CString working = ClaimWorkingCopy();
        bool local = working.IsEmpty();
        std::string why = local ? "no working copy can be made in the temporary folder: " +
                                      DescribeSystemError(::GetLastError())
                                : std::string();
        if (!working.IsEmpty() && DecompressItemFieldFile(itemPath, working, kItemBufferSize, &why, m_FromOutside != 0,
                                                          &local)) {
            m_Compressed = 1;
            m_ItemPath = itemPath;
            if (CxTaggedFile::Open(working, readOnly, create)) return true;
            m_Compressed = 0;
            m_ItemPath.Empty();
            const FailureCause cause = GetFailureCause();
            DeleteFile(working);
            if (IoFailed()) {
                // The working copy could not be read back: nothing is known of the item.
                m_LocalFailure = 1;
                SetFailureCause(working, "the item's working copy cannot be read back: " + cause.reason);
                return false;
            }
            SetFailureCause(itemPath, cause.IsEmpty() ? std::string("its fields are damaged") : cause.reason);
            return false;
        }
        if (!working.IsEmpty()) DeleteFile(working);
        if (local) {
            // A compressed item this machine could not take apart: not read as a plain one.
            m_LocalFailure = 1;
            SetFailureCause(why.rfind("it cannot be", 0) == 0 ? itemPath
                            : working.IsEmpty()                  ? GetTempDir()
                                                                 : working,
                            why);
            return false;
        }
        // A plain item, or a damaged one that then fails the field file's tests.
        if (CxTaggedFile::Open(itemPath, readOnly, create)) return true;
        if (IoFailed()) {
            m_LocalFailure = 1;  // the cause names the file and the reason
            return false;
        }
        SetFailureCause(itemPath, why == "not a compressed item file" ? "not an item file" : why);
        return false;
    }
    if (!create) {
        SetFailureCause(itemPath, "the file is missing");
        return false;
    }
    // Whatever fails from here fails on this machine's side.
    m_LocalFailure = 1;
    // The item file's name is claimed by an exclusive create; it gets its
    // content when the item is closed.
    CFile claim;
    if (!claim.Open(itemPath, CFile::modeCreateNew | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        SetFailureCause(itemPath, DescribeSystemError(::GetLastError()));
        return false;
    }
    claim.Abort();
    const CString working = ClaimWorkingCopy();
    if (working.IsEmpty())
        SetFailureCause(GetTempDir(), "no working copy can be made in the temporary folder: " +
                                          DescribeSystemError(::GetLastError()));
    if (working.IsEmpty() || !CreateOver(working)) {
        if (!working.IsEmpty()) DeleteFile(working);
        DeleteFile(itemPath);
        return false;
    }
    m_LocalFailure = 0;
    m_Compressed = 1;
    m_ItemPath = itemPath;
    return true;
}

bool CMailItem::OpenReceived(const char* path)
{
    m_FromOutside = 1;
    const bool opened = Open(path, true, false);
    m_FromOutside = 0;
    return opened;
}

bool CMailItem::Close()
{
    if (!IsOpen()) return true;
    const CString opened = GetFilePath();
    const DWORD mode = GetMode();
    if (!CxTaggedFile::Close()) return false;  // the working copy stays
    if (m_Compressed) {
        if (mode == MODE_WRITE && !CompressItemFile(opened, m_ItemPath, kItemBufferSize)) return false;
        DeleteFile(opened);
    }
    m_ItemPath.Empty();
    return true;
}

CString CMailItem::GetPath() const { return m_Compressed ? m_ItemPath : GetFilePath(); }

DWORD GetMessageType(CMailItem& item)
{
    BYTE type = 0;
    return item.GetByte(ITEM_MESSAGE_TYPE, type) ? DWORD(type) : DWORD(MAIL_TYPE_NONE);
}

bool SetMessageType(CMailItem& item, DWORD type) { return item.SetByte(ITEM_MESSAGE_TYPE, static_cast<BYTE>(type)); }

bool GetItemText(CString& text, CMailItem& item)
{
    if (!item.EnterSection(ITEM_TEXT)) return false;
    CxWcpString stored;
    const bool found = item.GetWcpString(10901, stored);
    if (found) text = stored.ToMultiByte();
    item.LeaveSection();
    return found;
}

bool SetItemText(const CString& text, CMailItem& item)
{
    if (!item.CreateSection(ITEM_TEXT)) return false;
    const bool ok = item.AddWcpString(10901, CxWcpString(text, 1252));
    item.LeaveSection();
    return ok;
}

void TaggedTextFromMultiByte(CxWString& out, const char* text, int codePage)
{
    out.Empty();
    CStyledText style;
    style.ResetToDefaults();
    style.SetAttribute(0, codePage, CStyledText::WANTED);
    // The writer starts from the defaults too: only a code page other than
    // 1252 makes a tag; the text is escaped.
    CTaggedTextWriter writer;
    writer.AppendRun(style, CxWString(text ? text : "", codePage));
    out = writer.GetText();
}
