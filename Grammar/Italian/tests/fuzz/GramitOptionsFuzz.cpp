// Fuzzes the options reader: the input's first byte picks the profile and
// whether the rest is the options file "gramit32.cfg" in the Windows folder or
// a container whose LEX.004 creates it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "GramitOptions.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The folder string is static so that the pointer handed to setenv below stays valid for the
    // whole process.
    static const std::string folder = FuzzFolder("gramitoptions");
    // The session opens once per process, after VELMORA_WINDOWS_DIR points at the fuzz folder, so
    // the options file is read from and written to that folder; if the opening fails, every input
    // is skipped.
    static const bool opened = [] {
        ::setenv("VELMORA_WINDOWS_DIR", folder.c_str(), 1);
        static char names[kGramitNameBufferSize];
        GramitSessionOptions options{{0, 0}, names};
        const BYTE characters[3] = {0, 0, 0};
        WORD session = 0;
        return GramitOpenSession(&session, characters, &options, nullptr) == 0;
    }();
    if (!opened || size < 1) return 0;
    const std::string options = folder + "/gramit32.cfg", container = folder + "/Grammar.lex";
    // Removing the file first keeps an earlier input's options file from being read by this one.
    std::remove(options.c_str());
    // Bit 7 of the first byte chooses container or options file, and the low four bits pick the
    // profile: 0x83 is a container with profile 3.
    const bool asContainer = data[0] & 0x80;
    FuzzPut(asContainer ? container : options, data + 1, size - 1);
    if (asContainer) {
        // The directory as the container's opening reads it.
        g_hContainer = GramitOpenFile(UnmapPath(container));
        // The directory buffer starts zeroed, so entries the read does not fill have empty names
        // and an offset and length of zero.
        BYTE directory[kGramitSubFileCount * kGramitDirectoryEntrySize] = {};
        GramitReadFile(g_hContainer, directory, sizeof directory);
        for (int i = 0; i < kGramitSubFileCount; ++i) {
            const BYTE* e = directory + i * kGramitDirectoryEntrySize;
            std::memset(g_aSubFiles[i].name, 0, sizeof g_aSubFiles[i].name);
            std::memcpy(g_aSubFiles[i].name, e, kGramitSubFileNameSize);
            // Offset and length are little-endian DWORDs at entry bytes 14 to 17 and 18 to 21; the
            // top byte is widened before its shift so 0x80 or more cannot overflow an int.
            g_aSubFiles[i].offset = e[14] | e[15] << 8 | e[16] << 16 | static_cast<DWORD>(e[17]) << 24;
            g_aSubFiles[i].length = e[18] | e[19] << 8 | e[20] << 16 | static_cast<DWORD>(e[21]) << 24;
        }
    }
    (void)GramitSelectProfile(0, static_cast<WORD>(data[0] & 0x0F), nullptr);
    if (g_hContainer) GramitCloseFile(g_hContainer);
    // The handle is reset after every input so the next one starts with no container.
    g_hContainer = GRAMIT_INVALID_FILE;
    return 0;
}
