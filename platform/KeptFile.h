// The file that a path names now, kept under a hidden name beside it
// (".<name>.<tag>.old": a hard link, or a copy where the file system has no
// links) so that it can be put back whole after the path was replaced.
#pragma once

#include "Export.h"

#include <string>

#include "Types.h"

class VELMORA_EXPORT KeptFile {
public:
    KeptFile() = default;
    // Forgets.
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Keeps what path (Windows-style) names now; a missing file is kept as
    // missing. False (last error set) when it cannot be kept.
    bool Keep(const char* path);
    // Puts the kept file in place of the path, or removes what the path names
    // when it was missing, in one step; then forgets. False (last error set)
    // when it cannot, or when nothing is kept.
    bool Restore();
    // Removes the hidden name.
    void Forget();
    // As Forget; false (last error set) when the hidden name cannot be
    // removed, which is then left as it is and given in *left.
    [[nodiscard]] bool Release(std::string* left = nullptr);

private:
    std::string m_target;  // Linux path of the file
    std::string m_kept;    // its hidden name; empty when it was missing
    bool m_active = false;
};
