// The tests a rule element makes of the sentence's word table: a wildcard
// pattern or a category letter against one entry, and the searches for the
// first entry that satisfies one. The element is described by the globals
// the interpreter fills: g_nPatternPos (in g_pRuleCode, read no further than
// g_nRuleCodeLength), g_bCategoryMode with g_cCategory, and g_nWindow.
#pragma once

#include "Types.h"

// Entry n against the NUL-ended pattern at g_nPatternPos, or in category
// mode against the category; nonzero when satisfied. An entry outside the
// table fails. A window above 1 fails (and becomes 1) at a ',', '(', ')',
// ';' or ':' where the pattern differs.
int GramitTestWord(short n);
// Entry n against the counted text at g_nPatternPos (its first L letters),
// or in category mode against the category.
int GramitTestWordPrefix(short n);
// The first entry from start on that satisfies the pattern (only through the
// letter list of its first letter, 'a' to 'z': any other first character
// finds nothing) or the category; the count when none. '=' answers -1 for
// start 0. g_bMatched 1, or 0 when nothing is found.
short GramitFindWord(short start);
// The first entry from start on whose text begins with the counted text.
short GramitFindWordPrefix(short start);
