/*
 * Chooses an image reader for a source or a named file and runs it. A name is matched against the
 * parallel extension and reader tables, or completed with each extension until a file exists, and
 * the path found is opened as a source. The source reader rewinds to where it began before each
 * attempt, treats an Img::Exception as a cue to try the next reader, and throws 6 when none
 * succeeds.
 */
#include "AnyDecoder.h"

#include <cstring>

#include "BmpCodec.h"
#include "FileSystem.h"
#include "GIFCodec.h"
#include "JPegCodec.h"
#include "PCXCodec.h"
#include "PNGCodec.h"

// Parallel by index, so ".dib" maps to BMP and ".jpeg" to JPEG; the loops stop at the null, so the
// final ANY is never reached.
const char* const AnyDecoder::_extensions[8] = {".png", ".bmp", ".dib", ".jpg", ".jpeg", ".pcx", ".gif", nullptr};
const AnyDecoder::A_DECODER AnyDecoder::_decoder[8] = {PNG, BMP, BMP, JPEG, JPEG, PCX, GIF, ANY};

CString AnyDecoder::LookForFile(const char* name)
{
    for (int i = 0; _extensions[i]; ++i) {
        const CString path = CString(name) + _extensions[i];
        const DWORD attributes = GetFileAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    }
    return CString();
}

AnyDecoder::A_DECODER AnyDecoder::ChooseBestDecoder(const char* name)
{
    const CString path(name ? name : "");
    // No extension is shorter than 4 characters, so a shorter name cannot end in one.
    if (path.GetLength() <= 3) return ANY;
    for (int i = 0; _extensions[i]; ++i)
        if (path.Right(static_cast<int>(std::strlen(_extensions[i]))).CompareNoCase(_extensions[i]) == 0) return _decoder[i];
    return ANY;
}

void AnyDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options) { Read(img, src, options, ANY); }

void AnyDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options, A_DECODER reader)
{
    const unsigned int start = src.GetPosition();
    static const A_DECODER kOrder[] = {PNG, BMP, JPEG, PCX, GIF};
    for (A_DECODER each : kOrder) {
        if (reader != ANY && reader != each) continue;
        // A failed reader may have consumed bytes, so each reader starts from the same position.
        src.Seek(start, 0);
        try {
            switch (each) {
            case PNG: PNGDecoder().Read(img, src, options); break;
            case BMP: BmpDecoder().Read(img, src, options); break;
            case JPEG: JPegDecoder().Read(img, src, options); break;
            case PCX: PCXDecoder().Read(img, src, options); break;
            default: GIFDecoder().Read(img, src, options); break;
            }
            return;
        } catch (const Img::Exception&) {
        }
    }
    src.Seek(start, 0);
    throw Img::Exception(6);
}

CString AnyDecoder::Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options)
{
    return Read(img, name, lookForFile, options, 0);
}

CString AnyDecoder::Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options, int tryAll)
{
    const CString path = lookForFile ? LookForFile(name) : CString(name);
    if (path.IsEmpty()) throw Img::Exception(8);
    ImgFileDataSrc src(path);
    // An unknown extension also yields ANY, so every reader is tried.
    Read(img, src, options, tryAll ? ANY : ChooseBestDecoder(path));
    return path;
}
