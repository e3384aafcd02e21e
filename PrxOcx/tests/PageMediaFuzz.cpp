// The "markup." and "video." commands fed from bytes to a page over a
// scripted movie: each line is a command (its first byte picks it) and its
// arguments. "video.open" names files of an empty folder only: no video is
// ever found. The markup of every computation stays within a bound of its
// fields' sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"

namespace {

class MediaQuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
};

// The first byte of a line picks its command modulo the 26 entries: 'a' (97) gives 97 % 26 = 19,
// "video.setPosition".
const char* const kCommands[] = {
    "markup.setText", "markup.setPos", "markup.setColor", "markup.setVariableText", "markup.setVariableId",
    "markup.setFunction", "markup.setSelected", "markup.setSelectedColor", "markup.setAlignment",
    "markup.setUnderlineLinks", "markup.compute", "video.x", "video.y", "video.width", "video.height", "video.open",
    "video.play", "video.pause", "video.stop", "video.setPosition", "video.GetPosition", "video.close", "video.show",
    "video.hide", "video.fullScreen", "background.color",
};

const std::string& EmptyFolder()
{
    // Made once per process, named by pid, and never written to, so "video.open" can only name
    // files that are not there.
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / ("pagemediafuzz-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MediaQuietNotifier notifier;
    static bool installed = (SetNotifier(&notifier), true);
    (void)installed;

    CTestSite site;
    CPRXOCXCtrl control;
    control.Init(u"page.swf", false);
    control.CreateControlWindow(site, RECT{0, 0, 64, 48});
    CPrxOcxDlg& page = control.GetPage();
    std::string text, positions, color, function, selectedColor;

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // Unlike the command fuzzer, empty lines are skipped outright, so they reach no command.
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::string command = kCommands[static_cast<unsigned char>(line[0]) % (sizeof kCommands / sizeof *kCommands)];
        std::string args = line.substr(1);
        if (command == "video.open") {
            std::string name;
            // Dropping '/', '\\' and NUL keeps the name a single entry directly inside the empty
            // folder, never a path out of it.
            for (char c : args)
                if (c != '/' && c != '\\' && c != '\0') name += c;
            args = EmptyFolder() + "/" + name;
        }
        // The last value set for each field is kept here to size the bound that markup.compute's
        // result is checked against.
        if (command == "markup.setText") text = args;
        if (command == "markup.setPos") positions = args;
        if (command == "markup.setColor") color = args;
        if (command == "markup.setFunction") function = args;
        if (command == "markup.setSelectedColor") selectedColor = args;
        page.OnFSCommand(command.c_str(), args.c_str());
        if (command == "markup.compute") {
            // One link more than there are commas in the positions: "0,4,9" counts 3.
            size_t links = 1;
            for (char c : positions) links += c == ',';
            // Example: text 10, color 6, positions "0,4" (2 links), function 3, selected color 6
            // give 64 + 12 + 10 + 2 × (10 + 3 + 6 + 64) = 252 characters at most.
            const size_t bound = 64 + 2 * color.size() + text.size() +
                                 links * (text.size() + function.size() + selectedColor.size() + 64);
            if (static_cast<size_t>(page.GetMarkup().GetResult().GetLength()) > bound) std::abort();
        }
    }
    // After all lines no video player may exist, since every open named a missing file.
    if (page.GetVideoFrame() && page.GetVideoFrame()->GetPlayer()) std::abort();  // nothing can be opened
    control.DestroyControlWindow();
    return 0;
}
