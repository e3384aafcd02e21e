// For tests: the removal (unlink) of files of one name fails with an errno
// while a RemovalFault lives, as on a disk that refuses it. Link
// tests/RemovalFault.cpp into the test program: it stands in for unlink.
#pragma once

#include <string>

class RemovalFault {
public:
    // Removals of any file whose last name is name fail with error.
    RemovalFault(const std::string& name, int error);
    ~RemovalFault();
    RemovalFault(const RemovalFault&) = delete;
    RemovalFault& operator=(const RemovalFault&) = delete;
};
