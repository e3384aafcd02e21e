// Images made by the Rasterly tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "Img.h"
#include "ImgIterator.h"

// A photo-like 24-bit image: smooth gradients, soft shapes and a little noise.
inline std::unique_ptr<Img> MakePhotoLike(int width, int height)
{
    // Each row is filled as 3 bytes per pixel, with the byte at 3*x taking the blue value, the
    // next green and the last red.
    auto img = std::make_unique<Img>(width, height, 24, false);
    ImgIterator it(*img);
    // The fixed seed makes the noise, and so the whole image, the same on every call with the same
    // size.
    std::uint32_t seed = 2024;
    int y = 0;
    // The body runs once before NextRow is asked, so the iterator must already stand on a row; y
    // counts rows in the iterator's order.
    do {
        unsigned char* p = it.GetRow();
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            double r = 60 + 150 * u + 30 * std::sin(9 * v + 3 * u);
            double g = 90 + 100 * v + 40 * std::cos(7 * u - 2 * v);
            double b = 140 + 90 * std::sin(5 * (u + v)) - 60 * u * v;
            const double dx = u - 0.35, dy = v - 0.55;
            // A disc of radius 0.2 (0.2 squared is 0.04) centred at u=0.35, v=0.55: red gains 70
            // at the centre, fading to 0 at the edge, while green and blue drop by a fixed amount.
            if (dx * dx + dy * dy < 0.04) r += 70 * (1 - (dx * dx + dy * dy) / 0.04), g -= 40, b -= 50;
            // A 32-bit linear congruential step that wraps modulo 2^32; its top 4 bits give 0..15,
            // so the noise runs from -7.5 to 7.5.
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(seed >> 28) - 7.5;
            // Values are clamped to 0..255 and then truncated, so 254.9 stores 254.
            auto clamp = [](double c) { return static_cast<unsigned char>(c < 0 ? 0 : c > 255 ? 255 : c); };
            p[3 * x] = clamp(b + noise);
            p[3 * x + 1] = clamp(g + noise);
            p[3 * x + 2] = clamp(r + noise);
        }
        ++y;
    } while (it.NextRow());
    return img;
}
