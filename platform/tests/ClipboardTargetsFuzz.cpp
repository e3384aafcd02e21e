// Bytes from another program's clipboard read as each format, and the
// fragment of "HTML Format" data: no read past the data, and what a target
// carried comes back whole through the format.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "ClipboardTargets.h"
#include "CodePage.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const UINT formats[] = {CF_TEXT, CF_UNICODETEXT, RegisterClipboardFormat("HTML Format"),
                                   RegisterClipboardFormat("xUnicodeEdit Format")};
    const UINT format = formats[data[0] % 4];
    // The bytes in a buffer of their own, so that ASan sees every read past them.
    const std::vector<BYTE> bytes(data + 1, data + size);
    const std::vector<BYTE> held = ClipboardBytesFromTarget(format, bytes.data(), bytes.size());
    const std::vector<BYTE> carried = ClipboardBytesForTarget(format, held.data(), held.size());
    bool hasZero = false;
    for (BYTE b : bytes) hasZero = hasZero || b == 0;
    if (format == CF_UNICODETEXT) {
        Check(held.size() >= 2 && held.size() % 2 == 0 && held[held.size() - 1] == 0 && held[held.size() - 2] == 0,
              "UTF-16 with its zero unit");
        const bool valid = bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                                                reinterpret_cast<const char*>(bytes.data()),
                                                                int(bytes.size()), nullptr, 0) > 0;
        if (valid && !hasZero) Check(carried == bytes, "valid UTF-8 back whole");
    } else if (format == CF_TEXT) {
        Check(!held.empty() && held.back() == 0, "8-bit text with its zero");
        if (!hasZero) Check(carried == bytes, "8-bit text back whole");
    } else {
        Check(held == bytes && carried == bytes, "a registered format's bytes unchanged");
    }
    std::string fragment;
    if (ClipboardHtmlFragment(bytes.data(), bytes.size(), fragment)) Check(fragment.size() <= bytes.size(), "fragment inside");
    return 0;
}
