// Test helper run as another process: makes one unique temporary folder in a
// parent folder and writes its path to a result file.
// Arguments: parent folder (Windows-style), result file (Linux path).
#include <fstream>

#include "FileAndSystemUtilities.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const CString made = CreateUniqueTempDir(argv[1]);
    std::ofstream(argv[2]) << made.c_str();
    return made.IsEmpty() ? 1 : 0;
}
