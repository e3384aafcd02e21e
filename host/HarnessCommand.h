// coursehost harness: opens the trace harness (Probebench) on a learner of
// the sample course as the host application does, its windows shown by GTK.
#pragma once

// args: what follows "harness" on the command line. The exit code: 0 the bar
// closed, 1 a failure (no display among them), 2 a usage error.
int HarnessCommand(int argc, char** argv);
void PrintHarnessHelp();
