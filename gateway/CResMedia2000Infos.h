// The info list of the named group entries (type 2000): the entries in
// display order, each under its resource number with its group byte, names
// and media reference. A discipline's names and group list come from it.
// File r0002000.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CResInfoList.h"
#include "CResMedia2000Entry.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia2000Infos : public CResInfoList {
    DECLARE_DYNAMIC(CResMedia2000Infos)
public:
    CResMedia2000Infos();
    ~CResMedia2000Infos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    // Appends to out, in list order and under the same numbers, a copy of
    // every entry of the group (of every entry for group 0); out is not
    // emptied first and its sorted flag ends cleared when an entry was
    // appended. False only for a null out.
    bool CopyEntries(BYTE group, CKeyedObArray<DWORD, CResMedia2000Entry>* out) const;
    // Empties out, then gives it each group byte of the entries once, in
    // ascending order (the exchange sort). False only for a null out.
    bool GetGroups(CxArray<BYTE>* out) const;

    // Writes r0002000.ari into destFolder from the type-2000 files under
    // scanFolder (CResInfoWriter's scan; a file that does not load is left
    // out and does not change the result): an entry per file under its
    // number (group, a copy of the names, the media reference), ordered by
    // display order with the exchange sort (equal orders stay where it
    // leaves them). False when the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CKeyedObArray<DWORD, CResMedia2000Entry> m_Infos;
};
