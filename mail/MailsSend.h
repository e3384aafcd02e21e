// The library's own side of the send exports (Postbridge.h has the exports).
#pragma once

class CMailData;

// Sends one mail now through the session's transport, to each recipient in
// turn; false with the session's last error at the first that fails, or when
// an attachment is missing (1: nothing sent).
bool MailsSendMail(CMailData& mail);
// MailsSendMail, then the mail's files to the sent folder or, after a
// failure, to the outbox; filed tells whether that filing succeeded.
bool SendAndFileMail(CMailData& mail, bool& filed);
