/*
 * Parses the bar-separated out-protocol descriptors. GetOutProtocolType reads the leading number.
 * Each parser goes through Fields, which checks that number and the exact field count before
 * splitting, then copies the fields by position and converts ports with Port. Nothing is shared
 * between calls.
 */
#include "OutProtocol.h"

#include <cstdlib>

#include "CStringArray.h"
#include "StringHelpers.h"

namespace {

// The fields of a descriptor of protocol with count fields; false otherwise.
bool Fields(const CString& descriptor, int protocol, INT_PTR count, CStringArray& fields)
{
    if (GetOutProtocolType(descriptor) != protocol) return false;
    // Counted first: a long run of bars makes no list.
    INT_PTR bars = 0;
    // "3|C:\x" has one bar, which matches the two fields of a folder descriptor.
    for (const char* p = descriptor; *p; ++p) bars += *p == '|';
    if (bars != count - 1) return false;
    (void)SplitString(descriptor, fields, "|");
    return fields.GetSize() == count;
}

// No digits give 0; values above 65535 wrap, so "70000" becomes 4464.
WORD Port(const CString& text) { return static_cast<WORD>(std::strtoul(text, nullptr, 10)); }

}  // namespace

int GetOutProtocolType(const CString& descriptor)
{
    // atoi reads only the leading digits: "12|x" gives 12, which becomes OUT_PROTOCOL_NONE, and
    // text without a leading number gives 0. A negative number is returned as it is.
    const int protocol = std::atoi(descriptor);
    return protocol >= 7 ? OUT_PROTOCOL_NONE : protocol;
}

bool ParseOutProtocolSmtp(const CString& descriptor, CString& to, CString& server, WORD& port, CString& from,
                          CxWcpString& name)
{
    CStringArray f;
    if (!Fields(descriptor, OUT_PROTOCOL_SMTP, 7, f)) return false;
    to = f[1];
    server = f[2];
    port = Port(f[3]);
    from = f[4];
    CxWString text;
    text.SetUTF8(f[6]);
    name = CxWcpString(text, std::atoi(f[5]));
    return true;
}

bool ParseOutProtocolHttp(const CString& descriptor, CString& first, CString& second, WORD& port)
{
    CStringArray f;
    if (!Fields(descriptor, OUT_PROTOCOL_HTTP, 4, f)) return false;
    first = f[1];
    second = f[2];
    port = Port(f[3]);
    return true;
}

bool ParseOutProtocolFile(const CString& descriptor, CString& folder)
{
    CStringArray f;
    if (!Fields(descriptor, OUT_PROTOCOL_FILE, 2, f)) return false;
    folder = f[1];
    return true;
}

bool ParseOutProtocolNotes(const CString& descriptor, CString& to, CString& from)
{
    CStringArray f;
    if (!Fields(descriptor, OUT_PROTOCOL_NOTES, 3, f)) return false;
    to = f[1];
    from = f[2];
    return true;
}

bool ParseOutProtocolMapi(const CString& descriptor, CString& to)
{
    CStringArray f;
    if (!Fields(descriptor, OUT_PROTOCOL_MAPI, 2, f)) return false;
    to = f[1];
    return true;
}
