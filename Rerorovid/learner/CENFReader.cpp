/*
 * Reads the numbered item blocks of an exercise file through its extended INI base, where an item
 * number becomes a block name by BlockName and the int overloads pass that name on. GetBlockCount
 * and SaveNumbered walk the blocks 001, 002 and on until SetBlock fails, which moves the base's
 * selection. For that reason both take a Position from Remember first and put it back, with the
 * found flags, at the end. The free functions open the file for one read and turn any CException
 * into the empty text or 0.
 */
#include "CENFReader.h"

#include <cstdlib>

#include "CException.h"
#include "CSaveFile.h"

// The default is the empty text, which the header gives as the result for a missing block, section
// or key, and which GetENFInt turns into 0.
CENFReader::CENFReader(CString path) : CExtendedINIFile(path) { m_Default = ""; }

CENFReader::~CENFReader() = default;

bool CENFReader::SetSection(const CString& name) { return CExtendedINIFile::SetSection(name); }

CString CENFReader::GetString(const CString& key) { return CExtendedINIFile::GetString(key); }

CString CENFReader::GetSectionString(const CString& section, const CString& key)
{
    return CExtendedINIFile::GetSectionString(section, key);
}

CString CENFReader::BlockName(int item)
{
    CString name;
    // Zero-padded to at least three digits: 7 gives "007", 42 gives "042", and 1234 stays "1234".
    name.Format("%03d", item);
    return name;
}

bool CENFReader::SetBlock(int item) { return CExtendedINIFile::SetBlock(BlockName(item)); }

bool CENFReader::SetBlockSection(int item, CString section)
{
    return CExtendedINIFile::SetBlockSection(BlockName(item), section);
}

CString CENFReader::GetBlockString(int item, CString section, CString key)
{
    return CExtendedINIFile::GetBlockString(BlockName(item), section, key);
}

int CENFReader::GetBlockCount()
{
    const Position p = Remember();
    // Counting stops at the first gap: with blocks 001, 002 and 004, selecting "003" fails and the
    // count is 2.
    int count = 0;
    while (CExtendedINIFile::SetBlock(BlockName(count + 1))) ++count;
    Restore(p);
    // The found flags are set back from the remembered position as well, so a later read sees the
    // same success state as before the count.
    m_SectionFound = p.sectionFound;
    m_BlockFound = p.blockFound;
    return count;
}

bool CENFReader::SaveNumbered(CString path)
{
    const Position p = Remember();
    bool ok = true;
    try {
        CSaveFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary);
        auto write = [&file](const CString& text) { file.Write(text.c_str(), static_cast<UINT>(text.GetLength())); };
        // Each block is written in number order, from 001 up to the first missing one.
        for (int n = 1; CExtendedINIFile::SetBlock(BlockName(n)); ++n) {
            write("\n\n;------------------------------------\n{" + BlockName(n) + "}\n");
            CStringArray sections;
            GetSectionNames(sections);
            for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
                write("\n[" + sections[s] + "]\n");
                // Block n is selected again for every section, so that SetSection below looks the
                // section up inside this block.
                CExtendedINIFile::SetBlock(BlockName(n));
                CStringArray keys;
                // A section that cannot be selected gets only its header line, with no keys.
                if (SetSection(sections[s])) GetKeys(keys);
                for (INT_PTR k = 0; k < keys.GetSize(); ++k) write(keys[k] + "=" + GetString(keys[k]) + "\n");
            }
        }
        // An exception before this point skips the commit and makes the result false; the
        // selection is restored in both cases.
        file.Commit();
    } catch (const CException&) {
        ok = false;
    }
    Restore(p);
    m_SectionFound = p.sectionFound;
    m_BlockFound = p.blockFound;
    return ok;
}

CString GetENFString(CString path, int item, CString section, CString key)
{
    try {
        CENFReader reader(path);
        return reader.GetBlockString(item, section, key);
    } catch (const CException&) {
        return CString();
    }
}

int GetENFInt(CString path, int item, CString section, CString key)
{
    const CString value = GetENFString(path, item, section, key);
    // An empty text gives 0 without calling atoi; "12abc" gives 12 and a text with no leading
    // number gives 0, as atoi does.
    return value.IsEmpty() ? 0 : std::atoi(value.c_str());
}
