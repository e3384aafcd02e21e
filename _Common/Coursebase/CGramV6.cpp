/*
 * Implements the non-virtual helpers and the default virtual slots of the grammar interface. These
 * cover the table-name list, error joining, id and key arithmetic, batch loading, per-table
 * saving, a close-then-delete helper and a bit-field check on item-context codes. The defaulted
 * virtual slots return false and leave their outputs untouched, so an implementation that does not
 * override one reports failure. Loading and saving go through the pure virtual LoadTable and
 * SaveTable by table name.
 */
#include "CGramV6.h"

// Indexed by the Table enum, so this order must match POINTS through LINKS exactly.
const WCHAR* const CGramV6::TableNames[TABLE_COUNT] = {
    u"t_Gr_Points", u"t_Gr_Pictures", u"t_Gr_Subpoints", u"t_Gr_Parts",
    u"t_Gr_Titles", u"t_Gr_SubpointTitles", u"t_Gr_keywords", u"t_Gr_Links",
};

CGramV6::~CGramV6() = default;

CString CGramV6::GetErrors()
{
    CString text;
    // Every line gets its own line feed, including the last; with no errors the result is empty.
    for (INT_PTR i = 0; i < m_Errors.GetSize(); ++i) text += m_Errors[i] + "\n";
    return text;
}

bool CGramV6::GetPointInfo(WORD, BYTE&) { return false; }
bool CGramV6::GetPictureCount(WORD, BYTE&) { return false; }
bool CGramV6::GetBubbleCount(BYTE, WORD, BYTE, BYTE&) { return false; }
bool CGramV6::GetBubble(BYTE, WORD, BYTE, BYTE, CxWString&) { return false; }
bool CGramV6::Reserved55() { return false; }
bool CGramV6::Reserved56() { return false; }
bool CGramV6::Reserved57() { return false; }
bool CGramV6::Reserved58() { return false; }
bool CGramV6::Reserved59() { return false; }
bool CGramV6::Reserved60() { return false; }
bool CGramV6::Reserved61() { return false; }
bool CGramV6::Reserved62() { return false; }
bool CGramV6::Reserved63() { return false; }
bool CGramV6::Reserved67() { return false; }
bool CGramV6::GetLevels(std::vector<BYTE>&, DWORD, DWORD) { return false; }
bool CGramV6::GetCategories(std::vector<DWORD>&, DWORD, DWORD) { return false; }
bool CGramV6::GetSubCategories(DWORD, std::vector<DWORD>&, DWORD, DWORD) { return false; }
bool CGramV6::GetPointsByLevel(std::vector<WORD>&, BYTE, BYTE, DWORD, DWORD) { return false; }
bool CGramV6::GetPointsOfCategory(DWORD, std::vector<WORD>&, DWORD, DWORD) { return false; }
bool CGramV6::Reserved73(std::vector<DWORD>, CxWString, DWORD) { return false; }
bool CGramV6::GetTranslationLanguages(std::vector<BYTE>&) { return false; }
bool CGramV6::HasTranslationLanguage(BYTE) { return false; }
bool CGramV6::Reserved76(DWORD) { return false; }
bool CGramV6::Reserved77(DWORD) { return false; }
bool CGramV6::Reserved78(DWORD) { return false; }
bool CGramV6::Reserved79(DWORD) { return false; }
bool CGramV6::Reserved80(DWORD) { return false; }
bool CGramV6::Reserved81(DWORD) { return false; }
bool CGramV6::Reserved82(DWORD) { return false; }

// Example: point 12 with n 3 gives 12003; even point 65535 with n 255 fits in 32 bits.
bool CGramV6::MakeSubpointId(WORD point, BYTE n, DWORD* id)
{
    *id = DWORD(point) * 1000 + n;
    return true;
}

// Example: 12003 gives point 12 and n 3; a remainder of 300 would be cut to 44 by the BYTE cast.
bool CGramV6::SplitSubpointId(DWORD id, WORD* point, BYTE* n)
{
    *point = static_cast<WORD>(id / 1000);
    *n = static_cast<BYTE>(id % 1000);
    return true;
}

DWORD CGramV6::MakeKey(WORD point, WORD n, WORD part, BYTE flag)
{
    // Example: point 12, n 3, part 5 gives 1200305, or 101200305 with the flag. Keeping part below
    // 100 lets key / 100 recover the subpoint.
    DWORD key = (DWORD(point) * 1000 + n) * 100 + part;
    if (flag) key += 100000000;
    return key;
}

bool CGramV6::Reserved54ByKey(WORD point, WORD n, WORD part, BYTE flag)
{
    // Builds the key with MakeKey and hands it to the implementation's slot 54.
    return Reserved54(MakeKey(point, n, part, flag));
}

bool CGramV6::LoadAllTables()
{
    // The earlier results are discarded; only the POINTS load, done last, decides the return
    // value.
    LoadTable(TableNames[KEYWORDS]);
    LoadTable(TableNames[LINKS]);
    LoadTable(TableNames[SUBPOINT_TITLES]);
    LoadTable(TableNames[PARTS]);
    LoadTable(TableNames[SUBPOINTS]);
    LoadTable(TableNames[TITLES]);
    LoadTable(TableNames[PICTURES]);
    return LoadTable(TableNames[POINTS]);
}

// Each wrapper passes its table's name from TableNames to the implementation's SaveTable.
bool CGramV6::SavePointsTable() { return SaveTable(TableNames[POINTS]); }
bool CGramV6::SavePicturesTable() { return SaveTable(TableNames[PICTURES]); }
bool CGramV6::SaveSubpointsTable() { return SaveTable(TableNames[SUBPOINTS]); }
bool CGramV6::SaveTitlesTable() { return SaveTable(TableNames[TITLES]); }
bool CGramV6::SaveSubpointTitlesTable() { return SaveTable(TableNames[SUBPOINT_TITLES]); }
bool CGramV6::SavePartsTable() { return SaveTable(TableNames[PARTS]); }
bool CGramV6::SaveKeywordsTable() { return SaveTable(TableNames[KEYWORDS]); }
bool CGramV6::SaveLinksTable() { return SaveTable(TableNames[LINKS]); }

void CGramV6::Delete(CGramV6* grammar)
{
    // Close runs through its virtual slot while the derived object still exists; the virtual
    // destructor then frees the whole object.
    if (!grammar) return;
    grammar->Close();
    delete grammar;
}

bool CGramV6::CheckExerciseContext(DWORD code, DWORD mode)
{
    // Bits 0-7 hold a value that must be nonzero, and bits 29-31 must equal 5; otherwise the code
    // is rejected for every mode.
    const DWORD word = code & 0xFF;
    if (word == 0 || (code >> 29) != 5) return false;
    // Bits 8-13 give a number and bit 14 a flag; bits 25-28 then choose the case.
    const DWORD number = (code >> 8) & 63;
    const bool flag = (code & 0x4000) != 0;
    switch ((code >> 25) & 15) {
    // Example: 0xA4000101 in mode 1 has low byte 1, top bits 5, case 2, number 1 and no flag, so
    // it passes.
    case 2:
        if (flag) return false;
        return mode == 1 ? number == 1 : number != 0;
    case 3: return flag && number != 0;
    case 5:
        if (mode == 1 && word >= 2) return false;
        return number == 1;
    case 7: return flag && number == 1;
    case 12: case 13: case 15: {
        // Here bits 12-16 give a part and bits 8-11 a text value, which overlaps the number field;
        // part 1 or a text value above 1 always fails.
        const DWORD part = (code >> 12) & 31;
        const DWORD text = (code >> 8) & 15;
        if (part == 1 || text > 1) return false;
        if (mode == 1) return word <= 1 && text == 1;
        if (mode == 2 || mode == 3) return text == 1;
        // Modes other than 1, 2 and 3 also accept a text value of 0.
        return true;
    }
    default: return false;
    }
}
