/*
 * Collects a check's problem lines, either in the caller's string or, when none is given, in its
 * own.
 */
#include "CCheckReport.h"

#include <cstdarg>

CCheckReport::CCheckReport(CString* report) : m_pReport(report ? report : &m_Own)
{
    // Emptied here, so Passed reflects only this check's lines.
    m_pReport->Empty();
}

void CCheckReport::Add(const CString& line)
{
    *m_pReport += line;
}

void CCheckReport::AddFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString line;
    line.FormatV(format, args);
    va_end(args);
    *m_pReport += line;
}
