// The clipboard's formats as the targets of a desktop selection: the target
// name of a format and its bytes both ways. CF_UNICODETEXT is UTF8_STRING
// (converted, no terminator), CF_TEXT is STRING (the same bytes, no
// terminator), a registered format is a target of its name with its bytes
// unchanged; "HTML Format" also gives its fragment as text/html.
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "Types.h"

// The target of a format; empty for a format no target carries.
VELMORA_EXPORT std::string ClipboardTargetOfFormat(UINT format);

// The bytes a target carries for a format's data.
VELMORA_EXPORT std::vector<BYTE> ClipboardBytesForTarget(UINT format, const BYTE* data, size_t size);

// A format's data from the bytes a target carried: UTF-16 with its zero unit
// for CF_UNICODETEXT, the bytes up to a zero and one zero for CF_TEXT, the
// bytes themselves for a registered format.
VELMORA_EXPORT std::vector<BYTE> ClipboardBytesFromTarget(UINT format, const BYTE* data, size_t size);

// The fragment of "HTML Format" data, between its StartFragment and
// EndFragment offsets; false when the description is missing or points
// outside the data.
VELMORA_EXPORT bool ClipboardHtmlFragment(const BYTE* data, size_t size, std::string& fragment);
