// PNG and JPEG through Rasterly's adapters (whose PNG reader takes common
// 8-bit files without libpng) against libpng and libjpeg-turbo called
// directly, from memory and into memory: decoding files made by the bare
// libraries (an 8-bit palette PNG, an RGB PNG, an RGBA PNG, a JPEG of
// quality 90) and encoding the same pictures. A direct reader reads into
// rows it allocated once; a direct writer appends to a vector. Ours and the
// bare library in turns over rounds; goals: JPEG encode and PNG palette
// decode within 1.1x.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchSupport.h"
#include "EncodingOptions.h"
#include "Img.h"
#include "ImgCodecs.h"
#include "ImgData.h"
#include "ImgIterator.h"

namespace {

// Every picture is 1024 x 768.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
using Bytes = std::vector<unsigned char>;

// Collects everything written into bytes. Seek returns the offset asked for but moves nothing, so
// each Write appends and GetPosition is the size so far.
class VectorSink : public ImgDataSink {
public:
    Bytes bytes;
    void Flush() override {}
    void Write(const void* buffer, unsigned int count) override
    {
        const auto* p = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
    }
    unsigned int GetPosition() override { return unsigned(bytes.size()); }
    unsigned int Seek(unsigned int offset, unsigned int) override { return offset; }
};

// The kinds: 0 PNG palette 8, 1 PNG RGB, 2 PNG RGBA, 3 JPEG quality 90.
int ChannelsOf(int kind) { return kind == 0 ? 1 : kind == 2 ? 4 : 3; }

// A picture as a drawing or a scanned page has it: flat areas, some noise;
// samples in file order (index, or red, green, blue, alpha).
const Bytes& Samples(int kind)
{
    // Built on first use per kind and kept. An empty vector means it has not been built yet.
    static Bytes samples[4];
    Bytes& s = samples[kind];
    if (!s.empty()) return s;
    const int channels = ChannelsOf(kind);
    s.resize(size_t(kWidth) * kHeight * channels);
    unsigned seed = 99;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Top byte below 8 marks about 1 pixel in 32 as noise. Other pixels lie in flat 24 x
            // 24 blocks. For example, x = 48, y = 24, c = 1 gives 2 × 5 + 1 × 11 + 40 = 61. Kind 0
            // uses only c = 0, as the palette index.
            const bool noise = (seed >> 24) < 8;
            for (int c = 0; c < channels; ++c)
                s[(size_t(y) * kWidth + x) * channels + c] =
                    static_cast<unsigned char>(noise ? seed >> (8 * c) : (x / 24) * 5 + (y / 24) * 11 + c * 40);
        }
    return s;
}

// 256 entries of (i, 255 - i, i × 3), each truncated to a byte, built once.
const std::vector<png_color>& Palette()
{
    static std::vector<png_color> palette;
    if (palette.empty())
        for (int i = 0; i < 256; ++i) palette.push_back(png_color{BYTE(i), BYTE(255 - i), BYTE(i * 3)});
    return palette;
}

// --- the direct calls -----------------------------------------------------

struct MemoryIn {
    // at is the offset of the next unread byte in bytes.
    const Bytes* bytes;
    size_t at;
};
// A read past the end calls png_error, which jumps to the frame's setjmp before any byte is
// copied.
void PngTake(png_structp png, png_bytep data, size_t n)
{
    auto* in = static_cast<MemoryIn*>(png_get_io_ptr(png));
    if (in->at + n > in->bytes->size()) png_error(png, "short");
    std::memcpy(data, in->bytes->data() + in->at, n);
    in->at += n;
}
void PngAppend(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngNoFlush(png_structp) {}

// The setjmp frames own nothing.
bool PngWriteFrame(png_structp png, png_infop info, int kind, bool bgr, png_bytep top, size_t stride, Bytes* out)
{
    // On a libpng error control returns here and the frame reports false. The caller then destroys
    // the structures whatever happened.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, PngAppend, PngNoFlush);
    const int type = kind == 0 ? PNG_COLOR_TYPE_PALETTE : kind == 1 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    // With bgr, input rows in blue, green, red order are written as red, green, blue.
    if (bgr) png_set_bgr(png);
    png_set_IHDR(png, info, kWidth, kHeight, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette files carry all 256 entries of Palette().
    if (kind == 0) png_set_PLTE(png, info, Palette().data(), 256);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
        png_bytep row = top + stride * y;
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
    return true;
}

// libpng writing rows of the given layout (blue, green, red when bgr).
Bytes PngWrite(int kind, bool bgr, const unsigned char* top, size_t stride)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's row type is non-const, hence the cast.
    const bool ok = PngWriteFrame(png, info, kind, bgr, const_cast<png_bytep>(top), stride, &out);
    png_destroy_write_struct(&png, &info);
    // An empty result marks failure.
    if (!ok) out.clear();
    return out;
}

bool PngReadFrame(png_structp png, png_infop info, MemoryIn* in, bool bgr, png_bytep top, size_t stride)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, in, PngTake);
    png_read_info(png, info);
    // png_set_bgr is set after the header is read and before png_read_update_info, so it applies
    // to every row read. It affects only colour types with RGB samples. Palette files keep their
    // indices.
    if (bgr) png_set_bgr(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The file's own height is used. The caller's buffer must hold stride × height bytes.
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, top + stride * y, nullptr);
    png_read_end(png, nullptr);
    return true;
}

// libpng reading a file into rows allocated once by the caller.
bool PngRead(const Bytes& file, bool bgr, unsigned char* top, size_t stride)
{
    // Reading starts at offset 0 of file.
    MemoryIn in{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = PngReadFrame(png, info, &in, bgr, top, stride);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// pub must come first: cinfo->err points at it, and JpegExit casts that pointer back to the whole
// struct to reach jump.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// Replaces libjpeg's error exit, which ends the process, with a jump back into the frame that set
// jump.
[[noreturn]] void JpegExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// pub comes first for the same cast from c->dest. Output is staged in buffer and moved to out in
// 4096-byte pieces.
struct JpegOut {
    jpeg_destination_mgr pub;
    Bytes* out;
    JOCTET buffer[4096];
};
void JpegInitDest(j_compress_ptr c)
{
    auto* d = reinterpret_cast<JpegOut*>(c->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}
// Called when the buffer is full. libjpeg expects the whole buffer to be taken, whatever
// free_in_buffer says, and TRUE tells it not to suspend.
boolean JpegEmpty(j_compress_ptr c)
{
    auto* d = reinterpret_cast<JpegOut*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
    JpegInitDest(c);
    return TRUE;
}
// Appends only the used part: 4096 minus what is still free.
void JpegTerm(j_compress_ptr c)
{
    auto* d = reinterpret_cast<JpegOut*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->pub.free_in_buffer));
}

bool JpegWriteFrame(jpeg_compress_struct* c, JpegError* err, JpegOut* dest, const unsigned char* rgb)
{
    // setjmp comes before jpeg_create_compress, so an error from any later call lands here.
    if (setjmp(err->jump)) return false;
    jpeg_create_compress(c);
    c->dest = &dest->pub;
    c->image_width = kWidth;
    c->image_height = kHeight;
    c->input_components = 3;
    c->in_color_space = JCS_RGB;
    jpeg_set_defaults(c);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(c, 90, TRUE);
    jpeg_start_compress(c, TRUE);
    while (c->next_scanline < c->image_height) {
        // Rows are packed at kWidth × 3 bytes. next_scanline gives the row to feed next.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(c->next_scanline) * kWidth * 3;
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

// libjpeg-turbo writing RGB rows at quality 90 into a vector.
Bytes JpegWrite(const Bytes& rgb)
{
    Bytes out;
    // The structures are zero-initialised and their handlers are set before the frame runs.
    // jpeg_destroy_compress runs even after a failed frame.
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegExit;
    JpegOut dest{};
    dest.pub.init_destination = JpegInitDest;
    dest.pub.empty_output_buffer = JpegEmpty;
    dest.pub.term_destination = JpegTerm;
    dest.out = &out;
    const bool ok = JpegWriteFrame(&c, &err, &dest, rgb.data());
    jpeg_destroy_compress(&c);
    if (!ok) out.clear();
    return out;
}

bool JpegReadFrame(jpeg_decompress_struct* d, JpegError* err, const Bytes* file, unsigned char* rgb)
{
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(d);
    // Decodes straight from the vector, without copying.
    jpeg_mem_src(d, file->data(), static_cast<unsigned long>(file->size()));
    jpeg_read_header(d, TRUE);
    // RGB output is asked for after the header is read and before decompression starts.
    d->out_color_space = JCS_RGB;
    jpeg_start_decompress(d);
    while (d->output_scanline < d->output_height) {
        // Rows are packed at output_width × 3 bytes, so rgb must hold that times output_height.
        JSAMPROW row = rgb + size_t(d->output_scanline) * d->output_width * 3;
        jpeg_read_scanlines(d, &row, 1);
    }
    jpeg_finish_decompress(d);
    return true;
}

// libjpeg-turbo reading RGB rows into a buffer allocated once by the caller.
bool JpegRead(const Bytes& file, unsigned char* rgb)
{
    jpeg_decompress_struct d{};
    JpegError err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegExit;
    const bool ok = JpegReadFrame(&d, &err, &file, rgb);
    jpeg_destroy_decompress(&d);
    return ok;
}

// --- the files and images -----------------------------------------------

// The file of a kind, made by the bare library.
const Bytes& FileOf(int kind)
{
    static Bytes files[4];
    Bytes& f = files[kind];
    // Made once per kind and kept. PNG rows are the samples in file order (no bgr), packed at
    // width × channels bytes.
    if (f.empty()) f = kind == 3 ? JpegWrite(Samples(3)) : PngWrite(kind, false, Samples(kind).data(), size_t(kWidth) * ChannelsOf(kind));
    return f;
}

// The picture of a kind as an Img (24 bits for JPEG).
Img& ImageOf(int kind)
{
    // A default Img is the unbuilt marker. Once built, its width equals kWidth and it is returned
    // as is.
    static Img images[4];
    Img& img = images[kind];
    if (img.GetWidth() == kWidth) return img;
    const int channels = ChannelsOf(kind);
    // 8 bits for the palette kind, otherwise 24 for RGB and JPEG and 32 for RGBA.
    img.Create(kWidth, kHeight, kind == 0 ? 8 : channels * 8);
    if (kind == 0)
        for (int i = 0; i < 256; ++i) img.SetPaletteEntry(BYTE(i), Palette()[i].red, Palette()[i].green, Palette()[i].blue);
    const Bytes& s = Samples(kind);
    for (int y = 0; y < kHeight; ++y) {
        ImgIterator it(img);
        it.SetY(y);
        unsigned char* row = it.GetRow();
        const unsigned char* from = s.data() + size_t(y) * kWidth * channels;
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                // Reverses the first three channels: red (c = 0) goes to byte 2 and blue (c = 2)
                // to byte 0. Alpha (c = 3) stays at byte 3, and a single channel (the index) stays
                // at byte 0.
                const int to = channels >= 3 && c < 3 ? 2 - c : c;  // red, green, blue to blue, green, red
                row[x * channels + to] = from[x * channels + c];
            }
    }
    return img;
}

Bytes PixelsOf(Img& img)
{
    Bytes out;
    // Copies width × bits-per-pixel / 8 bytes per row, dropping line padding, so two images of the
    // same size and depth compare byte for byte.
    const size_t n = size_t(img.GetWidth()) * img.GetBitsPerPixel() / 8;
    for (int y = 0; y < img.GetHeight(); ++y) {
        ImgIterator it(img);
        it.SetY(y);
        out.insert(out.end(), it.GetRow(), it.GetRow() + n);
    }
    return out;
}

void OursDecode(Img& img, const Bytes& file, int kind)
{
    // Copies the file because ImgMemoryDataSrc takes a non-const pointer.
    Bytes copy = file;
    ImgMemoryDataSrc src(copy.data(), unsigned(copy.size()));
    EncodingOptions options;
    options.pngBitsPerPixel = kind == 2 ? 32 : 24;  // RGBA keeps its alpha
    if (kind == 3)
        JPegDecoder().Read(img, src, &options);
    else
        PNGDecoder().Read(img, src, &options);
}

// Several pieces of work a round, so that a round is well above the clock's grain.
constexpr int kPerRound = 5;

template <class Work>
double PerPiece(Work&& work)
{
    // One round runs the work kPerRound times and reports the mean. For example, 50 ms for 5
    // pieces is reported as 10 ms.
    return BenchSeconds([&] {
               for (int i = 0; i < kPerRound; ++i) work();
           }) /
           kPerRound;
}

void OursDecodeInto(Img& img, const Bytes& file, int kind)
{
    // Same decode as OursDecode, without copying the file. Every timed round decodes into the same
    // img.
    ImgMemoryDataSrc src(const_cast<unsigned char*>(file.data()), unsigned(file.size()));
    EncodingOptions options;
    options.pngBitsPerPixel = kind == 2 ? 32 : 24;
    if (kind == 3)
        JPegDecoder().Read(img, src, &options);
    else
        PNGDecoder().Read(img, src, &options);
}

BenchRounds DecodeRounds(int kind)
{
    const Bytes& file = FileOf(kind);
    Img img;
    // One decode of ours before timing, used by the checks below.
    OursDecode(img, file, kind);
    const size_t stride = size_t(kWidth) * ChannelsOf(kind);
    // The direct readers' rows are allocated once here and reused by every timed round.
    Bytes rows(stride * kHeight);
    if (kind == 3) {
        BENCH_EXPECT(JpegRead(file, rows.data()), "libjpeg-turbo refuses the file");
        // libjpeg-turbo gives red, green, blue. The copy is swapped to blue, green, red to match
        // the Img's byte order. Both decoders must agree exactly.
        Bytes bgr = rows;
        for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
        BENCH_EXPECT(PixelsOf(img) == bgr, "our JPEG pixels differ from libjpeg-turbo's");
    } else {
        // Ours must reproduce the picture the file was made from. libpng, reading with bgr, must
        // give the same bytes.
        BENCH_EXPECT(PixelsOf(img) == PixelsOf(ImageOf(kind)), "our PNG pixels differ, kind " + std::to_string(kind));
        BENCH_EXPECT(PngRead(file, true, rows.data(), stride) && rows == PixelsOf(ImageOf(kind)),
                     "libpng reads other pixels");
    }
    return TimeRounds([&] { return PerPiece([&] { OursDecodeInto(img, file, kind); }); },
                      [&] {
                          return PerPiece([&] {
                              if (kind == 3)
                                  benchmark::DoNotOptimize(JpegRead(file, rows.data()));
                              else
                                  benchmark::DoNotOptimize(PngRead(file, kind != 0, rows.data(), stride));
                          });
                      });
}

Bytes OursEncode(int kind)
{
    VectorSink sink;
    EncodingOptions options;
    options.jpegCompression = 10;
    if (kind == 3)
        JPegEncoder().Write(ImageOf(3), sink, options);
    else
        PNGEncoder().Write(ImageOf(kind), sink, options);
    // The collected bytes are moved out of the sink rather than copied.
    return std::move(sink.bytes);
}

BenchRounds EncodeRounds(int kind)
{
    // Our encoder must produce the bare library's file byte for byte, so both sides of the timing
    // make the same output.
    BENCH_EXPECT(OursEncode(kind) == FileOf(kind), "our file differs from the bare library's, kind " + std::to_string(kind));
    const Bytes& samples = Samples(kind);
    // Both sides encode the same picture: ours from ImageOf and the direct writer from the samples
    // in file order.
    return TimeRounds([&] { return PerPiece([&] { benchmark::DoNotOptimize(OursEncode(kind)); }); },
                      [&] {
                          return PerPiece([&] {
                              if (kind == 3)
                                  benchmark::DoNotOptimize(JpegWrite(samples));
                              else
                                  benchmark::DoNotOptimize(
                                      PngWrite(kind, false, samples.data(), size_t(kWidth) * ChannelsOf(kind)));
                          });
                      });
}

const bool kRegistered = [] {
    // The goals: JPEG encode and PNG palette decode within 1.1x of the bare libraries.
    const struct {
        const char* work;
        bool decode;
        int kind;
        double goal;
    } works[] = {
        {"PNG 8-bit palette decode 1024x768", true, 0, 1.1},
        {"PNG RGB decode 1024x768", true, 1, 0},
        {"PNG RGBA decode 1024x768", true, 2, 0},
        {"JPEG quality 90 decode 1024x768", true, 3, 0},
        {"PNG 8-bit palette encode 1024x768", false, 0, 0},
        {"PNG RGB encode 1024x768", false, 1, 0},
        {"PNG RGBA encode 1024x768", false, 2, 0},
        {"JPEG quality 90 encode 1024x768", false, 3, 1.1},
    };
    for (const auto& w : works) {
        const bool decode = w.decode;
        const int kind = w.kind;
        // decode and kind are captured by value because works is a local array that is gone once
        // registration returns.
        RegisterRounds(w.work, w.goal, [decode, kind] { return decode ? DecodeRounds(kind) : EncodeRounds(kind); });
    }
    return true;
}();

}  // namespace
