// Text mode of the file layer: the bytes that text written in text mode puts
// on disk, a CR before every LF. CStdioFile, the INI files, the registry text
// files and the CRC-guarded files all write through it.
#pragma once

#include "Export.h"

#include <string>
#include <string_view>

VELMORA_EXPORT std::string TextModeBytes(std::string_view text);
