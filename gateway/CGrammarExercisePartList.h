// The owning list of the parts of a grammar exercise (type 12): a DWORD
// count, then the parts; loading deletes the parts held before.
#pragma once

#include "Export.h"

#include "CGrammarExercisePart.h"
#include "COwningObArray.h"
#include "Types.h"

class VELMORA_EXPORT CGrammarExercisePartList : public COwningObArray<CGrammarExercisePart> {
    DECLARE_DYNAMIC(CGrammarExercisePartList)
public:
    CGrammarExercisePartList();
    ~CGrammarExercisePartList() override;
};

// A list as a record stores at least its count.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CGrammarExercisePartList> = 4;
