// Loading the item files of a made-up course: 120 lessons and their videos,
// 60 linked items each. Reference: reading the same files whole.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CLessonsData.h"
#include "PathMap.h"

namespace {

struct Course {
    std::string folder;
    std::vector<std::string> files;
    Course()
    {
        folder = (std::filesystem::temp_directory_path() / ("velmora-bench-lessons-" + std::to_string(std::random_device()()))).string();
        std::filesystem::create_directories(folder + "/Diag");
        CLessonsData store;
        for (DWORD lesson = 0; lesson < 120; ++lesson) {
            for (DWORD sub : {0u, 1u}) {
                const DWORD n = CLessonsData::MakeDiagLessonNum(1, 10001 + lesson, sub);
                for (DWORD item = 1; item <= 60; ++item) {
                    CActItem* a = store.GetOrCreateActItem(n, 0xA0000000u | (1u << 25) | (item << 17));
                    for (WORD w = 1; w <= 4; ++w) a->m_LexLinks.insert({0xA0000000u | (item << 17) | w, WORD(item + w), w, w});
                    a->m_GramLinks.insert({0xA0000000u | (item << 17) | 1, 120305});
                }
                store.SaveLessonData(n, UnmapPath(folder));
                files.push_back(folder + "/Diag/AI" + std::to_string(n) + ".dgn");
            }
        }
    }
    ~Course()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Course& TheCourse()
{
    static const Course course;
    return course;
}

void Ours(benchmark::State& state)
{
    const Course& course = TheCourse();
    for (auto _ : state) {
        CLessonsData store;
        const bool ok = store.Load(1, UnmapPath(course.folder), 0, nullptr, nullptr);
        BENCH_EXPECT(ok && store.GetLessons().size() == course.files.size(), "every lesson loaded");
        benchmark::DoNotOptimize(store.GetLessons().size());
    }
}

void Ref(benchmark::State& state)
{
    const Course& course = TheCourse();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& f : course.files) {
            std::ifstream in(f, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += data.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(Ours)->Name("ours/LoadCourse")->Unit(benchmark::kMillisecond);
BENCHMARK(Ref)->Name("ref/LoadCourse")->Unit(benchmark::kMillisecond);
