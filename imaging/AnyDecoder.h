// The format choice: reads an image of unknown format by its name's
// extension or by trying each reader in turn.
#pragma once

#include "Export.h"

#include "CString.h"
#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

class VELMORA_EXPORT AnyDecoder {
public:
    enum A_DECODER { ANY = 0, PNG = 1, BMP = 2, JPEG = 3, PCX = 4, GIF = 5 };

    // The extensions in the order they are tried, ending with null, and their readers.
    static const char* const _extensions[8];
    static const A_DECODER _decoder[8];

    // name + each extension in table order: the first that is a file; "" when none.
    static CString LookForFile(const char* name);
    // The reader of the name's extension (case ignored); 0 for none or a name of 3 characters or fewer.
    static A_DECODER ChooseBestDecoder(const char* name);

    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
    // Reader 0 tries PNG, BMP, JPEG, PCX, GIF in turn from the source's
    // position, another only that one; when none reads, the source goes back
    // to its position and 6 is thrown. Exceptions other than Img::Exception
    // pass through.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options, A_DECODER reader);
    CString Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options);
    // Opens name (or, with lookForFile, what LookForFile finds; 8 when nothing)
    // and reads it by its extension, or trying all when tryAll is not 0; the path read.
    CString Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options, int tryAll);
};
