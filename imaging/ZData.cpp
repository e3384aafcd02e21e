/*
 * Runs one whole zlib pass, deflate or inflate, from a source into a sink. Compress and Decompress
 * both go through Run, which sets up the stream, feeds input through LoadInput and drains output
 * through FlushOutput. Run reports through the virtual Progress and Status and ends an initialised
 * stream on every path out. The z_stream and the two fixed buffers are the state these helpers
 * share. _src and _sink point at the caller's objects only while Run is active and are reset to
 * null before it returns or throws.
 */
#include "ZData.h"

#include <cstring>

#include "ImgSinkGuard.h"

ZData::ZData() : _src(nullptr), _sink(nullptr), _total(0), _remaining(0), _result(0), _abort(0)
{
    // The whole stream starts cleared: zlib's default allocator, no state.
    std::memset(&_stream, 0, sizeof _stream);
    std::memset(_in, 0, sizeof _in);
    std::memset(_out, 0, sizeof _out);
}

ZData::ZData(const ZData& other) { *this = other; }

ZData& ZData::operator=(const ZData& other)
{
    if (this == &other) return *this;
    std::memcpy(&_stream, &other._stream, sizeof _stream);
    _src = other._src;
    _sink = other._sink;
    _total = other._total;
    _remaining = other._remaining;
    _result = other._result;
    std::memcpy(_in, other._in, sizeof _in);
    std::memcpy(_out, other._out, sizeof _out);
    _abort = other._abort;
    return *this;
}

void ZData::Progress(int) {}
void ZData::Status(const char*) {}

int ZData::Percent()
{
    // Both counts are taken as unsigned. Up to 10,000,000 bytes, done × 100 stays below 2^32, so
    // the product comes first. Above that the total is divided by 100 first: a total of 20,000,000
    // with 5,000,000 consumed gives 5,000,000 / 200,000 = 25.
    const unsigned int total = static_cast<unsigned int>(_total);
    const unsigned int done = static_cast<unsigned int>(_stream.total_in);
    if (total == 0) return 100;
    if (total <= 10000000u) return static_cast<int>(done * 100u / total);
    return static_cast<int>(done / (total / 100u));
}

int ZData::LoadInput()
{
    // The refill happens only once the stream has used every byte, so a call that leaves input
    // behind keeps it. A source that ends early returns fewer bytes and then 0, which ends Run's
    // feeding loop.
    if (_stream.avail_in == 0) {
        unsigned int count = 0;
        if (_remaining > 0) {
            const unsigned int want = _remaining < int(kBufferSize) ? static_cast<unsigned int>(_remaining) : unsigned(kBufferSize);
            const bool was = _src->SetThrowError(false);
            try {
                count = _src->Read(_in, want);
            } catch (...) {
                _src->SetThrowError(was);
                throw;
            }
            _src->SetThrowError(was);
            _remaining -= static_cast<int>(count);
        }
        _stream.next_in = _in;
        _stream.avail_in = count;
    }
    return static_cast<int>(_stream.avail_in);
}

int ZData::FlushOutput()
{
    const unsigned int count = kBufferSize - _stream.avail_out;
    if (count == 0) return 0;
    try {
        _sink->Write(_out, count);
    } catch (const CFileException&) {
        _result = -1;
        return 0;
    }
    _stream.next_out = _out;
    _stream.avail_out = kBufferSize;
    return static_cast<int>(count);
}

int ZData::Compress(ImgDataSink& out, ImgDataSrc& in, int length, int level) { return Run(out, in, length, true, level); }

int ZData::Decompress(ImgDataSink& out, ImgDataSrc& in, int length) { return Run(out, in, length, false, 0); }

int ZData::Run(ImgDataSink& out, ImgDataSrc& in, int length, bool compress, int level)
{
    const ImgSinkGuard guard(out);
    _stream.next_out = _out;
    _stream.avail_out = kBufferSize;
    _stream.next_in = _in;
    _stream.avail_in = 0;
    _result = 0;
    _abort = 0;
    _src = &in;
    _sink = &out;
    _total = _remaining = length;

    // Each call starts from a cleared stream; a failed init leaves nothing to run.
    _stream.zalloc = nullptr;
    _stream.zfree = nullptr;
    _stream.opaque = nullptr;
    _stream.state = nullptr;
    _stream.total_in = _stream.total_out = 0;
    _result = compress ? deflateInit(&_stream, level) : inflateInit(&_stream);
    if (_result != Z_OK) {
        Status("Zlib Error");
        _src = nullptr;
        _sink = nullptr;
        throw CFileException(CFileException::generic);
    }

    try {
        // Output is drained after every call, so each call has the full 4096 bytes of room. Any
        // result other than Z_OK stops the feeding, including the end of the compressed data on
        // inflate.
        while (!_abort && LoadInput()) {
            _result = compress ? deflate(&_stream, Z_NO_FLUSH) : inflate(&_stream, Z_NO_FLUSH);
            FlushOutput();
            if (_result != Z_OK) break;
            Progress(Percent());
            if (_abort) break;
        }
        // Z_FINISH repeats until a call yields no output or a result other than Z_OK. A completed
        // stream gives Z_STREAM_END, which counts as success below.
        while (!_abort) {
            _result = compress ? deflate(&_stream, Z_FINISH) : inflate(&_stream, Z_FINISH);
            if (FlushOutput() == 0 || _result != Z_OK) break;
        }
    } catch (...) {
        if (compress)
            deflateEnd(&_stream);
        else
            inflateEnd(&_stream);
        _src = nullptr;
        _sink = nullptr;
        throw;
    }
    Progress(Percent());
    if (compress)
        deflateEnd(&_stream);
    else
        inflateEnd(&_stream);

    if (_abort)
        Status("User Abort");
    else if (_result != Z_OK && _result != Z_STREAM_END)
        Status("Zlib Error");
    else {
        Status("Success");
        _result = 0;
    }
    _src = nullptr;
    _sink = nullptr;
    if (_abort) return -7;
    if (_result == 0) return 0;
    throw CFileException(CFileException::generic);
}
