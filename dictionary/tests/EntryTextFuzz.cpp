// The cutting of entry text into segments on any bytes: every piece lies in
// the text made, holds 1 to 255 bytes and has a known category.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CDictdEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    std::string text;
    std::vector<CDictdEngine::Piece> pieces;
    CDictdEngine::Segment(utf8, text, pieces);
    std::size_t end = 0;
    for (const CDictdEngine::Piece& p : pieces) {
        if (p.count == 0 || p.start != end || p.start + p.count > text.size()) std::abort();
        switch (p.category) {
        case 0: case 1: case 2: case 5: case 7: case 33: break;
        default: std::abort();
        }
        end = p.start + p.count;
    }
    if (end != text.size()) std::abort();
    return 0;
}
