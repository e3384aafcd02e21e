// An INI file whose sections are grouped in blocks: a "{name}" line opens a
// block that runs to the next block line or the end; the lines before the
// first block line form the unnamed block (the empty name). Look-ups stay in
// the block selected last, and a section also ends at a block line.
#pragma once

#include "Export.h"

#include "CINIFile.h"

class VELMORA_EXPORT CExtendedINIFile : public CINIFile {
public:
    CExtendedINIFile();
    // Loads the file; throws CFileException when it cannot be read.
    explicit CExtendedINIFile(CString path);
    ~CExtendedINIFile() override;

    bool SetSection(const CString& name) override;
    CString GetString(const CString& key) override;
    CString GetSectionString(const CString& section, const CString& key) override;
    LONG GetInt(CString key) override;
    LONG GetSectionInt(CString section, CString key) override;
    // The section names of the current block only.
    void GetSectionNames(CStringArray& names) override;
    bool GetSectionKeys(CString section, CStringArray& keys) override;
    void GetKeys(CStringArray& keys) override;
    // The unnamed block's sections, then every block with its sections.
    bool SaveNormalized(CString path) override;
    void WrapPosition() override;
    void ClampToSection() override;
    bool IsKeyLine(CString line) override;

    bool SetBlock(CString block);
    bool SetBlockSection(CString block, CString section);
    // "" when the block or the section is missing, m_Default when only the key is.
    CString GetBlockString(CString block, CString section, CString key);
    void GetBlockNames(CStringArray& names);
    bool GetBlockSectionNames(CString block, CStringArray& names);
    bool GetBlockSectionKeys(CString block, CString section, CStringArray& keys);

    // Edits in memory. A name or value holding CR or LF is refused.
    bool AddBlock(CString block);
    bool AddSectionInBlock(CString section);
    bool AddBlockSection(CString block, CString section);
    bool SetBlockString(CString block, CString section, CString key, CString value);
    bool SetSectionStringInBlock(CString section, CString key, CString value);
    bool DeleteBlock(CString block);
    bool DeleteBlockSection(CString block, CString section);
    bool DeleteSectionInBlock(CString section);
    bool DeleteBlockSectionKey(CString block, CString section, CString key);
    bool DeleteSectionKeyInBlock(CString section, CString key);
    void SkipToNextBlock();

    // Reads one value from a file; "" (0) when the file cannot be read.
    static CString ReadBlockString(CString path, CString block, CString section, CString key);
    static LONG ReadBlockInt(CString path, CString block, CString section, CString key);

    LONG m_BlockLine;   // the current block's line; 0 for the unnamed block
    bool m_BlockFound;

protected:
    // Also keeps a named block's selection on its block line.
    void LinesMoved(LONG first, LONG delta) override;
    bool WrapsAtBlockLines() const override { return true; }
    LONG WrapTarget() const override;
    LONG ClampTarget() const override;

    // The selection: lines, block and the found flags (Restore puts back the lines and block).
    struct Position {
        LONG curLine, sectionLine, blockLine;
        bool sectionFound, blockFound, unnamed;
    };
    Position Remember() const;
    void Restore(const Position& p);

private:
    // First line of the current block's content and the line after its end.
    LONG BlockFirstLine() const;
    LONG BlockEndLine();

    // The unnamed block is selected (m_BlockLine 0 also stands for a named
    // block on line 0).
    bool m_Unnamed;
};
