// One done activity item of the report: which item, how far the learner got,
// when, how often, and how many of its links still matter.
#pragma once

#include "Export.h"

#include "CDiagActTypes.h"
#include "CString.h"
#include "CTime.h"
#include "Types.h"

class CArchive;

class VELMORA_EXPORT CDoneActivity {
public:
    enum STATE : int { NOT_VIEWED = 0, VIEWED = 1, ABORTED = 2, LOST = 3, WON = 4 };

    CDoneActivity() = default;
    CDoneActivity(DWORD lesson, CDiagActTypes::ID type, WORD item, int state = NOT_VIEWED, CTime date = CTime(0))
        : m_Lesson(lesson), m_Type(type), m_Item(item), m_State(state), m_Date(date)
    {
    }

    // Same lesson, type and item number.
    bool SameItem(const CDoneActivity& other) const
    {
        return m_Lesson == other.m_Lesson && m_Type == other.m_Type && m_Item == other.m_Item;
    }
    // The order of the records of one lesson and type: those with relevant
    // links first (the least advanced, then the highest share of relevant
    // links), then those without (done before never seen); the older date,
    // then the lower item number, decides the rest.
    bool operator<(const CDoneActivity& other) const;

    // "lesson\ttype\tn°item\tstate\tdate\tCount:n\tRelLinks:r/l\tModes:m" (° in
    // code page 1252, the date in local time). A type or state outside the
    // table gives an empty name.
    CString ToString() const;
    // The file form. Loading reads the modes byte unless the archive's object
    // schema (the report's version) is below 4; a version 3 record gets modes 5
    // for a dialogue lost or won, else 0.
    void Serialize(CArchive& ar);
    // Item set, a real type, a lesson in (100000000, 500000000], modes below 16.
    bool IsValid() const;

    // The state's name; "" outside 0 to 4.
    static const char* GetStateName(int state);

    DWORD m_Lesson = 0;
    CDiagActTypes::ID m_Type = CDiagActTypes::NoType;
    WORD m_Item = 0xFFFF;
    int m_State = NOT_VIEWED;
    CTime m_Date;             // 0: never done
    WORD m_LinkCount = 0;     // lexical and grammar links of the item
    WORD m_RelLinkCount = 0;  // links that the levels to work still need
    BYTE m_Modes = 0;         // bit set of the ways the item was done
    BYTE m_Count = 0;         // times the item counted as done, at most 255
};
