// MoteurFrancais's reader of its checker's reply lines, and the findings it
// makes of a reply on a text: the input is a reply line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FrenchReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    SFrenchReply reply;
    if (ReadFrenchReply(line, reply)) {
        const std::string text = "Les enfant mange une pomme. Il sont partis. \xC9t\xE9 tres chaud.";
        const SEngineReport report = FrenchReport(reply, text);
        for (const SEngineFinding& f : report.findings)
            if (f.start < 0 || f.length <= 0 || f.start + f.length > static_cast<int>(text.size())) __builtin_trap();
    }
    (void)FrenchRequest(line);
    return 0;
}
