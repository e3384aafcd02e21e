/*
 * Builds the Content.mdb connection text; the record exchange copies nothing.
 */
#include "CContentDatabase.h"

#include <cstring>

bool CContentDatabase::ConnectionText(const char* folder, CString* text)
{
    // A '}' would end the braced DBQ value early, so such folders are refused.
    if (!folder || !text || std::strchr(folder, '}')) return false;
    text->Format("DRIVER={%s};DBQ={%s%s}", DRIVER, folder, FILE_NAME);
    return true;
}

bool CContentDatabase::ExchangeRecord(CAdoRecordset*, CAdoRecord*, bool) { return false; }
