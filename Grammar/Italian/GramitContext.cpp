// The tokenizer's context passes and the helpers they ask.
#include "GramitContext.h"

#include <cstring>

#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"

BYTE g_bRepeatPassA;

WORD GramitRunContextPasses() { return g_bTokenRecordsFull ? 0 : 1; }
