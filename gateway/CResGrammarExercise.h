// Grammar exercise (type 12): an example and a list of parts, each a tagged
// text with its tagged texts, and a caption. No media.
//
// File, after the head of CResource: DWORD 12, DWORD m_dwValue, BYTE
// m_byGroup, m_Example (part form), m_Parts (a DWORD count and the parts),
// m_Caption (code-paged text). Another type id throws CFileException
// invalidFile (OS error -1) after the head.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CGrammarExercisePart.h"
#include "CGrammarExercisePartList.h"
#include "CResource.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResGrammarExercise : public CResource {
    DECLARE_DYNAMIC(CResGrammarExercise)
public:
    static constexpr DWORD TYPE_ID = 12;

    CResGrammarExercise();
    ~CResGrammarExercise() override;

    void Serialize(CArchive& ar) override;
    DWORD GetTypeId() const override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CGrammarExercisePart m_Example;
    CGrammarExercisePartList m_Parts;
    CxWcpString m_Caption;  // kept as read; not interpreted here
    BYTE m_byGroup = 0;
};
