// A text per language: the keyed collection with BYTE keys (language
// numbers of the language table) and code-paged wide texts.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CMultiLangText : public CKeyedObArray<BYTE, CxWcpString> {
public:
    CMultiLangText();
    ~CMultiLangText() override;

    // A new empty text (code page 1252) under the language.
    CxWcpString* Add(BYTE language) { return AddNew(language); }
    // A copy of the language's text; when it has none, of the first text;
    // when there is no text, the empty text with code page 1252.
    CxWcpString GetText(BYTE language) const;
};
