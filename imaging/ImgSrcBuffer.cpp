/*
 * Refills a block buffer from the source with throw errors off and hands bytes out of it; Take and
 * Skip loop until they reach count or the end of the data, and Release seeks back over bytes read
 * but not handed out.
 */
#include "ImgSrcBuffer.h"

#include <algorithm>
#include <cstring>

bool ImgSrcBuffer::Fill()
{
    if (_ended) return false;
    // The flag is restored on both paths, including when Read still throws.
    const bool was = _src.SetThrowError(false);
    unsigned int got = 0;
    try {
        got = _src.Read(_buffer.data(), static_cast<unsigned int>(_buffer.size()));
    } catch (...) {
        _src.SetThrowError(was);
        throw;
    }
    _src.SetThrowError(was);
    _next = _buffer.data();
    _end = _next + got;
    if (got == 0) _ended = true;
    return got != 0;
}

size_t ImgSrcBuffer::Take(unsigned char* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        if (_next == _end && !Fill()) break;
        const size_t n = std::min(count - done, static_cast<size_t>(_end - _next));
        std::memcpy(out + done, _next, n);
        _next += n;
        done += n;
    }
    return done;
}

size_t ImgSrcBuffer::Skip(size_t count)
{
    size_t done = 0;
    while (done < count) {
        if (_next == _end && !Fill()) break;
        const size_t n = std::min(count - done, static_cast<size_t>(_end - _next));
        _next += n;
        done += n;
    }
    return done;
}

void ImgSrcBuffer::Release()
{
    const unsigned int unread = static_cast<unsigned int>(_end - _next);
    // With 100 bytes unread, the source moves back 100 bytes from its position.
    if (unread) _src.Seek(_src.GetPosition() - unread, 0);
    _next = _end = nullptr;
}
