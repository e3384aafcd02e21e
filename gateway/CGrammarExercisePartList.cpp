/*
 * Registers the part list for run-time type checks; the owning base deletes its parts.
 */
#include "CGrammarExercisePartList.h"

IMPLEMENT_DYNAMIC(CGrammarExercisePartList, CObject)

CGrammarExercisePartList::CGrammarExercisePartList() = default;

CGrammarExercisePartList::~CGrammarExercisePartList() = default;
