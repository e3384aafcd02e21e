// end_run_probe FOLDER: a program that watches interrupts, makes FOLDER (with
// a file in it) as a run's own, and ends from a time-limit thread with
// EndRunNow(1) while its main thread is blocked. The run must end with exit
// status 1 and FOLDER removed; a main thread that wakes prints and exits 3.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "FileSystem.h"
#include "InterruptWatch.h"
#include "PathMap.h"

int main(int argc, char** argv)
{
    WatchInterrupts();
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_run_probe FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::unique_ptr<InterruptUndo> undo = InterruptUndo::Keep(UnmapPath(folder).c_str());
    if (!undo || !CreateDirectory(UnmapPath(folder).c_str())) {
        std::fprintf(stderr, "end_run_probe: cannot make %s\n", folder.c_str());
        return 2;
    }
    std::ofstream(folder + "/made.txt") << "made by the run\n";
    std::thread limit([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EndRunNow(1);
    });
    limit.detach();
    // Blocked past the limit, as a page's loop might be.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    std::printf("the main thread went on\n");
    return 3;
}
