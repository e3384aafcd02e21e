// Clipboard payloads of each format pasted into a box, then typed bytes, IME
// codes and input-method text under several keyboard languages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Clipboard.h"
#include "CRecordingDC.h"
#include "CxUnicodeEdit.h"

// The first input byte is a control byte: bits 0-2 pick the language, bits 3 and up pick the
// clipboard format, bit 6 picks the style and bit 7 sets a read-only background. The second byte
// splits what follows into a pasted payload and a stream of events.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fewer than two bytes leave no control and split bytes, so the input is skipped.
    if (size < 2) return 0;
    static const char* const kLanguages[] = {"en_US.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8",
                                             "zh_CN.UTF-8", "zh_TW.UTF-8", "el_GR.UTF-8", "ar_SA.UTF-8"};
    const uint8_t control = data[0];
    const uint8_t split = data[1];
    data += 2;
    size -= 2;
    // The modulo keeps the payload length within 0..size. For example, with 10 bytes left and a
    // split of 25, 25 % 11 gives a 3-byte payload and 7 event bytes.
    const size_t payload = size ? split % (size + 1) : 0;
    setenv("LANG", kLanguages[control & 7], 1);

    // Static, so the format is registered once per process and not on every input.
    static const UINT formats[] = {RegisterClipboardFormat("xUnicodeEdit Format"), CF_UNICODETEXT, CF_TEXT};
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        SetClipboardData(formats[(control >> 3) % 3], data, DWORD(payload));
        CloseClipboard();
    }
    CxUnicodeEdit box([](int w, int h) { return std::make_unique<CRecordingDC>(w, h); });
    box.Create((control & 0x40) ? 0x56000844 : 0x56000044, RECT{0, 0, 120, 48}, nullptr, 1);
    box.OnSetFocus();
    box.PasteFromClipboard();
    if (control & 0x80) box.SetReadOnlyBkColor(0);
    // The rest: typed bytes, IME codes, keys and an input-language change.
    for (size_t i = payload; i < size; ++i) {
        const uint8_t b = data[i];
        switch (b % 8) {
        case 0:
            // A code takes the following byte as its high byte: bytes 0x08 and 0x41 give 0x4108.
            // The ++i consumes that byte. A code at the last position is dropped.
            if (i + 1 < size) box.OnImeChar(uint16_t(data[i + 1] << 8 | b)), ++i;
            break;
        case 1: box.OnInputLangChange(b); break;
        case 2: {
            static const UINT keys[] = {0x08, 0x0D, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                        0x2D, 0x2E, 'C', 'V', 'X', 'R'};
            box.OnKeyDown(keys[(b >> 3) % 16]);
            break;
        }
        case 3:
            if (b & 8)
                box.OnKeyDown(0x10 + ((b >> 4) & 1));
            else
                box.OnKeyUp(0x10 + ((b >> 4) & 1));
            break;
        case 6: box.OnVScroll((b >> 3) % 8, b >> 5); break;
        case 4: box.OnLButtonDown(POINT{b % 120, b % 48}); box.OnLButtonUp(POINT{0, 0}); break;
        case 7: {
            // Up to two UTF-16 units of input-method text, in a buffer of their own.
            const size_t units = std::min<size_t>((b >> 3) % 3, (size - i - 1) / 2);
            std::vector<WCHAR> text(units);
            for (size_t k = 0; k < units; ++k) text[k] = WCHAR(data[i + 1 + 2 * k] | data[i + 2 + 2 * k] << 8);
            box.OnUnicodeText(text.data(), int(units));
            i += 2 * units;
            break;
        }
        // Case 5 lands here with the remaining cases and is typed as a character.
        default: box.OnChar(b); break;
        }
    }
    box.CopyToClipboard();
    box.DrawText();
    return 0;
}
