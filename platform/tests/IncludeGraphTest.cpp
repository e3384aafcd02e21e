// The platform layer's files include each other one way only: a header and
// its source form one unit, and the units' #include "..." lines make no circle.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Drops any folder part and the last extension, so "src/A.h", "A.h" and "A.cpp" all give "A"; a
// name with no dot is kept whole.
std::string UnitOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsSource(const std::string& name)
{
    // The strict size check needs at least one character before the extension, so a file named
    // only ".h" does not count.
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".h") || ends(".cpp");
}

// The quoted includes of a file's text.
std::vector<std::string> QuotedIncludes(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        // Only lines whose first non-blank character is "#" count, so a "// #include" comment is
        // skipped; blanks may stand before and after "#", as in "  #  include".
        if (first == std::string::npos || line[first] != '#') continue;
        const size_t word = line.find_first_not_of(" \t", first + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
        // The text between the first two double quotes after "include" is taken, so <B.h> gives
        // nothing; a #define line fails the "include" check before this.
        const size_t open = line.find('"', word + 7);
        if (open == std::string::npos) continue;
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

// Files of folder as (name, text).
std::vector<std::pair<std::string, std::string>> ReadSources(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives no files, and the platform test then fails its size
    // check.
    if (!dir) return files;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name(e->d_name);
        if (!IsSource(name)) continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        files.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    ::closedir(dir);
    // readdir returns names in no set order; sorting fixes the order of the files.
    std::sort(files.begin(), files.end());
    return files;
}

// Unit graph of the files: an edge for each include of another unit of the set.
Graph BuildGraph(const std::vector<std::pair<std::string, std::string>>& files)
{
    Graph graph;
    // Every unit gets a node first, so an include adds an edge only when its target is among the
    // files; gtest.h adds none.
    for (const auto& f : files) graph[UnitOf(f.first)];
    for (const auto& f : files) {
        const std::string from = UnitOf(f.first);
        for (const std::string& inc : QuotedIncludes(f.second)) {
            const std::string to = UnitOf(inc);
            // The check to != from drops a source's include of its own header, as in A.cpp
            // including A.h.
            if (to != from && graph.count(to)) graph[from].insert(to);
        }
    }
    return graph;
}

// A circle of the graph as "A -> B -> A", empty when there is none.
std::string FindCircle(const Graph& graph)
{
    // Depth-first search; reaching a unit that is still on the path (state 1) closes a circle.
    // With edges A to B, B to C and C to A, the search visits A, B, C, finds A on the path and
    // gives "A -> B -> C -> A".
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        // Every edge target was made a node in BuildGraph, so at() finds it; state[next] reads 0
        // for a unit not seen yet.
        for (const std::string& next : graph.at(unit)) {
            if (state[next] == 1) {
                auto at = std::find(path.begin(), path.end(), next);
                for (; at != path.end(); ++at) found += *at + " -> ";
                found += next;
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        state[unit] = 2;
        return false;
    };
    // Starts from each unit not yet visited, in name order, so parts of the graph that are not
    // linked to each other are searched too.
    for (const auto& entry : graph)
        if (state[entry.first] == 0 && visit(entry.first)) return found;
    return {};
}

TEST(IncludeGraph, FindsCirclesOfUnits)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* circle;
    } cases[] = {
        {"header and source are one unit",
         {{"A.h", "#include \"B.h\"\n"}, {"A.cpp", "#include \"A.h\"\n"}, {"B.h", ""}},
         ""},
        {"two units through their sources",
         {{"A.h", ""}, {"A.cpp", "#include \"B.h\"\n"}, {"B.h", ""}, {"B.cpp", "  #  include \"A.h\"\n"}},
         "A -> B -> A"},
        {"three units",
         {{"A.h", "#include \"B.h\""}, {"B.h", "#include \"C.h\"\n"}, {"C.cpp", "#include \"A.h\"\n"}},
         "A -> B -> C -> A"},
        {"outside headers and system headers do not count",
         {{"A.cpp", "#include <B.h>\n#include \"gtest.h\"\n"}, {"B.h", "#include \"A.h\"\n"}},
         ""},
        {"comments and other directives are no includes",
         {{"A.h", "// #include \"B.h\"\n#define X \"B.h\"\n"}, {"B.h", "#include \"A.h\"\n"}},
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindCircle(BuildGraph(c.files)), c.circle) << c.name;
    }
}

TEST(IncludeGraph, PlatformUnitsIncludeOneWay)
{
    // The source root comes from the environment, and the test stops when it is not set.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto files = ReadSources(std::string(source) + "/platform");
    // Requiring more than 20 files keeps a wrong or empty folder from passing with an empty graph.
    ASSERT_GT(files.size(), 20u) << "platform sources not found under " << source;
    const Graph graph = BuildGraph(files);
    // Two known units must be present, so the circle check really runs on the platform folder.
    ASSERT_TRUE(graph.count("PathMap") && graph.count("CFile"));
    EXPECT_EQ(FindCircle(graph), "") << "platform units include each other in a circle";
}

}  // namespace
