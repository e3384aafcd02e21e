/*
 * Builds the first two cells of a profile-update row from a competence's ids, and writes a list
 * control out as tab-separated text. ItemCells looks lexical ids up in the lesson data's glossary
 * and applies the radio filters. ExportListToTextFile asks the notifier for a save path and writes
 * the rows in one piece.
 */
#include "ProfileUpdateRows.h"

#include <string>

#include "CGloFN.h"
#include "CGloV6.h"
#include "CGloWriting.h"
#include "CLessonsData.h"
#include "CNotifier.h"
#include "CSaveFile.h"

namespace {

// These are compared with the value of CCompetence::GetDomain.
constexpr int kLexical = 0;
constexpr int kGrammatical = 1;

CString WritingText(CGloV6* glossary, WORD id)
{
    CGloWriting writing;
    // The result is empty when there is no glossary or the writing id is unknown; otherwise it is
    // converted with code page 1252.
    if (!glossary || !glossary->GetWriting(id, writing)) return CString();
    return writing.m_strText.ToMultiByte(1252);
}

}  // namespace

bool ItemCells(const CLessonsData* lessons, bool lexicalOnly, bool grammaticalOnly, DWORD id1, DWORD id2,
               CCompetence::TYPE type, CString& cell0, CString& cell1)
{
    // Both cells are emptied first, so a dropped row leaves them empty.
    cell0.Empty();
    cell1.Empty();
    const int domain = CCompetence::GetDomain(type);
    if (domain == kLexical) {
        if (grammaticalOnly) return false;
        CGloV6* glossary = lessons ? lessons->GetGloV6Ptr() : nullptr;
        CString text;
        CGloFN fn;
        // id1 reaches a writing through its FN entry; with no entry, id1 42 gives the cell "
        // (42)".
        if (glossary && glossary->GetFN(id1, fn)) text = WritingText(glossary, fn.m_wWritingId);
        cell0.Format("%s    (%d)", text.c_str(), static_cast<int>(id1));
        // id2 is itself the writing id, cut to a WORD.
        cell1.Format("%s    (%d)", WritingText(glossary, static_cast<WORD>(id2)).c_str(), static_cast<int>(id2));
        return true;
    }
    if (domain == kGrammatical) {
        if (lexicalOnly) return false;
        cell0.Format("%d", static_cast<int>(id1));
        // Only the last two decimal digits are kept: id2 1234 gives "kwd:34".
        cell1.Format("kwd:%u", static_cast<unsigned>(id2 % 100));
    }
    // Any other domain gives two empty cells and is kept whatever the radios say.
    return true;
}

void ExportListToTextFile(CListCtrl& rows)
{
    const int columns = rows.GetHeaderCtrl()->GetItemCount();
    const int count = rows.GetItemCount();
    CFileDialogRequest request;
    request.open = false;
    request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    if (!GetNotifier().FileDialog(request)) return;
    CString path = request.path;
    // "notes" and "a.tx" gain ".txt"; "notes.TXT" is kept as it is.
    if (path.GetLength() < 4 || path.Right(4).CompareNoCase(".txt") != 0) path += ".txt";
    std::string text;
    for (int row = 0; row < count; ++row)
        for (int col = 0; col < columns; ++col) {
            text += rows.GetItemText(row, col).c_str();
            text += col + 1 < columns ? '\t' : '\n';
        }
    // An empty list writes an empty file.
    if (!SaveFileWhole(path.c_str(), text.data(), text.size()))
        GetNotifier().MessageBox((CString("Cannot write the file: ") + path).c_str(), nullptr, MB_OK | MB_ICONERROR);
}
