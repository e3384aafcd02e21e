// Writes small AVM1 movies (uncompressed SWF 8, one frame): the loader that
// the page plays every course movie in, and the movies of the tests and of
// the sample page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MovieWriter {

using Bytes = std::vector<uint8_t>;

// The script callbacks by which the control sets and reads the variables of
// the movie in _level0, whatever movie that is.
inline constexpr char kSetVariableCallback[] = "velmoraSetVariable";
inline constexpr char kGetVariableCallback[] = "velmoraGetVariable";
// The loader's variable holding the address of the course movie.
inline constexpr char kMovieParameter[] = "velmoraMovie";

// The loader: registers the two callbacks, then loads the movie named by its
// parameter into _level0, where it runs as if it had been loaded alone.
Bytes LoaderMovie();

// A variable's name as the host's player takes it ("/clip:var", "clip/:var",
// "_root.clip.var", "_level1.var", "var", all from _level0) as the absolute
// dotted path the loader's callbacks set and read ("_level0.clip.var"): the
// loader's own timeline is gone once the movie has replaced it.
std::string LoaderPath(const std::string& name);

// Sends a command once, as soon as a variable the page sets has a value
// (looked at five times a second); "{NAME}" in args stands for the value of
// the variable NAME then, "{NAME[INDEX]}" for that of the variable NAME
// followed by the value of INDEX, "{NAME[I][J]}" by the values of I and J
// ("{}" for nothing).
struct Rule {
    std::string variable, value, command, args;
};

// A course movie of the tests and the sample. With callbacks, its frame
// registers "SetVariable", "GetVariable" and "Emit" (sends the FSCommand it
// is given).
struct Course {
    bool callbacks = true;
    std::vector<std::pair<std::string, std::string>> variables;  // set first
    std::vector<Rule> rules;
    std::vector<std::string> objects;                           // new Object() at each path
    std::vector<std::pair<std::string, std::string>> commands;  // FSCommands sent at start
    std::vector<std::string> scripts;                           // ExternalInterface.call(script)
    std::vector<std::string> loadVariables;                     // loadVariablesNum(url, 0)
    std::vector<std::string> loadMovies;                        // loadMovieNum(url, 5)
    std::vector<std::string> getUrls;                           // getURL(url, "_blank")
    // Frames a second; commands of a second frame, sent a frame later.
    unsigned frameRate = 12;
    std::vector<std::pair<std::string, std::string>> secondFrame;
};
Bytes CourseMovie(const Course& course);

}  // namespace MovieWriter
