#include "CMailData.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "CArchive.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"

namespace {

// Mail-log entry of a failed attachment copy (field 8: the source).
constexpr DWORD kCopyFailedEntry = 100011;

// The keys of a ".mes" file, in their order.
constexpr const char* kKeys[] = {
    "#Version : ", "#CodePage : ", "#SenderName : ", "#From : ", "#To : ",
    "#Copy : ",    "#Subject : ",  "#Message : ",    "#BodyType : ", "#Attachments : ",
};
enum Key { kVersion, kCodePage, kSenderName, kFrom, kTo, kCopy, kSubject, kMessage, kBodyType, kAttachmentsKey, kKeyCount };

// Every piece between the separators, empty ones kept.
void SplitAll(CStringArray& out, std::string_view text, char separator)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.Add(CString(std::string(text.substr(start))));
            return;
        }
        out.Add(CString(std::string(text.substr(start, at - start))));
        start = at + 1;
    }
}

CString Join(const CStringArray& items)
{
    std::string out;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        if (i) out += ',';
        out += items[i].str();
    }
    return CString(std::move(out));
}

// The line writer's rule: CR LF unless the value ends with LF.
void AppendLine(std::string& out, const char* key, const CString& value)
{
    out += key;
    out += value.str();
    if (value.IsEmpty() || value[value.GetLength() - 1] != '\n') out += "\r\n";
}

// A decimal value of a text (leading blanks, a sign); 0 when none, clamped.
LONG DecimalOf(const std::string& text)
{
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFFLL - 1) return -0x7FFFFFFF - 1;
    return static_cast<LONG>(v);
}

CString AttachmentCopyName(const CString& folder, const CString& title, int i)
{
    CString name;
    name.Format("%s%s_%d.%s", folder.c_str(), title.c_str(), i + 1, "att");
    return name;
}

}  // namespace

CMailData::CMailData() = default;

CMailData::~CMailData() = default;

void CMailData::Serialize(CArchive&) {}

void CMailData::AddTo(const char* to)
{
    const std::string_view text(to ? to : "");
    if (text.find(';') == std::string_view::npos)
        m_To.Add(CString(std::string(text)));
    else
        SplitAll(m_To, text, ';');
}

CString CMailData::GetTo(int i) const { return i >= 0 && i < GetToCount() ? m_To[i] : CString(); }

void CMailData::AddCc(const char* cc) { m_Cc.Add(CString(cc ? cc : "")); }

CString CMailData::GetCc(int i) const { return i >= 0 && i < GetCcCount() ? m_Cc[i] : CString(); }

void CMailData::SetMessage(const char* text)
{
    const std::string_view in(text ? text : "");
    std::string out;
    out.reserve(in.size() + in.size() / 32);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
        if (in[i] == '\n') out += '\r';
        out += in[i];
    }
    m_Message = CString(std::move(out));
    m_BodyType = BODY_TEXT;
    m_BodyAttachment = -1;
}

bool CMailData::AddAttachment(const char* path, const char* copy, int kind)
{
    const bool hasCopy = copy && *copy;
    if (!FileExists(hasCopy ? copy : (path ? path : ""))) return false;
    m_Attachments.Add(CString(path ? path : ""));
    m_AttachmentCopies.Add(hasCopy ? CString(copy) : CString());
    const LONG index = static_cast<LONG>(m_Attachments.GetSize() - 1);
    if (kind == 1) {
        m_BodyType = BODY_HTML;
        m_BodyAttachment = index;
    } else if (kind == 2) {
        m_BodyType = BODY_RTF;
        m_BodyAttachment = index;
    } else if (kind != 0) {
        m_BodyType = BODY_TEXT;
    }
    return true;
}

CString CMailData::GetAttachment(int i) const
{
    return i >= 0 && i < GetAttachmentCount() ? m_Attachments[i] : CString();
}

CString CMailData::GetAttachmentCopy(int i) const
{
    return i >= 0 && i < static_cast<int>(m_AttachmentCopies.GetSize()) ? m_AttachmentCopies[i] : CString();
}

bool CMailData::IsBodyAttachment(int i) const
{
    return GetAttachmentCount() > 0 && m_BodyAttachment >= 0 && m_BodyAttachment == i;
}

void CMailData::Reset()
{
    m_MesFile.Empty();
    m_Version.Empty();
    m_CodePage = 1252;
    m_FromName.Empty();
    m_FromAddress.Empty();
    m_To.RemoveAll();
    m_Cc.RemoveAll();
    m_Subject.Empty();
    m_Message.Empty();
    m_Attachments.RemoveAll();
    m_AttachmentCopies.RemoveAll();
    m_BodyType = BODY_TEXT;
    m_BodyAttachment = -1;
}

bool CMailData::WriteMesFile(const char* folderArg, bool missingStays)
{
    const CString folder = AddBackslash(folderArg ? folderArg : "");
    if (folder.IsEmpty() || (!DirectoryExists(folder) && !CreateDirectoryPath(folder))) return false;

    // The name is claimed by an exclusive create; the content replaces the
    // empty file whole once every attachment is in place.
    CString path;
    {
        CFile claim;
        path = CreateUniqueFile(claim, "mes", folder, nullptr);
        if (path.IsEmpty()) return false;
        try {
            claim.Close();
        } catch (const CFileException&) {
            claim.Abort();
        }
    }
    const CString title = GetFileTitle(path);

    CStringArray attachments;
    attachments.Copy(m_Attachments);
    CStringArray copies;
    copies.Copy(m_AttachmentCopies);
    copies.SetSize(attachments.GetSize());
    CStringArray made;
    bool failed = false;
    for (INT_PTR i = 0; i < attachments.GetSize() && !failed; ++i) {
        const CString source = copies[i].IsEmpty() ? attachments[i] : copies[i];
        const CString target = AttachmentCopyName(folder, title, static_cast<int>(i));
        if (source == target) continue;
        if (FileExists(source) && ::CopyFile(source, target, FALSE)) {
            (void)SetReadOnly(target, false);
            made.Add(target);
            attachments[i] = GetFileName(attachments[i]);
            copies[i] = target;
        } else {
            LogSetField(8, source);
            LogWriteEntry(kCopyFailedEntry);
            if (missingStays && !FileExists(source)) {
                attachments[i] = GetFileName(attachments[i]);
                copies[i].Empty();
            } else {
                failed = true;
            }
        }
    }

    if (!failed) {
        const CString kinds[] = {"Text", "HTML ", "RTF "};
        CString bodyType = kinds[0];
        if (m_BodyType == BODY_HTML || m_BodyType == BODY_RTF) {
            CString number;
            number.Format("%ld", static_cast<long>(m_BodyAttachment));
            bodyType = kinds[m_BodyType] + number;
        }
        CString codePage;
        codePage.Format("%ld", static_cast<long>(m_CodePage));
        std::string text;
        text.reserve(static_cast<size_t>(m_Message.GetLength()) + 512);
        AppendLine(text, kKeys[kVersion], m_Version);
        AppendLine(text, kKeys[kCodePage], codePage);
        AppendLine(text, kKeys[kSenderName], m_FromName);
        AppendLine(text, kKeys[kFrom], m_FromAddress);
        AppendLine(text, kKeys[kTo], Join(m_To));
        AppendLine(text, kKeys[kCopy], Join(m_Cc));
        AppendLine(text, kKeys[kSubject], m_Subject);
        AppendLine(text, kKeys[kMessage], m_Message);
        AppendLine(text, kKeys[kBodyType], bodyType);
        AppendLine(text, kKeys[kAttachmentsKey], Join(attachments));
        failed = !SaveFileWhole(path, text.data(), text.size());
    }
    if (failed) {
        for (const CString& file : made) (void)DeleteFileForce(file);
        (void)DeleteFileForce(path);
        return false;
    }
    m_MesFile = path;
    m_Attachments.Copy(attachments);
    m_AttachmentCopies.Copy(copies);
    return true;
}

bool CMailData::ReadMesFile(const char* path)
{
    Reset();
    CString bytes;
    if (!path || !FileExists(path) || !ReadBinaryFile(path, bytes)) return false;
    m_MesFile = path;
    const CString folder = GetFileDir(path);
    const CString title = GetFileTitle(path);

    const std::string& text = bytes.str();
    size_t at[kKeyCount + 1];
    for (int k = 0; k < kKeyCount; ++k) at[k] = text.find(kKeys[k]);
    at[kKeyCount] = text.size();
    std::string values[kKeyCount];
    for (int k = 0; k < kKeyCount; ++k) {
        if (at[k] == std::string::npos) continue;
        const size_t start = at[k] + std::char_traits<char>::length(kKeys[k]);
        size_t end = text.size();
        for (int j = 0; j <= kKeyCount; ++j)
            if (at[j] != std::string::npos && at[j] > at[k] && at[j] < end) end = at[j];
        if (end < start) end = start;  // the next key inside this one's own text
        std::string value = text.substr(start, end - start);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        values[k] = std::move(value);
    }
    m_Version = CString(values[kVersion]);
    m_FromName = CString(values[kSenderName]);
    m_FromAddress = CString(values[kFrom]);
    m_Subject = CString(values[kSubject]);
    m_Message = CString(values[kMessage]);
    m_CodePage = values[kCodePage].empty() ? -1 : DecimalOf(values[kCodePage]);
    if (!values[kTo].empty()) SplitAll(m_To, values[kTo], ',');
    if (!values[kCopy].empty()) SplitAll(m_Cc, values[kCopy], ',');
    if (!values[kAttachmentsKey].empty()) SplitAll(m_Attachments, values[kAttachmentsKey], ',');

    const std::string& body = values[kBodyType];
    size_t kind;
    if ((kind = body.find("HTML")) != std::string::npos) {
        m_BodyType = BODY_HTML;
        m_BodyAttachment = DecimalOf(body.substr(kind + 4));
    } else if ((kind = body.find("RTF")) != std::string::npos) {
        m_BodyType = BODY_RTF;
        m_BodyAttachment = DecimalOf(body.substr(kind + 3));
    }

    // A stored copy is only ever the file beside the ".mes" file: a name
    // read from the file never leads elsewhere.
    for (INT_PTR i = 0; i < m_Attachments.GetSize(); ++i) {
        const CString copy = AttachmentCopyName(folder, title, static_cast<int>(i));
        m_AttachmentCopies.Add(FileExists(copy) ? copy : CString());
    }
    return true;
}

bool CMailData::SaveToFolder(const char* folder, bool missingStays)
{
    const CString oldMes = m_MesFile;
    CStringArray oldCopies;
    oldCopies.Copy(m_AttachmentCopies);
    if (!WriteMesFile(folder, missingStays)) return false;
    for (const CString& copy : oldCopies)
        if (!copy.IsEmpty() && FileExists(copy)) (void)DeleteFileForce(copy);
    if (!oldMes.IsEmpty() && FileExists(oldMes)) (void)DeleteFileForce(oldMes);
    return true;
}

void CMailData::DeleteFiles()
{
    for (const CString& copy : m_AttachmentCopies)
        if (!copy.IsEmpty() && FileExists(copy)) (void)DeleteFileForce(copy);
    if (!m_MesFile.IsEmpty() && FileExists(m_MesFile)) (void)DeleteFileForce(m_MesFile);
}
