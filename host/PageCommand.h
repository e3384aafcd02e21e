// coursehost page: shows a course page in a window as the host application
// does: the course-page control over the movie, the host's side of its
// FSCommand events on standard output.
#pragma once

// args: what follows "page" on the command line. The exit code: 0 shown
// (and closed), 1 a failure, 2 a usage error.
int PageCommand(int argc, char** argv);
void PrintPageHelp();

#include <string>

// The demo's last step: the sample pronunciation exercise on a course page,
// the recording wave standing for the microphone, its picture saved as
// picture; without a display, the recording is recognised among the
// exercise's answers as `coursehost speech` does. "" when it ran, else why not.
std::string RunExerciseDemo(const std::string& wave, const std::string& picture);
