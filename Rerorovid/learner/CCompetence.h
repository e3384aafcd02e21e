// The state of one item for one competence type, and the fixed table of the
// seventeen competence types with their groupings.
#pragma once

#include "Export.h"

#include <vector>

#include "CArchive.h"
#include "CString.h"
#include "CTime.h"
#include "Types.h"

class VELMORA_EXPORT CCompetence {
public:
    enum TYPE : int {
        EE_LEX_ORTHO = 0,
        EE_LEX_SEMAN = 1,
        CE_LEX = 2,
        EO_LEX_PRON = 3,
        EO_LEX_SEMAN = 4,
        CO_LEX = 5,
        EE_GRAM = 6,
        CE_GRAM = 7,
        EO_GRAM = 8,
        CO_GRAM = 9,
        EE_CONSTR_PHRASE = 10,
        CE_DECONS_RECONS = 11,
        CE_SYNTH = 12,
        EO_PRON_PHRASE = 13,
        CO_DECONS_RECONS = 14,
        CO_SYNTH = 15,
        CULTURE = 16,
    };
    static constexpr int TYPE_COUNT = 17;

    // Groupings of the listed types.
    enum SUB_CPTC_SET : int {
        ALL = 0,
        COMPREHENSION = 1,
        EXPRESSION = 2,
        LEXICAL = 3,
        GRAMMATICAL = 4,
        CO = 5,
        CE = 6,
        EO = 7,
        EE = 8,
    };

    enum TST_RESULT : int { BAD = 0, GOOD = 1 };

    // Archive form: two 32-bit dates, the state's low byte, the exposed byte.
    static constexpr ULONGLONG kMinStoredSize = 10;

    CCompetence() = default;

    // Type table look-ups; an index outside 0..16 gives kind 0, medium 2,
    // domain 2, empty names, not listed.
    static int GetKind(int type);
    static int GetMedium(int type);
    static int GetDomain(int type);
    static CString GetLongName(int type);
    static CString GetShortName(int type);
    static bool IsListedType(int type);
    // Empties types, then appends the types of the set in ascending order.
    static void GetTypesOfSet(SUB_CPTC_SET set, std::vector<TYPE>* types);

    void Serialize(CArchive& ar);

    CString GetResultText(bool lineFeed) const;
    CString ToString(bool lineFeed) const;
    int GetResult(CTime date) const;
    int GetTestNeed(CTime date) const;
    int GetExpoNeed() const;

    void SetTest(CTime date, TST_RESULT result);
    void SetExposure(CTime date);

    CTime GetTestDate() const { return m_TestDate; }
    CTime GetExposureDate() const { return m_ExposureDate; }
    int GetState() const { return m_State; }
    bool IsExposed() const { return m_Exposed; }

    bool operator==(const CCompetence&) const = default;

private:
    CTime m_TestDate;      // 0 when never tested
    int m_State = 0;       // 0 unknown, 1 bad, 2 to 4 good
    CTime m_ExposureDate;  // 0 when never exposed
    bool m_Exposed = false;
};
