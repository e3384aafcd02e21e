/*
 * Reads and writes the data through the ttb file helpers, with VERSION first; Load resets first,
 * reads the body only for stored versions 2 and 3, and passes Reset as the helper's second
 * callback.
 */
#include "CTTBSerializedData.h"

#include "TTBArchive.h"

bool CTTBSerializedData::Load(const CString& path)
{
    Reset();
    return ttb::LoadFile(
        path,
        [this](CArchive& ar) {
            LONG version;
            ar >> version;
            if (version == 2 || version == 3) Serialize(ar);
        },
        [this] { Reset(); });
}

bool CTTBSerializedData::Save(const CString& path)
{
    return ttb::SaveFile(path, [this](CArchive& ar) {
        ar << VERSION;
        Serialize(ar);
    });
}
