// The mail log: the library writes its entries into the host's per-thread
// log table, handed over by MailsInitializexLogFile; until then nothing is
// logged.
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "MailLog.h"
#include "Postbridge.h"

void SetUpMailLog()
{
    // This module's lines fall back to the temporary folder, and a full
    // table is reported to the user; the host's lines keep its own settings.
    CxThreadObjects::SetFallbackFolder(GetTempDir());
    CxThreadObjects::SetFullTableReport(CxThreadObjects::FullTableReport::MessageBox);
}

void MailsInitializexLogFile(CxThreadObjects* table) { CxThreadObjects::Attach(table); }
