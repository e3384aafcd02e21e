// Buffered reading of a source for the decoders: bytes are taken from the
// source in blocks (the throw flag cleared meanwhile) and handed out one at a
// time or in runs. Release puts the source just after the last byte handed
// out. Not exported.
#pragma once

#include "Export.h"

#include <cstddef>
#include <vector>

#include "ImgData.h"

class VELMORA_EXPORT ImgSrcBuffer {
public:
    explicit ImgSrcBuffer(ImgDataSrc& src, size_t block = 1 << 16) : _src(src), _buffer(block) {}
    ImgSrcBuffer(const ImgSrcBuffer&) = delete;
    ImgSrcBuffer& operator=(const ImgSrcBuffer&) = delete;

    // The next byte; false at the end of the data.
    bool Get(unsigned char& byte)
    {
        if (_next == _end && !Fill()) return false;
        byte = *_next++;
        return true;
    }
    // Up to count bytes into out; the number copied.
    size_t Take(unsigned char* out, size_t count);
    // Passes over up to count bytes; the number passed.
    size_t Skip(size_t count);
    // The bytes buffered and not yet handed out, filled when none are; count
    // is 0 at the end of the data. They stay valid until the next call.
    const unsigned char* Peek(size_t& count)
    {
        if (_next == _end) Fill();
        count = static_cast<size_t>(_end - _next);
        return _next;
    }
    // Hands out count of the bytes Peek showed.
    void Advance(size_t count) { _next += count; }
    // Seeks the source to the first byte not handed out.
    void Release();

private:
    bool Fill();

    ImgDataSrc& _src;
    std::vector<unsigned char> _buffer;
    const unsigned char* _next = nullptr;
    const unsigned char* _end = nullptr;
    bool _ended = false;
};
