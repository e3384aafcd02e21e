// The settings files of the mail programs (Netscape's prefs.js, Pegasus
// Mail's pmail.ini, Eudora's settings) read from any bytes: each reader
// gives an account with a server and an address, or false with the record
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DefaultMailAccount.h"
#include "FuzzFolder.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFolder("mailsettingsfuzz") + "/settings.txt";
    static const CString winPath = UnmapPath(path);
    FuzzPut(path, data, size);
    using Reader = bool (*)(const char*, MailAccount&);
    for (Reader read : {ReadNetscapePrefsFile, ReadPegasusIniFile, ReadEudoraIniFile}) {
        MailAccount account;
        account.m_Server = "untouched";
        account.m_Address = "untouched";
        account.m_DisplayName = "untouched";
        account.m_Port = 7;
        if (read(winPath, account)) {
            if (account.m_Server.IsEmpty() || account.m_Address.IsEmpty()) std::abort();
        } else if (account.m_Server != "untouched" || account.m_Address != "untouched" ||
                   account.m_DisplayName != "untouched") {
            std::abort();
        }
        if (account.m_Port != 7 || !account.m_ClientName.IsEmpty()) std::abort();
    }
    return 0;
}
