// A trace line at TraceLevel 2: the harness's Trace (caption, both trace
// files, the list) beside stdio opening, appending to and closing both files
// per line, as a plain logger would. Same lines, same disk folder (/var/tmp,
// not a memory file system), rounds of each taken in turns. Before timing,
// both ways write the same bytes.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CProbebenchInt.h"
#include "PathMap.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000;  // per round
constexpr int kRounds = 9;

std::string Line(int i) { return "Activity done:\tDialogue " + std::to_string(i) + "\tin " + std::to_string(i % 97) + "ms"; }

// Owns the temporary folders and the diagnosis engine at TraceLevel 2. Its test instance writes
// into ours; the destructor undoes the setup in reverse order.
struct Folders {
    fs::path ours, ref;
    CDiagnosisInt* engine;
    Folders() : engine(CDiagnosisInt::NewDiagnosis())
    {
        std::string pattern = "/var/tmp/velmora-bench-trace-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer.
        const char* made = ::mkdtemp(pattern.data());
        BENCH_EXPECT(made != nullptr, "a folder in /var/tmp");
        const fs::path base = made ? made : fs::temp_directory_path().string();
        ours = base / "ours";
        ref = base / "ref";
        fs::create_directories(ours / "Diag");
        fs::create_directories(ref / "Diag");
        engine->GetDiagParameters()->SetVal(CDiagnosisParms::TraceLevel, 2, false);
        CProbebenchInt::CreateWindows();
        CProbebenchInt::NewTestInstance(engine, UnmapPath(ours.string()) + "\\");
    }
    ~Folders()
    {
        CProbebenchInt::DeleteTestInstance(engine);
        CProbebenchInt::DestroyWindows();
        CDiagnosisInt::DeleteDiagnosis(engine);
        std::error_code ec;
        fs::remove_all(ours.parent_path(), ec);
    }
};

// One shared instance, built on first use, so both sides append to the same files in every round.
const Folders& TheFolders()
{
    static const Folders folders;
    return folders;
}

// Opens, appends a CRLF-ended line and closes for each line. If the open fails, the line is
// dropped.
void Append(const fs::path& path, const std::string& line)
{
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    std::fputs(line.c_str(), f);
    std::fputs("\r\n", f);
    std::fclose(f);
}

void RefLine(const Folders& f, const std::string& line)
{
    Append(f.ref / "Diag" / "ActTrace.dgn", line);
    Append(f.ref / "Diag" / "Trace.dgn", line);
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Seconds(void (*work)(const Folders&))
{
    const Folders& f = TheFolders();
    return BenchSeconds([&] { work(f); });
}

// The folder is unused because Trace writes through the test instance made in the constructor.
void OursLines(const Folders&)
{
    for (int i = 0; i < kLines; ++i) CProbebenchInt::Trace(Line(i).c_str());
}

void RefLines(const Folders& f)
{
    for (int i = 0; i < kLines; ++i) RefLine(f, Line(i));
}

BenchRounds Measure()
{
    const Folders& f = TheFolders();
    // Three lines written both ways must give byte-identical files. They stay in the files, so
    // timed rounds append after them.
    for (int i = 0; i < 3; ++i) {
        CProbebenchInt::Trace(Line(i).c_str());
        RefLine(f, Line(i));
    }
    for (const char* name : {"Trace.dgn", "ActTrace.dgn"})
        BENCH_EXPECT(Read(f.ours / "Diag" / name) == Read(f.ref / "Diag" / name), std::string("same ") + name);
    return TimeRounds([] { return Seconds(OursLines); }, [] { return Seconds(RefLines); }, kRounds);
}

// The comma operator registers the benchmark during static initialisation and stores true.
const bool registered = (RegisterRounds("TraceLevel2_1000_lines", 1.2, Measure), true);

}  // namespace
