// The page's FSCommand handler and the speech events fed from bytes: lines of
// "command\targs" to the page (scripted movie and speech object); a line
// starting with '!' is an attention text from the speech object, '#' fires a
// result with the rest as waveform and pitch texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CPRXOCXCtrl.h"
#include "CRecordingDC.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"

namespace {

class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
};

std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

}  // namespace

// The print command lays text out through fontconfig, which keeps its caches
// behind encoded offsets the leak checker cannot follow, to the process's end.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietNotifier notifier;
    static bool installed = (SetNotifier(&notifier), true);
    (void)installed;

    // Boxes draw on recording surfaces: no font caches to keep.
    struct RecordingSite : CTestSite {
        CxUnicodeEdit::DCFactory GetBoxDCFactory() override
        {
            return [](int w, int h) { return std::make_unique<CRecordingDC>(w, h); };
        }
    } site;
    CScriptedReco reco;
    reco.usableRates.clear();
    site.reco = &reco;
    CHostEvents host;
    CPRXOCXCtrl control;
    control.SetEventSink(&host);
    control.SetVariable(u"_root.a", u"1");
    control.Init(u"page.swf", true);
    control.CreateControlWindow(site, RECT{0, 0, 64, 48});
    CPrxOcxDlg& page = control.GetPage();

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '!') {
            reco.sinks[0]->Attention(Widen(line.substr(1)));
        } else if (!line.empty() && line[0] == '#') {
            reco.f0 = Widen(line.substr(1));
            reco.wave = Widen(line.substr(line.size() / 2));
            reco.sinks[0]->ResultatExiste(Widen(line));
        } else {
            const size_t tab = line.find('\t');
            const std::string command = line.substr(0, tab);
            const std::string args = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            // The video's commands would open any file named: PageMediaFuzz
            // drives them over an empty folder.
            if (CString(command.c_str()).Left(6).CompareNoCase("video.") == 0) continue;
            page.OnFSCommand(command.c_str(), args.c_str());
        }
        if (end == input.size()) break;
    }
    control.OnDraw(RECT{0, 0, 80, 60});
    control.DestroyControlWindow();
    return 0;
}
