// Test helper run as another process: opens a file through CShareFile and
// writes "<opened> <message count>" to a result file.
// Arguments: path, open flags, retry time-out (ms), retry cycles, result file.
#include <cstdlib>
#include <fstream>

#include "CNotifier.h"
#include "CShareFile.h"

namespace {
class CountingNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override
    {
        ++count;
        return IDOK;
    }
    int count = 0;
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) return 2;
    CountingNotifier notifier;
    SetNotifier(&notifier);
    CShareFile::SetRetryParameters(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 0)),
                                   static_cast<LONG>(std::strtol(argv[4], nullptr, 0)));
    CShareFile file;
    const BOOL opened = file.Open(argv[1], static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)));
    std::ofstream(argv[5]) << (opened ? 1 : 0) << ' ' << notifier.count << '\n';
    if (opened) file.Close();
    SetNotifier(nullptr);
    return 0;
}
