// A received message of any bytes taken apart into a folder: the parser ends
// with its lists in step, every file it names there, and nothing else made;
// the same bytes as base64 decode within their capacity, and what they give
// goes through the encoder and back.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Base64.h"
#include "CMailSender.h"
#include "FileAndSystemUtilities.h"
#include "FuzzFolder.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = FuzzFolder("mimeparsefuzz");
    static const CString winFolder = UnmapPath(folder);
    const std::string_view message(reinterpret_cast<const char*>(data), size);

    {
        CMailSender mail;
        (void)mail.MimeParse(message, winFolder, true, 64);
        const int count = mail.GetAttachmentCount();
        if (count > 64 || count != static_cast<int>(mail.m_AttachmentFiles.GetSize())) __builtin_trap();
        for (int i = 0; i < count; ++i)
            if (!DeleteFileForce(mail.GetAttachmentPath(i))) __builtin_trap();
        if (!std::filesystem::is_empty(folder)) __builtin_trap();
    }

    std::vector<BYTE> bytes(Base64DecodedCapacity(size) + 1);
    size_t n = 0;
    const bool valid = Base64Decode(message.data(), size, bytes.data(), bytes.size() - 1, n);
    if (n > Base64DecodedCapacity(size)) __builtin_trap();
    CString text;
    if (!Base64Encode(bytes.data(), static_cast<DWORD>(n), text)) __builtin_trap();
    std::vector<BYTE> back(Base64DecodedCapacity(text.GetLength()) + 1);
    size_t m = 0;
    if (!Base64Decode(text.c_str(), text.GetLength(), back.data(), back.size() - 1, m) || m != n ||
        !std::equal(bytes.begin(), bytes.begin() + n, back.begin()))
        __builtin_trap();
    (void)valid;
    return 0;
}
