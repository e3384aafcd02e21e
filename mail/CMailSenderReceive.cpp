// The POP3 receive loop: each message taken apart and filed as a ".mes" mail.
#include <memory>

#include "CMailData.h"
#include "CMailDataArray.h"
#include "CMailSender.h"
#include "CPop3Client.h"
#include "FileAndSystemUtilities.h"

bool CMailSender::ReceivePop(CMailDataArray& mails, const char* folder, const PopAccount* given)
{
    // A given account is copied and used in place of the configured one.
    const PopAccount account = given ? *given : GetPopAccount();
    CPop3Client client(m_pWnd);
    if (!client.Login(account.m_Host, account.m_Port, account.m_User, account.m_Password)) {
        m_LastError = kPopLogin;
        return false;
    }
    WORD count = 0;
    if (!client.Stat(count)) {
        m_LastError = kPopStat;
        (void)client.Quit();
        return false;
    }
    // The check n != 0 ends the loop if n wraps past 65535 to 0.
    for (WORD n = 1; n <= count && n != 0; ++n) {
        CString message;
        // A message that cannot be retrieved is skipped and stays on the server.
        if (!client.Retrieve(n, message)) continue;
        // A message that cannot be taken apart whole stays on the server.
        const bool parsed = MimeParse(message, nullptr, true);
        message.Empty();
        bool filed = false;
        if (parsed) {
            auto mail = std::make_unique<CMailData>();
            mail->SetFromAddress(m_SenderAddress);
            mail->AddTo(m_To);
            if (!m_Cc.IsEmpty()) mail->AddCc(m_Cc);
            mail->SetSubject(m_Subject);
            mail->m_Message = m_Text;
            bool complete = true;
            // After the first refused attachment the && stops adding further ones, and the mail is
            // not filed.
            for (int j = 0; j < GetAttachmentCount(); ++j)
                complete = complete && mail->AddAttachment(GetFileName(m_AttachmentNames[j]), m_AttachmentFiles[j]);
            filed = complete && mail->WriteMesFile(folder);
            if (filed) mails.Add(mail.release());
        }
        // The part files MimeParse wrote are removed whether or not the mail was filed.
        for (int j = 0; j < GetAttachmentCount(); ++j)
            if (FileExists(m_AttachmentFiles[j])) (void)DeleteFileForce(m_AttachmentFiles[j]);
        // Only a filed message is deleted from the server.
        if (filed) (void)client.Delete(n);
    }
    (void)client.Quit();
    // The receive counts as a success even when single messages were skipped.
    m_LastError = kNoError;
    return true;
}
