// JPEG files made and read by the bare libjpeg-turbo, for the JPEG reader's
// and writer's tests and the benchmarks' checks.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace jpeg_test {

struct Error {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
[[noreturn]] inline void Exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Error*>(cinfo->err)->jump, 1); }
inline void Quiet(j_common_ptr) {}

// The setjmp frames below own nothing.
inline bool Compress(jpeg_compress_struct* c, Error* err, const unsigned char* rgb, int width, int height, int components,
                     int quality, unsigned char** out, unsigned long* size)
{
    if (setjmp(err->jump)) return false;
    jpeg_create_compress(c);
    jpeg_mem_dest(c, out, size);
    c->image_width = JDIMENSION(width);
    c->image_height = JDIMENSION(height);
    c->input_components = components;
    c->in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, quality, TRUE);
    jpeg_start_compress(c, TRUE);
    while (c->next_scanline < c->image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(c->next_scanline) * width * components;
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

inline bool Decompress(jpeg_decompress_struct* d, Error* err, const unsigned char* data, size_t size, std::vector<unsigned char>* rgb,
                       int* width, int* height)
{
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(d);
    jpeg_mem_src(d, data, static_cast<unsigned long>(size));
    jpeg_read_header(d, TRUE);
    d->out_color_space = JCS_RGB;
    jpeg_start_decompress(d);
    *width = int(d->output_width);
    *height = int(d->output_height);
    rgb->resize(size_t(d->output_width) * d->output_height * 3);
    while (d->output_scanline < d->output_height) {
        JSAMPROW row = rgb->data() + size_t(d->output_scanline) * d->output_width * 3;
        jpeg_read_scanlines(d, &row, 1);
    }
    jpeg_finish_decompress(d);
    return true;
}

}  // namespace jpeg_test

// A JPEG of width x height pixels (rgb: red, green, blue per pixel, or one grey byte) by the bare library.
inline std::vector<unsigned char> BareJpeg(const std::vector<unsigned char>& rgb, int width, int height, int quality, int components = 3)
{
    jpeg_compress_struct c{};
    jpeg_test::Error err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_test::Exit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = jpeg_test::Compress(&c, &err, rgb.data(), width, height, components, quality, &out, &size);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> file;
    if (ok) file.assign(out, out + size);
    std::free(out);
    return file;
}

// The bare library's RGB pixels of a JPEG; false when it refuses it.
inline bool BareJpegPixels(const std::vector<unsigned char>& file, std::vector<unsigned char>* rgb, int* width = nullptr, int* height = nullptr)
{
    jpeg_decompress_struct d{};
    jpeg_test::Error err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_test::Exit;
    err.pub.output_message = jpeg_test::Quiet;
    int w = 0, h = 0;
    const bool ok = jpeg_test::Decompress(&d, &err, file.data(), file.size(), rgb, &w, &h);
    jpeg_destroy_decompress(&d);
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}
