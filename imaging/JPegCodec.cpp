#include "JPegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "CodecRows.h"
#include "ImgSinkGuard.h"

static_assert(JMSG_LENGTH_MAX == 200, "the message buffer of JPegError");

JPegError::JPegError(const char* message)
{
    std::strncpy(_message, message ? message : "", sizeof _message - 1);
    _message[sizeof _message - 1] = 0;
}

namespace {

// The writer's buffer. The reader's is larger: libjpeg-turbo decodes on its
// fast path only while its input buffer holds several kilobytes (512 bytes a
// block of the MCU), so a 4096-byte buffer would keep it on the slow one.
constexpr size_t kBufferSize = 4096;
constexpr size_t kSourceSize = 65536;

// The library's standard error manager with the jump back to the adapter beside it.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "%s\n", text);
}

void InstallErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnErrorExit;
    err.pub.output_message = OnOutputMessage;
    err.message[0] = 0;
}

// The source manager: the library's fields, then ours.
struct Source {
    jpeg_source_mgr pub;
    ImgDataSrc* src;
    JOCTET* buffer;
    boolean startOfFile;
};

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<Source*>(cinfo->src)->startOfFile = TRUE; }

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* s = reinterpret_cast<Source*>(cinfo->src);
    unsigned int n = 0;
    bool failed = false;
    try {
        n = s->src->Read(s->buffer, kSourceSize);
    } catch (...) {
        failed = true;
    }
    if (failed || (n == 0 && s->startOfFile)) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (n == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        n = 2;
    }
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = n;
    s->startOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* pub = cinfo->src;
    while (count > static_cast<long>(pub->bytes_in_buffer)) {
        count -= static_cast<long>(pub->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    pub->next_input_byte += count;
    pub->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void InstallSource(j_decompress_ptr cinfo, ImgDataSrc& src)
{
    if (!cinfo->src) {
        auto* s = static_cast<Source*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Source)));
        s->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceSize));
        cinfo->src = &s->pub;
    }
    auto* s = reinterpret_cast<Source*>(cinfo->src);
    s->pub.init_source = InitSource;
    s->pub.fill_input_buffer = FillInputBuffer;
    s->pub.skip_input_data = SkipInputData;
    s->pub.resync_to_restart = jpeg_resync_to_restart;
    s->pub.term_source = TermSource;
    s->pub.bytes_in_buffer = 0;
    s->pub.next_input_byte = nullptr;
    s->src = &src;
    src.SetThrowError(false);
}

// The destination manager.
struct Destination {
    jpeg_destination_mgr pub;
    ImgDataSink* sink;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kBufferSize;
}

// Writes count bytes of the buffer (and flushes after the last); false when the sink fails.
bool Deliver(Destination* d, size_t count, bool flush)
{
    try {
        d->sink->Write(d->buffer, static_cast<unsigned int>(count));
        if (flush) d->sink->Flush();
        return true;
    } catch (...) {
        return false;
    }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    if (!Deliver(d, kBufferSize, false)) ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t waiting = kBufferSize - d->pub.free_in_buffer;
    if (waiting > 0 && !Deliver(d, waiting, true)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

void InstallDestination(j_compress_ptr cinfo, ImgDataSink& sink)
{
    if (!cinfo->dest) {
        auto* d = static_cast<Destination*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Destination)));
        d->buffer = nullptr;
        cinfo->dest = &d->pub;
    }
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->pub.init_destination = InitDestination;
    d->pub.empty_output_buffer = EmptyOutputBuffer;
    d->pub.term_destination = TermDestination;
    d->sink = &sink;
}

// The library objects of one call, destroyed on every path.
struct ReadState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;
    Img* img = nullptr;
    ImgDataSrc* src = nullptr;
    int bpp = 24;
    ReadState() { std::memset(&cinfo, 0, sizeof cinfo); }
    ReadState(const ReadState&) = delete;
    ReadState& operator=(const ReadState&) = delete;
    ~ReadState()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

struct WriteState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    bool created = false;
    Img* img = nullptr;
    ImgDataSink* sink = nullptr;
    int quality = 100;
    WriteState() { std::memset(&cinfo, 0, sizeof cinfo); }
    WriteState(const WriteState&) = delete;
    WriteState& operator=(const WriteState&) = delete;
    ~WriteState()
    {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// The library calls of a read. A fatal error jumps back to ReadGuarded;
// nothing here owns anything, so the jump skips no destructor. Img::Create
// may throw: that passes as a C++ exception outside any library call.
void ReadSteps(ReadState& s)
{
    jpeg_decompress_struct* cinfo = &s.cinfo;
    s.created = true;
    jpeg_create_decompress(cinfo);
    InstallSource(cinfo, *s.src);
    jpeg_read_header(cinfo, TRUE);
    // The rows go straight into the store: the library's own conversion to
    // blue, green, red (and an opaque fourth byte).
    cinfo->out_color_space = s.bpp == 32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
    // A store the image could never have is refused before the library
    // makes its buffers for it.
    jpeg_calc_output_dimensions(cinfo);
    if (DibImageSize(cinfo->output_width, cinfo->output_height, s.bpp) < 0) throw Img::Exception(4);
    jpeg_start_decompress(cinfo);

    Img& img = *s.img;
    img.Create(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height), s.bpp);
    unsigned char* const top = RowOf(img, 0);
    const std::ptrdiff_t stride = img.GetHeight() > 1 ? RowOf(img, 1) - top : 0;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = top + stride * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
}

bool ReadGuarded(ReadState& s)
{
    if (setjmp(s.err.jump)) return false;
    ReadSteps(s);
    return true;
}

void WriteSteps(WriteState& s)
{
    jpeg_compress_struct* cinfo = &s.cinfo;
    Img& img = *s.img;
    s.created = true;
    jpeg_create_compress(cinfo);
    InstallDestination(cinfo, *s.sink);
    cinfo->image_width = static_cast<JDIMENSION>(img.GetWidth());
    cinfo->image_height = static_cast<JDIMENSION>(img.GetHeight());
    // The store's blue, green, red (fourth byte left out) go in as they are;
    // the library takes them as the RGB they stand for.
    const bool four = img.GetBitsPerPixel() == 32;
    cinfo->input_components = four ? 4 : 3;
    cinfo->in_color_space = four ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, s.quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    const int rows = img.GetHeight();
    unsigned char* const top = RowOf(img, 0);
    const std::ptrdiff_t stride = rows > 1 ? RowOf(img, 1) - top : 0;
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = top + stride * cinfo->next_scanline;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

bool WriteGuarded(WriteState& s)
{
    if (setjmp(s.err.jump)) return false;
    WriteSteps(s);
    return true;
}

}  // namespace

void JPegDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    int bpp = 24;
    if (options) {
        if (options->jpegBitsPerPixel != 24 && options->jpegBitsPerPixel != 32) options->jpegBitsPerPixel = 24;
        options->jpegCompression = 0;
        options->format = 2;
        bpp = options->jpegBitsPerPixel;
    }
    try {
        ReadState s;
        s.img = &img;
        s.src = &src;
        s.bpp = bpp;
        s.cinfo.err = &s.err.pub;
        InstallErrorManager(s.err);
        if (!ReadGuarded(s)) throw JPegError(s.err.message);
    } catch (const JPegError&) {
        throw Img::Exception(6);
    }
}

void JPegEncoder::Write(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const ImgSinkGuard guard(sink);
    const int bpp = img.GetBitsPerPixel();
    if (bpp != 24 && bpp != 32) throw Img::Exception(6);
    if (options.jpegCompression > 100) options.jpegCompression = 10;
    options.format = 2;
    try {
        WriteState s;
        s.img = &img;
        s.sink = &sink;
        s.quality = 100 - options.jpegCompression;
        s.cinfo.err = &s.err.pub;
        InstallErrorManager(s.err);
        if (!WriteGuarded(s)) throw JPegError(s.err.message);
        guard.Commit(7);
    } catch (const JPegError&) {
        throw Img::Exception(7);
    }
}
