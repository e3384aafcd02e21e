// Whole-stream compression with zlib (deflate data with the zlib header):
// the input comes from a source, the output goes to a sink through two
// 4096-byte buffers. A caller overrides Progress (percent of the input read)
// and Status ("Success", "User Abort", "Zlib Error") and may call
// SetAbortFlag from Progress. An object serves one call at a time and may be
// reused; each call starts a fresh stream.
#pragma once

#include "Export.h"

#include <zlib.h>

#include "ImgData.h"

class VELMORA_EXPORT ZData {
public:
    ZData();
    ZData(const ZData& other);
    ZData& operator=(const ZData& other);

    // 0 done, -7 stopped by the abort flag (what was written stays written).
    // A zlib error (an invalid level, data that is not zlib data) or a failed
    // write calls Status("Zlib Error") and throws CFileException `generic`; a
    // failure to read the input passes through; a call that throws discards
    // the sink's new bytes (ImgDataSink::Discard). length may exceed the
    // data: the input ends where the source ends.
    int Compress(ImgDataSink& out, ImgDataSrc& in, int length, int level);
    int Decompress(ImgDataSink& out, ImgDataSrc& in, int length);
    void SetAbortFlag(int abort) { _abort = abort; }

protected:
    // The first two table slots; the destructor's follow.
    virtual void Progress(int percent);
    virtual void Status(const char* text);

public:
    virtual ~ZData() = default;

protected:
    // Percent of the input consumed: 100 for a total of 0.
    int Percent();
    // Refills the stream's input when it is used up; the bytes it holds.
    int LoadInput();
    // Writes what the output buffer holds; the count, 0 when empty or when the write failed (result -1).
    int FlushOutput();

private:
    enum { kBufferSize = 4096 };
    int Run(ImgDataSink& out, ImgDataSrc& in, int length, bool compress, int level);

    z_stream _stream;
    ImgDataSrc* _src;
    ImgDataSink* _sink;
    int _total;
    int _remaining;
    int _result;
    unsigned char _in[kBufferSize];
    unsigned char _out[kBufferSize];
    int _abort;
};
