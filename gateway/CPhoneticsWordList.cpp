#include "CPhoneticsWordList.h"

IMPLEMENT_DYNAMIC(CPhoneticsWordList, CObject)

CPhoneticsWordList::CPhoneticsWordList() = default;

CPhoneticsWordList::~CPhoneticsWordList() = default;
