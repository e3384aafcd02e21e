// The common info list: resource numbers grouped under a byte that each type
// defines (m_Infos: BYTE keys, a CxArray of DWORD numbers per key, in the
// order the writer met them). Types with an index read it after m_Infos in
// the same file.
//
// File form: m_Infos in the keyed-collection form, then the index (when the
// type has one). Bytes after the last member are not read.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CResInfoList.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResPlainInfos : public CResInfoList {
    DECLARE_DYNAMIC(CResPlainInfos)
public:
    CResPlainInfos();
    ~CResPlainInfos() override;

    // m_Infos alone.
    [[nodiscard]] bool Load(const CString& file) override;

    // Empties out; group 0: the numbers of every group, group after group;
    // another group: a copy of its numbers (count, capacity and grow-by), or
    // nothing when no group has that byte. Always true.
    bool GetIds(BYTE group, CxArray<DWORD>* out) const;

    CKeyedObArray<BYTE, CxArray<DWORD>> m_Infos;

protected:
    // m_Infos, then index, through one archive over the file opened for
    // reading (others may read and write it meanwhile). With indexOptional,
    // a file that ends right after m_Infos leaves the index empty. False when
    // the file cannot be opened or any exception is raised while reading.
    [[nodiscard]] bool LoadWithIndex(const CString& file, CObject& index, bool indexOptional = false);
};
