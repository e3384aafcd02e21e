// A wide text with the Windows code page it is shown, stored and converted in.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CString.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CxWcpString : public CObject {
public:
    CxWcpString() = default;
    CxWcpString(const char* text, int codePage);
    CxWcpString(const CxWString& text, int codePage);
    CxWcpString(const CxWcpString& other) = default;
    CxWcpString& operator=(const CxWcpString& other) = default;
    ~CxWcpString() override;

    // Code page (2 bytes), then the text in its archive form.
    void Serialize(CArchive& ar) override;

    CxWcpString Mid(int start, int count) const;
    // Case changes of A-Z only, in place.
    void MakeUpper();
    void MakeLower();
    // The text in its own code page; the code page is given back when asked.
    CString ToMultiByte(WORD* codePage = nullptr) const;
    // A copy of the text without the code page.
    CxWString GetWString() const { return m_Text; }

    // "%ld|%s": the code page in decimal, a bar, the text in UTF-8.
    CString ToText() const;
    // Reads the text form; a text without a bar gives the empty text with code page 1252.
    static CxWcpString FromText(const CString& text);

    WORD m_CodePage = 1252;
    CxWString m_Text;
};
