// One process holding the libraries a host holds: names the language table of
// the class library, links Rerorovid and Rasterly, and loads Dictbridge and a
// conjugator by path. Run under AddressSanitizer with detect_odr_violation=2:
// a global defined in two of these images is reported and fails the run.
#include <cstdio>

#include "CDestination.h"
#include "ConjuExports.h"
#include "Img.h"
#include "LanguageTable.h"
#include "ModuleLoader.h"

int main()
{
    const LanguageRecord& english = LanguageTable[14];
    Img image(4, 4, 24, false);
    CDestination destination;
    int loaded = 0;
    for (const char* name : {"Dictbridge", "VerbsItalian"}) {
        HMODULE library = LoadLibrary(GetPluginPath(name));
        if (!library) {
            std::fprintf(stderr, "odr_probe: cannot load %s\n", GetPluginPath(name).c_str());
            return 1;
        }
        ++loaded;
        if (auto version = GetProcAddressAs<ConjuGetVersionNumberFn>(library, "ConjuGetVersionNumber"))
            std::printf("%s: version %d\n", name, version());
        FreeLibrary(library);
    }
    std::printf("language 14: %s; image %dx%d; %d libraries loaded\n", english.code, image.GetWidth(),
                image.GetHeight(), loaded);
    return 0;
}
