// Exporting a package. cgExportPackage of a package of 2,000 resources (1,500
// media items and 500 dictations, each with a sound in Q1, Q2 and Q3: 6,000
// media files) from a course in a folder of TMPDIR, against `cp -r` of the
// discipline folder that holds the same files; goal: within 3x. Ours and the
// reference are timed in turns over several rounds (the side that goes first
// alternates), each into a fresh destination; each side reports its median,
// and the spread of the per-round ratios is given as counters. Each round
// checks that the export answered true and wrote every media file.
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CResDictation.h"
#include "CResMedia1005.h"
#include "Coursebase.h"
#include "FileContentAndFolderTrees.h"
#include "PathMap.h"

namespace {

constexpr DWORD kItems = 1500;
constexpr DWORD kDictations = 500;
constexpr size_t kMediaBytes = 8192;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string Name(const char* format, unsigned a, unsigned b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The course root in a private folder of TMPDIR, removed at exit: Content.ini
// with discipline 1, D001 with the resources, their media and Content.mdb
// (package 1 listing every resource); the destination root's Content.ini.
struct Course {
    Course()
    {
        std::random_device random;
        for (int i = 0; i < 100 && folder.empty(); ++i) {
            const fs::path candidate = fs::temp_directory_path() / ("velmora-bench-export-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) folder = candidate.string();
        }
        const std::string discipline = folder + "/course/D001";
        fs::create_directories(discipline);
        fs::create_directories(folder + "/out");
        std::ofstream(folder + "/course/Content.ini", std::ios::binary)
            << "[001]\r\nDiscipline=1\r\nType=0\r\nParam=14\r\n";
        std::ofstream(folder + "/out/Content.ini", std::ios::binary)
            << "[Common]\r\n[001]\r\nDiscipline=1\r\nType=0\r\nParam=14\r\n";
        const std::string media(kMediaBytes, 'm');
        auto put = [&](const std::string& rel, const std::string& bytes) {
            fs::create_directories(fs::path(discipline + "/" + rel).parent_path());
            std::ofstream(discipline + "/" + rel, std::ios::binary) << bytes;
        };
        const CString local = (UnmapPath(discipline) + "\\").c_str();
        for (DWORD id = 1; id <= kItems; ++id) {
            CResMedia1005 item;
            item.m_Media = CMediaRef(CMediaRef::KIND_SOUND, 1005, id);
            item.m_Text.m_Text = u"item";
            fs::create_directories(discipline + "/C0000/r0001005");
            ok = ok && SerializeFile(local + Name("C0000\\r0001005\\r%07u.ars", id).c_str(), true, item);
            for (unsigned q = 1; q <= 3; ++q) put(Name("C0000/r0001005/Q%u/s%07u.swf", q, id), media);
            resources.push_back({1005, id});
        }
        for (DWORD id = 1; id <= kDictations; ++id) {
            CResDictation dictation;
            CDictationSentence* sentence = dictation.m_Sentences.AddNew();
            sentence->m_Parts.AddNew()->m_Text = u"a sentence";
            sentence->m_Media = CMediaRef(CMediaRef::KIND_SOUND, 5, id);
            fs::create_directories(discipline + "/C0000/r0000005");
            ok = ok && SerializeFile(local + Name("C0000\\r0000005\\r%07u.ars", id).c_str(), true, dictation);
            for (unsigned q = 1; q <= 3; ++q) put(Name("C0000/r0000005/Q%u/s%07u.swf", q, id), media);
            resources.push_back({5, id});
        }
        ok = ok && MakeDatabase(discipline + "/Content.mdb");
        root = UnmapPath(folder + "/course").c_str();
        destination = (UnmapPath(folder + "/out") + "\\").c_str();
    }
    ~Course()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Content.mdb made by SQLite itself: the package tables, package 1 and
    // its resources.
    bool MakeDatabase(const std::string& file) const
    {
        sqlite3* db = nullptr;
        bool done = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
        std::string sql =
            "CREATE TABLE t_Packages (f_IdPackage INTEGER CONSTRAINT x PRIMARY KEY, f_DateLastGeneration DATETIME, "
            "f_Version INTEGER, f_IdString INTEGER);"
            "CREATE TABLE t_Translations (f_IdString INTEGER, f_IdLanguage INTEGER, f_IdDataType INTEGER, "
            "f_String TEXT, CONSTRAINT x PRIMARY KEY (f_IdString, f_IdLanguage));"
            "CREATE TABLE t_PackagesResources (f_IdPackage INTEGER, f_IdResource INTEGER, f_IdItem INTEGER, "
            "CONSTRAINT x PRIMARY KEY (f_IdPackage, f_IdResource, f_IdItem));"
            "INSERT INTO t_Packages VALUES (1, NULL, 1, 100);"
            "INSERT INTO t_Translations VALUES (100, 14, 1, 'Bench');"
            "BEGIN;";
        for (const auto& [type, id] : resources)
            sql += "INSERT INTO t_PackagesResources VALUES (1, " + std::to_string(type) + ", " + std::to_string(id) + ");";
        sql += "COMMIT;";
        done = done && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return done;
    }

    std::string folder;       // Linux path
    std::string root;         // the course root, as cgOpen is given it
    std::string destination;  // the export's root, with its backslash
    std::vector<std::pair<DWORD, DWORD>> resources;
    bool ok = true;
};

const Course& TheCourse()
{
    static const Course course;
    return course;
}

// Every media file of the course under the discipline folder at base.
bool HasAllMedia(const std::string& base)
{
    for (DWORD id = 1; id <= kItems; ++id)
        for (unsigned q = 1; q <= 3; ++q)
            if (fs::file_size(base + Name("/C0000/r0001005/Q%u/s%07u.swf", q, id)) != kMediaBytes) return false;
    for (DWORD id = 1; id <= kDictations; ++id)
        for (unsigned q = 1; q <= 3; ++q)
            if (fs::file_size(base + Name("/C0000/r0000005/Q%u/s%07u.swf", q, id)) != kMediaBytes) return false;
    return true;
}

using Rounds = BenchRounds;  // seconds per export, one per round

const Rounds& ExportRounds()
{
    static const Rounds rounds = [] {
        const Course& course = TheCourse();
        BENCH_EXPECT(course.ok, "export: the course could not be made");
        BENCH_EXPECT(cgOpen_Database(course.root.c_str(), 0), "export: cgOpen_Database failed");
        const std::string out = course.folder + "/out";
        const std::string copy = course.folder + "/copy";
        Rounds r;
        for (int round = -1; round < kRounds; ++round) {
            std::error_code ec;
            auto ours = [&] {
                fs::remove_all(out + "/D001", ec);
                fs::remove_all(out + "/Classes", ec);
                CxArray<DWORD> packages;
                packages.Add(1);
                CxArray<BYTE> qualities;
                for (BYTE q = 1; q <= 3; ++q) qualities.Add(q);
                CString errors;
                const auto start = Clock::now();
                const bool done = cgExportPackage(1, packages, qualities, course.destination.c_str(), nullptr, &errors);
                const double seconds = Since(start);
                BENCH_EXPECT(done, "export: cgExportPackage failed: " + std::string(errors.c_str()));
                BENCH_EXPECT(HasAllMedia(out + "/D001"), "export: a media file is missing");
                return seconds;
            };
            auto ref = [&] {
                fs::remove_all(copy, ec);
                const std::string command = "cp -r " + ShellQuote(course.folder + "/course/D001") + " " + ShellQuote(copy);
                const auto start = Clock::now();
                const int status = std::system(command.c_str());
                const double seconds = Since(start);
                BENCH_EXPECT(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0, "export: cp -r failed");
                BENCH_EXPECT(HasAllMedia(copy), "export: cp -r missed a media file");
                return seconds;
            };
            double o, f;
            if (round % 2 == 0) {
                o = ours();
                f = ref();
            } else {
                f = ref();
                o = ours();
            }
            if (round < 0) continue;  // warming up
            r.ours.push_back(o);
            r.ref.push_back(f);
        }
        cgClose();
        return r;
    }();
    return rounds;
}

void Report(benchmark::State& state, bool ours)
{
    const Rounds& r = ExportRounds();
    ReportRounds(state, r, ours, 3.0);
}

void OursExport(benchmark::State& state) { Report(state, true); }
void RefCopy(benchmark::State& state) { Report(state, false); }

}  // namespace

BENCHMARK(OursExport)
    ->Name("ours/export_package_2000_resources_6000_media")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RefCopy)
    ->Name("ref/export_package_2000_resources_6000_media")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
