// One mail as the Mails exports handle it: sender, recipients, subject, text,
// attachments and the kind of body; kept on disk as a ".mes" file of keyed
// lines with each attachment stored beside it ("~AT0.mes", "~AT0_1.att").
#pragma once

#include "CObject.h"
#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

class CArchive;

class CMailData : public CObject {
public:
    enum BODY_TYPE { BODY_TEXT = 0, BODY_HTML = 1, BODY_RTF = 2 };

    CMailData();
    ~CMailData() override;
    CMailData(const CMailData&) = delete;
    CMailData& operator=(const CMailData&) = delete;

    // Writes and reads nothing.
    void Serialize(CArchive& ar) override;

    // Cut at every ";" (empty pieces kept) when the text holds one.
    void AddTo(const char* to);
    CString GetTo(int i) const;
    int GetToCount() const { return static_cast<int>(m_To.GetSize()); }
    // Appended whole.
    void AddCc(const char* cc);
    CString GetCc(int i) const;
    int GetCcCount() const { return static_cast<int>(m_Cc.GetSize()); }
    void SetFromAddress(const char* address) { m_FromAddress = address; }
    CString GetFromAddress() const { return m_FromAddress; }
    CString GetFromName() const { return m_FromName; }
    int GetCodePage() const { return m_CodePage; }
    void SetSubject(const char* subject) { m_Subject = subject; }
    CString GetSubject() const { return m_Subject; }
    // Line ends made CR LF; a text body.
    void SetMessage(const char* text);
    CString GetMessage() const { return m_Message; }
    // The file that must exist is copy when given and not empty, else path;
    // false (nothing added) when it does not. Kind 1 makes it the HTML body,
    // 2 the RTF body, 0 a plain attachment; any other a text body.
    [[nodiscard]] bool AddAttachment(const char* path, const char* copy = nullptr, int kind = 0);
    CString GetAttachment(int i) const;
    CString GetAttachmentCopy(int i) const;
    int GetAttachmentCount() const { return static_cast<int>(m_Attachments.GetSize()); }
    bool IsBodyAttachment(int i) const;
    // The values at creation; m_OwnerThreadId stays.
    void Reset();

    // Writes the mail as a new "~AT<n>.mes" of folder (made when missing)
    // with each attachment copied beside it; the record then names the new
    // files. False when the folder cannot be made, a name cannot be claimed
    // or an attachment cannot be copied: the files this write made are
    // removed and the record is as it was. With missingStays an attachment
    // whose file is gone keeps its name without a stored copy instead (the
    // outbox keeps a mail that could not be sent whole).
    [[nodiscard]] bool WriteMesFile(const char* folder, bool missingStays = false);
    // Reset, then the mail of the file; false when it is missing or cannot be
    // read. Malformed content gives empty or zero values.
    [[nodiscard]] bool ReadMesFile(const char* path);
    // Moves the mail's files: writes it into folder, then deletes its former
    // ".mes" and stored copies. False, nothing moved, when the write fails.
    [[nodiscard]] bool SaveToFolder(const char* folder, bool missingStays = false);
    // Deletes the stored copies and the ".mes" file.
    void DeleteFiles();

    DWORD m_OwnerThreadId = 0;
    CString m_MesFile;
    CString m_Version;
    LONG m_CodePage = 1252;
    CString m_FromName;
    CString m_FromAddress;
    CStringArray m_To;
    CStringArray m_Cc;
    CString m_Subject;
    CString m_Message;
    CStringArray m_Attachments;
    CStringArray m_AttachmentCopies;
    DWORD m_BodyType = BODY_TEXT;
    LONG m_BodyAttachment = -1;
};
