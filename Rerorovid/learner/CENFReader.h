// An exercise file of the older course layout ("EXERCICE\Type%d.enf"): an
// extended INI file whose blocks are the exercise items, named by the item
// number with at least three digits ("{007}").
#pragma once

#include "Export.h"

#include "CExtendedINIFile.h"

class VELMORA_EXPORT CENFReader : public CExtendedINIFile {
public:
    // Loads the file; throws CFileException when it cannot be read.
    explicit CENFReader(CString path);
    ~CENFReader() override;

    bool SetSection(const CString& name) override;
    CString GetString(const CString& key) override;
    CString GetSectionString(const CString& section, const CString& key) override;

    // "%03d" of the item number.
    static CString BlockName(int item);

    using CExtendedINIFile::GetBlockString;
    using CExtendedINIFile::SetBlock;
    using CExtendedINIFile::SetBlockSection;
    bool SetBlock(int item);
    bool SetBlockSection(int item, CString section);
    // The empty text when the block, the section or the key is missing.
    CString GetBlockString(int item, CString section, CString key);
    // The blocks 001, 002, ... up to the first missing one; the selection is kept.
    int GetBlockCount();
    // Writes the numbered blocks with their sections and keys; the selection is kept.
    bool SaveNumbered(CString path);
};

// The value of key in the section of item's block of the file; empty when the
// file cannot be read.
VELMORA_EXPORT CString GetENFString(CString path, int item, CString section, CString key);
// The same read as a number (as atoi); 0 when empty.
VELMORA_EXPORT int GetENFInt(CString path, int item, CString section, CString key);
