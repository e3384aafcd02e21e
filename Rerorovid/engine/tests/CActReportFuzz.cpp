// Fuzz target of the "ActReprt.dgn" reader. An even first byte puts the rest
// behind version 5, an odd one takes the rest as the whole file. A report that
// loads saves and loads back equal; a failed load leaves the report empty and
// the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "CActReport.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything the file holds, group keys included.
std::string Dump(const CActReport& report)
{
    std::string out;
    for (const auto& [lesson, types] : report.GetRecords())
        for (const auto& [type, group] : types) {
            out += "[" + std::to_string(lesson) + "/" + std::to_string(int(type)) + "]";
            for (const CDoneActivity& r : group)
                out += std::to_string(r.m_Lesson) + "," + std::to_string(int(r.m_Type)) + "," +
                       std::to_string(r.m_Item) + "," + std::to_string(r.m_State) + "," +
                       std::to_string(r.m_Date.GetTime()) + "," + std::to_string(r.m_LinkCount) + "," +
                       std::to_string(r.m_RelLinkCount) + "," + std::to_string(r.m_Modes) + "," +
                       std::to_string(r.m_Count) + ";";
        }
    for (const auto& [lesson, types] : report.GetTimeSpans())
        for (const auto& [type, span] : types)
            out += std::to_string(lesson) + "/" + std::to_string(int(type)) + "=" +
                   std::to_string(span.GetTotalSeconds()) + ";";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("actreportfuzz");
    if (size == 0) return 0;
    const unsigned char head[] = {5, 0, 0, 0};
    const std::string path = folder + "/ActReprt.dgn";
    FuzzPutBehindHead(path, data, size, head);
    const std::string bytes = Read(path);
    const CString win = UnmapPath(folder);
    CActReport report;
    const bool loaded = report.Load(win);
    Check(Read(path) == bytes);
    if (!loaded) {
        Check(report.IsEmpty());
        return 0;
    }
    // Every record's text form can be made.
    for (const auto& [lesson, types] : report.GetRecords())
        for (const auto& [type, group] : types)
            for (const CDoneActivity& r : group) Check(r.ToString().GetLength() > 0);
    Check(report.Save());
    CActReport again;
    Check(again.Load(win));
    Check(Dump(again) == Dump(report));
    return 0;
}
