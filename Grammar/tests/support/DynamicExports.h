// The names a shared object exports: its dynamic table's defined globals.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Runs nm -D --defined-only on the path and keeps each name whose type letter is in "TDBRGSWVi".
// If the pipe fails to open or nm exits non-zero, the calling test fails, but the names read so
// far are still returned.
inline std::vector<std::string> DynamicExports(const std::string& path)
{
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe) return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[900];
        if (sscanf(line, "%63s %7s %899s", address, kind, name) == 3 && std::string("TDBRGSWVi").find(kind[0]) != std::string::npos)
            names.push_back(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return names;
}
