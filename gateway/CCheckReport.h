// The report of a content check: the check empties it first, appends one
// line per problem (two tabs, the type's words, a line feed, as each type
// spells them) and passes exactly when the report stays empty.
#pragma once

#include "Export.h"

#include "CString.h"

class VELMORA_EXPORT CCheckReport {
public:
    // Empties the caller's report; with none, the lines are kept here.
    explicit CCheckReport(CString* report);
    CCheckReport(const CCheckReport&) = delete;
    CCheckReport& operator=(const CCheckReport&) = delete;

    // Appends the line as given.
    void Add(const CString& line);
    // Appends the line formatted (CString::Format).
    void AddFormat(const char* format, ...);
    bool Passed() const { return m_pReport->IsEmpty(); }
    const CString& GetText() const { return *m_pReport; }

private:
    CString m_Own;
    CString* m_pReport;
};
