// Helpers of the text-class tests: archive bytes, hex texts, fixtures.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CArchive.h"
#include "CMemFile.h"
#include "Types.h"

namespace texttest {

// "61 00 62" -> bytes.
inline Bytes FromHex(const std::string& hex)
{
    Bytes out;
    std::istringstream in(hex);
    std::string item;
    while (in >> item) out.push_back(static_cast<BYTE>(std::stoul(item, nullptr, 16)));
    return out;
}

// "0041 FF80" -> UTF-16 units.
inline std::u16string UnitsFromHex(const std::string& hex)
{
    std::u16string out;
    std::istringstream in(hex);
    std::string item;
    while (in >> item) out += static_cast<char16_t>(std::stoul(item, nullptr, 16));
    return out;
}

inline std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two digits plus the terminator; bytes are read as unsigned char, so 0xFF prints "FF", not a
    // sign-extended value.
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

inline std::string Hex(const Bytes& bytes) { return Hex(std::string(bytes.begin(), bytes.end())); }

inline std::string HexUnits(const std::u16string& units)
{
    std::string out;
    char buf[8];
    for (char16_t u : units) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(u));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

// Lines of a fixture of this folder, comments left out.
inline std::vector<std::string> FixtureLines(const std::string& name)
{
    const char* root = std::getenv("VELMORA_SOURCE_DIR");
    // Without VELMORA_SOURCE_DIR the path is relative to the working folder. A file that cannot be
    // opened yields an empty list, because getline fails at once.
    std::string path = std::string(root ? root : ".") + "/_Common/Classes/tests/fixtures/" + name;
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    // Blank lines and lines starting with '#' are dropped.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

}  // namespace texttest
