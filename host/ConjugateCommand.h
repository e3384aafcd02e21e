// coursehost conjugate: conjugates a verb through a conjugator library's
// exports and prints the persons of each tense.
#pragma once

// args: what follows "conjugate" on the command line. Returns the exit code.
int ConjugateCommand(int argc, char** argv);
void PrintConjugateHelp();
