// Any bytes as a ".nug" file: texts read only while the bytes hold them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CReco.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CStringArray texts;
    const BOOL parsed = CReco::ParseNug(bytes, texts);
    size_t total = 2;
    for (int i = 0; i < texts.GetSize(); ++i) total += 1 + static_cast<size_t>(texts[i].GetLength());
    if (parsed && total > size) std::abort();
    if (!parsed && texts.GetSize() != 0) std::abort();
    return 0;
}
