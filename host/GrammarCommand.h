// coursehost grammar: checks a text through a corrector plug-in and prints
// the errors the host would show.
#pragma once

#include <cstdio>

// args: what follows "grammar" on the command line. Returns the exit code.
int GrammarCommand(int argc, char** argv);
void PrintGrammarHelp(FILE* out = stdout);
