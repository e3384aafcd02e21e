// coursehost: stands in for the course host application. It loads the course
// and the learner's folder and drives the libraries through a learner's activity.
#include <cstdio>
#include <cstring>
#include <string>

#include "ConjugateCommand.h"
#include "FileSystem.h"

namespace {

void PrintHelp()
{
    std::printf(
        "usage: coursehost <command> [arguments]\n"
        "\n"
        "commands:\n"
        "  demo [folder]   run a learner's activity on the sample course in folder\n"
        "                  (default: examples), with its course/ and learner/ folders\n"
        "  conjugate LANG VERB [MODE [TENSE]] [options]\n"
        "                  conjugate a verb through a conjugator library\n"
        "                  (coursehost conjugate --help)\n"
        "  --help          show this help\n");
}

int Demo(const char* folder)
{
    std::string root = folder ? folder : "examples";
    std::string course = root + "/course/Content.ini";
    std::string learner = root + "/learner/Diag";
    bool haveCourse = PathFileExists(course.c_str()) != FALSE;
    bool haveLearner = PathFileExists(learner.c_str()) != FALSE;
    std::printf("course:  %s %s\n", course.c_str(), haveCourse ? "(found)" : "(missing)");
    std::printf("learner: %s %s\n", learner.c_str(), haveLearner ? "(found)" : "(missing)");
    if (!haveCourse || !haveLearner) {
        std::fprintf(stderr, "coursehost: the sample course is not complete in %s\n", root.c_str());
        return 1;
    }
    std::printf(
        "Roads not built yet:\n"
        "  learner's activity: open the course, load the lesson data, analyse the activity,\n"
        "                      choose the next activity (content gateway, learner model, engine)\n"
        "  pronunciation exercise: course-page control and speech recognition\n"
        "Nothing more to run.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "demo")) return Demo(argc > 2 ? argv[2] : nullptr);
    if (!std::strcmp(argv[1], "conjugate")) return ConjugateCommand(argc - 2, argv + 2);
    std::fprintf(stderr, "coursehost: unknown command '%s' (see --help)\n", argv[1]);
    return 2;
}
