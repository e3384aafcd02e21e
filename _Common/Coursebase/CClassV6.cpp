/*
 * Base behaviour for the classification interface: the slots an implementation may leave out
 * answer false or 0, GetErrors joins m_errors into one text, and two static helpers test category
 * codes and dispose of an object.
 */
#include "CClassV6.h"

CClassV6::~CClassV6() = default;

CString CClassV6::GetErrors()
{
    CString text;
    for (INT_PTR i = 0; i < m_errors.GetSize(); ++i) text += m_errors[i] + "\n";
    // Drops the final line feed; with no errors the text stays empty.
    if (!text.IsEmpty()) text = text.Left(text.GetLength() - 1);
    return text;
}

bool CClassV6::Reserved05(DWORD, DWORD) { return false; }
WORD CClassV6::GetGramCategoryValue(DWORD) { return 0; }
WORD CClassV6::GetSemanticFamilyValue(DWORD) { return 0; }
WORD CClassV6::GetSyntacticFunctionValue(WORD) { return 0; }
WORD CClassV6::GetVerbTenseValue(DWORD) { return 0; }
WORD CClassV6::GetGrammarPointCategoryValue(DWORD) { return 0; }
bool CClassV6::Reserved16(DWORD) { return false; }
bool CClassV6::Close() { return false; }
bool CClassV6::Reserved18() { return false; }
DWORD CClassV6::Reserved19(DWORD, DWORD, DWORD) { return 0; }
bool CClassV6::Reserved20(DWORD) { return false; }
bool CClassV6::Reserved21(DWORD) { return false; }
bool CClassV6::Reserved22(DWORD) { return false; }
bool CClassV6::Reserved23(DWORD) { return false; }
bool CClassV6::Reserved24(DWORD) { return false; }
bool CClassV6::Reserved25(DWORD) { return false; }
bool CClassV6::Reserved26(DWORD) { return false; }

bool CClassV6::IsInCategory(DWORD code, DWORD category)
{
    if (category > code) return false;
    // E.g. for code 12345, category 10000 matches by top group, 12300 by second-level group, and
    // 12345 only exactly; category 0 matches every code below 10000.
    if (category % 10000 == 0) return code / 10000 == category / 10000;
    if (category % 100 != 0) return code == category;
    return code / 100 == category / 100;
}

void CClassV6::Delete(CClassV6* object)
{
    if (!object) return;
    object->Close();
    delete object;
}
