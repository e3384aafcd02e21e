// Writes the small movies of the course page's tests and sample.
// Usage: prxocx_moviewriter OUT.swf [--loader] [--no-callbacks] [--object PATH]
//          [--command NAME ARGS] [--call-script TEXT] [--load-variables URL]
//          [--load-movie URL] [--get-url URL] [--set NAME VALUE]
//          [--when VARIABLE VALUE NAME ARGS]...
#include <cstdio>
#include <cstring>
#include <string>

#include "MovieWriter.h"

// Options after the output path fill one Course, then either the loader or that course movie is
// written. Bad arguments exit with 2, a failure to open, write or close the file exits with 1, and
// success exits with 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.swf [--loader] [--no-callbacks] [--command NAME ARGS]...\n", argv[0]);
        return 2;
    }
    MovieWriter::Course course;
    bool loader = false;
    // Options start at argv[2] because argv[1] is the output file. An option whose values run past
    // the end, such as a trailing "--when V X NAME", fails its length check and ends up in the
    // unknown-argument branch.
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-callbacks") {
            course.callbacks = false;
        } else if (option == "--loader") {
            // With --loader every other option is parsed but ignored, since LoaderMovie takes no
            // Course.
            loader = true;
        } else if (option == "--command" && i + 2 < argc) {
            course.commands.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (option == "--set" && i + 2 < argc) {
            course.variables.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (option == "--when" && i + 4 < argc) {
            course.rules.push_back({argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]});
            i += 4;
        } else if (option == "--object" && hasValue) {
            course.objects.emplace_back(argv[++i]);
        } else if (option == "--call-script" && hasValue) {
            course.scripts.emplace_back(argv[++i]);
        } else if (option == "--load-variables" && hasValue) {
            course.loadVariables.emplace_back(argv[++i]);
        } else if (option == "--load-movie" && hasValue) {
            course.loadMovies.emplace_back(argv[++i]);
        } else if (option == "--get-url" && hasValue) {
            course.getUrls.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    const MovieWriter::Bytes movie = loader ? MovieWriter::LoaderMovie() : MovieWriter::CourseMovie(course);

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    // A short write is detected by comparing the count written with the size. fclose still runs
    // first, so the handle is released on either path.
    const bool ok = std::fwrite(movie.data(), 1, movie.size(), f) == movie.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        // The partly written file is deleted, so a failed run leaves no truncated movie behind.
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
