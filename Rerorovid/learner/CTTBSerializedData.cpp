/*
 * Wraps a table's Serialize between a leading 32-bit version and the ttb file load and save
 * helpers.
 */
#include "CTTBSerializedData.h"
#include "FailureCause.h"

#include "TTBArchive.h"

bool CTTBSerializedData::Load(const CString& path)
{
    Reset();
    return ttb::LoadFile(
        path,
        [this, &path](CArchive& ar) {
            LONG version;
            ar >> version;
            if (version == 2 || version == 3) {
                Serialize(ar);
                return;
            }
            // Read as empty, as before; the reason is kept for the caller.
            CString reason;
            reason.Format("version %ld not supported: read as empty", static_cast<long>(version));
            // The reader returns normally, so the table stays empty from the Reset above and the
            // reason is recorded against the path.
            SetFailureCause(path, reason.c_str());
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
