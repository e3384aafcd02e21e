// coursehost speech: the pronunciation exercise's road on a recording, as
// the course page drives the speech control: the recording recognised
// among the expected words, its index, text and score.
#pragma once

#include <string>

// args: what follows "speech" on the command line. The exit code: 0
// recognised (or not: the result says so), 1 a failure, 2 a usage error.
int SpeechCommand(int argc, char** argv);
void PrintSpeechHelp();
// Registers the speech engine beside coursehost (Asr1602) as the one the
// speech control uses; "" when done, else why not (no engine there, or the
// settings that name it cannot be written). madeGood (may be null) gets the
// store's file and cause of a failure it made good on the way ("" none).
std::string RegisterEngineBesideHost(std::string* madeGood = nullptr);
// The road on wave (a scratch copy is used) among words ('|' between) in
// course language code, its lines printed (heading first, when given, once
// there is a result); "" when it ran, else the reason. What its end could not
// clean up is told as a warning after who ("coursehost speech").
std::string RunSpeechRoad(const std::string& wave, const std::string& words, const std::string& code, bool details,
                          const std::string& heading = {}, const std::string& who = "coursehost");
// The speech engine's lock file that a run's clean-up could not remove is
// removed, or named with the cause in a warning after who.
void WarnOfLeftSpeechLock(const std::string& who);
