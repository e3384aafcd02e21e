// The calls that write the per-thread daily log of CxThreadLog.h, for code
// that only logs: it needs neither the table nor its records.
#pragma once

#include "CString.h"
#include "Types.h"

class CException;
class CxThreadObjects;

#pragma GCC visibility push(hidden)

void LogSetField(DWORD id, const char* text);
void LogSetFieldNumber(DWORD id, LONG number);
void LogSetStickyField(DWORD id, const char* text);
void LogRemoveStickyField(DWORD id);
void LogClearStickyFields();
void LogClearFields();
void LogSetEntryWord(WORD word);
void LogSetEntryNumber(DWORD number);
void LogWriteEntry(DWORD code);
CString LogFormatFields();

// Error entries (code 200004): field 2 = place, field 3 = the message.
void LogErrorCode(DWORD place);
void LogErrorText(DWORD place, const char* text);
void LogException(DWORD place, const CException& e);

// Makes table the module's table (CxThreadObjects::Attach); none: the module
// has no table again (CxThreadObjects::Detach).
void AttachThreadLog(CxThreadObjects* table);

#pragma GCC visibility pop
