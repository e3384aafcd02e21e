// Inside the platform layer only: what MapPath saw of the path it gave, so
// that a caller about to look at the same path need not ask again.
#pragma once

#include <sys/stat.h>

#include <string>

struct PathLook {
    enum State { none, found, missing, unlisted };
    // found: st is the lstat of the path given; missing: its lstat said
    // ENOENT and no entry of its folder matches it ignoring case; unlisted:
    // a folder of it, searched for a name that is not there as written,
    // could not be listed (error: its errno), so whether it is cannot be told.
    State state = none;
    int error = 0;
    struct stat st {};
};

// MapPath, telling in *look what it saw of the path it gives.
std::string MapPathLooking(const char* winPath, bool* refused, PathLook* look);
