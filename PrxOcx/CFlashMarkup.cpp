/*
 * Turns a text, its link positions and a selection into Flash HTML markup. An optional aligned
 * paragraph tag and a font colour open the result. Text between links is copied as it stands, and
 * each link becomes either a coloured span when it is selected or an asfunction anchor that
 * carries its index. The rest of the text follows the last link. The setters fill the fields, and
 * Compute reads them and rewrites the result.
 */
#include "CFlashMarkup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "CStringArray.h"
#include "StringHelpers.h"

namespace {

// atoi as the C runtime reads it, kept in range: what does not fit an int
// is taken at the nearest end.
long long ReadInt(const CString& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

// Narrows sums such as start + length, which can go past an int, before they reach Mid.
int ToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void CFlashMarkup::Compute()
{
    m_strResult.Empty();
    if (m_strAlignment.CompareNoCase("CENTER") == 0)
        m_strResult = "<P ALIGN=\"CENTER\">";
    else if (m_strAlignment.CompareNoCase("RIGHT") == 0)
        m_strResult = "<P ALIGN=\"RIGHT\">";
    if (!m_strColor.IsEmpty()) m_strResult += "<FONT COLOR=\"#" + m_strColor + "\">";

    // With no positions, the result identifier keeps the value of the previous computation.
    if (m_strPositions.IsEmpty()) {
        m_strResult += m_strText;
    } else {
        const char* open = m_nUnderline ? "<U>" : "";
        const char* close = m_nUnderline ? "</U>" : "";
        CStringArray positions, selection;
        SplitString(m_strPositions, positions, ",");
        if (!m_strSelected.IsEmpty()) SplitString(m_strSelected, selection, ",");
        // The first comma-separated field is the identifier, and the rest come in start,length
        // pairs: for example "7,0,5,10,3" gives identifier 7 and links (0,5) and (10,3).
        m_strResultId = positions.GetAt(0);
        // The integer division drops an odd trailing field: four fields give one link.
        const INT_PTR links = (positions.GetSize() - 1) / 2;
        long long cursor = 0;
        for (INT_PTR k = 0; k < links; ++k) {
            const long long start = ReadInt(positions.GetAt(2 * k + 1));
            const long long length = ReadInt(positions.GetAt(2 * k + 2));
            // Overlapping or backward pairs copy no gap, since the cursor is then not below start.
            if (cursor < start) m_strResult += m_strText.Mid(ToInt(cursor), ToInt(start - cursor));
            const CString word = m_strText.Mid(ToInt(start), ToInt(length));
            // A selection shorter than the links leaves the others unselected.
            const bool selected = !m_strSelected.IsEmpty() && k < selection.GetSize() && selection.GetAt(k) != "-1";
            if (selected) {
                m_strResult += "<FONT COLOR=\"#" + m_strSelectedColor + "\">" + word + "</FONT>";
            } else {
                CString index;
                index.Format("%d", static_cast<int>(k));
                m_strResult += CString(open) + "<A HREF=\"asfunction:" + m_strFunction + "," + index + "\">" + word +
                               "</A>" + close;
            }
            cursor = start + length;
        }
        if (cursor < m_strText.GetLength()) m_strResult += m_strText.Mid(ToInt(cursor));
    }
    if (!m_strColor.IsEmpty()) m_strResult += "</FONT>";
}
