// The rule interpreter: runs a rule file (LEXRUL.RL1-3) over the sentence's
// word table and reports every match, and the check a rule file passes
// before the engine keeps it.
#pragma once

#include "Types.h"

// Element steps after which a rule is abandoned as failed; a file run ends
// (0) after kGramitFileStepLimit steps or kGramitRuleStartLimit rule starts
// (a file holds at most 32767 rules: more starts are a jump cycle).
inline constexpr DWORD kGramitRuleStepLimit = 10000;
inline constexpr DWORD kGramitFileStepLimit = 200000;
inline constexpr DWORD kGramitRuleStartLimit = 40000;

// 1 when the rule file of length bytes is sound: every rule and each of its
// elements (up to the rule's reference) inside the rule and the file, every
// 0xB1 target inside the file, a group closed by its quote, and the 0xFF end
// where a rule would begin.
[[nodiscard]] int GramitCheckRuleFile(const BYTE* code, DWORD length);
// GramitRunRuleFile (GramitSteps.h) runs g_pRuleCode (g_nRuleCodeLength
// bytes, base g_nRuleBase): 1 at the end marker, 0 when the file ends
// without one or the run reaches its limits. Every read stays inside the
// file.
