/*
 * A POP3 record that wipes its password before replacing or dropping it, and the display-name
 * rule.
 */
#include "MailAccount.h"

CString MailAccount::GetDisplayName() const { return MakeDisplayName("", m_DisplayName); }

PopAccount& PopAccount::operator=(const PopAccount& other)
{
    if (this == &other) return *this;
    // The old password is wiped before assignment replaces it, so its buffer keeps no copy.
    WipeText(m_Password);
    m_Host = other.m_Host;
    m_Port = other.m_Port;
    m_User = other.m_User;
    m_Password = other.m_Password;
    return *this;
}

PopAccount::~PopAccount() { WipeText(m_Password); }

void WipeText(CString& text)
{
    // Writes through a volatile pointer so the zeroing stores are not optimised away;
    // ReleaseBuffer(0) then leaves the text empty.
    volatile char* bytes = text.GetBuffer(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i) bytes[i] = 0;
    text.ReleaseBuffer(0);
}

CString MakeDisplayName(const char* name, const char* address)
{
    const CString given(name);
    if (!given.IsEmpty()) return given;
    CString text(address);
    // "first.last@host" gives "first last"; text without "@" comes back whole.
    const int at = text.Find('@');
    if (at < 0) return text;
    text = text.Left(at);
    text.Replace('.', ' ');
    return text;
}
