// Byte streams of the image library: every reader takes its bytes from an
// ImgDataSrc and every writer gives them to an ImgDataSink. Sources over a
// file, a memory block and a module resource; sinks over a file and a memory
// block. Multi-byte values pass as raw little-endian bytes.
//
// Failures are CFileException (by value, osError -1): a short read with the
// throw flag set is `generic`, a memory seek outside 0 .. size is `badSeek`
// (the position is kept), a memory write past the block's end is `diskFull`
// (nothing copied), a missing resource is `fileNotFound`. A named file that
// does not open throws Img::Exception 8.
//
// A copy of a stream is shallow: a copied owning file stream shares the file,
// which the last copy closes; a copied memory stream reads the same block from
// the copied position.
//
// A file opened by name is read ahead in blocks, so that small reads and
// seeks near the position cost no call to the file. A file created by name
// is written aside and replaces the old one whole only when the last copy of
// its sink goes, unless a writer failed on it (Discard) or the sink goes while
// an exception unwinds: a failed write leaves the old file as it was and
// makes no new one.
#pragma once

#include "Export.h"

#include <memory>

#include "CFile.h"
#include "Img.h"
#include "Resource.h"

class VELMORA_EXPORT ImgData {
public:
    virtual void Flush() = 0;

protected:
    ImgData() = default;
    ImgData(const ImgData&) = default;
    ImgData& operator=(const ImgData&) = default;
    ~ImgData() = default;
};

class VELMORA_EXPORT ImgDataSrc : public ImgData {
public:
    ImgDataSrc(const ImgDataSrc&) = default;
    ImgDataSrc& operator=(const ImgDataSrc&) = default;
    virtual ~ImgDataSrc() = default;

    // Sets the throw flag; returns the previous setting.
    bool SetThrowError(bool on)
    {
        const bool was = _throwError;
        _throwError = on;
        return was;
    }
    // Up to count bytes; with the throw flag set, fewer than count throws `generic`.
    unsigned int Read(void* buffer, unsigned int count);
    unsigned int Read(char* value) { return Read(static_cast<void*>(value), 1); }
    unsigned int Read(unsigned char* value) { return Read(static_cast<void*>(value), 1); }
    unsigned int Read(short* value) { return Read(static_cast<void*>(value), 2); }
    unsigned int Read(unsigned short* value) { return Read(static_cast<void*>(value), 2); }
    unsigned int Read(LONG* value) { return Read(static_cast<void*>(value), 4); }
    unsigned int Read(ULONG* value) { return Read(static_cast<void*>(value), 4); }

    virtual unsigned int GetPosition() = 0;
    // origin 0 from the start, 1 from the position, 2 from the end (offsets
    // of origins 1 and 2 are signed 32-bit values); the new position.
    virtual unsigned int Seek(unsigned int offset, unsigned int origin) = 0;

protected:
    ImgDataSrc() = default;
    // At most count bytes; their number. Never applies the throw flag.
    virtual unsigned int ReadB(void* buffer, unsigned int count) = 0;

private:
    bool _throwError = false;
};

class VELMORA_EXPORT ImgFileDataSrc : public ImgDataSrc {
public:
    // Reads through the caller's open file, which stays open; the file's
    // position is the stream's (nothing is read ahead).
    explicit ImgFileDataSrc(CFile& file);
    // Opens the file for reading (others may read it too) and reads it in
    // blocks; Img::Exception 8 when it does not open.
    explicit ImgFileDataSrc(const char* path);
    ImgFileDataSrc(const ImgFileDataSrc&) = default;
    ImgFileDataSrc& operator=(const ImgFileDataSrc&) = default;
    ~ImgFileDataSrc() override = default;

    void Flush() override;
    unsigned int GetPosition() override;
    unsigned int Seek(unsigned int offset, unsigned int origin) override;

protected:
    unsigned int ReadB(void* buffer, unsigned int count) override;

private:
    struct ReadAhead;
    CFile* _file;
    std::shared_ptr<ReadAhead> _owned;  // the file this stream opened, shared by its copies
};

class VELMORA_EXPORT ImgMemoryDataSrc : public ImgDataSrc {
public:
    // Reads the caller's block (not copied, not freed) from position 0.
    ImgMemoryDataSrc(unsigned char* data, unsigned int size) : _data(data), _size(size) {}
    ImgMemoryDataSrc(const ImgMemoryDataSrc&) = default;
    ImgMemoryDataSrc& operator=(const ImgMemoryDataSrc&) = default;
    ~ImgMemoryDataSrc() override = default;

    void Flush() override {}
    unsigned int GetPosition() override { return static_cast<unsigned int>(_position); }
    // Positions 0 .. size; a read at size gives 0 bytes.
    unsigned int Seek(unsigned int offset, unsigned int origin) override;

protected:
    ImgMemoryDataSrc() = default;
    unsigned int ReadB(void* buffer, unsigned int count) override;

    unsigned char* _data = nullptr;
    unsigned int _size = 0;
    long long _position = 0;
};

class VELMORA_EXPORT ImgRsrcDataSrc : public ImgMemoryDataSrc {
public:
    // The resource of that name (or low 16 bits of id) and type (null:
    // RT_RCDATA) in module (null: the program); `fileNotFound` when missing.
    ImgRsrcDataSrc(const char* name, const char* type, HINSTANCE module);
    ImgRsrcDataSrc(unsigned int id, const char* type, HINSTANCE module);
    ImgRsrcDataSrc(const ImgRsrcDataSrc&) = default;
    ImgRsrcDataSrc& operator=(const ImgRsrcDataSrc&) = default;
    ~ImgRsrcDataSrc() override = default;

private:
    void Open(const char* name, const char* type, HINSTANCE module);

    HRSRC _resource = nullptr;
    HGLOBAL _loaded = nullptr;
};

class VELMORA_EXPORT ImgDataSink : public ImgData {
public:
    ImgDataSink(const ImgDataSink&) = default;
    ImgDataSink& operator=(const ImgDataSink&) = default;

    // Declared in the order of their table slots (after Flush): GetPosition,
    // Seek, Write, then the destructor and Discard.
    virtual unsigned int GetPosition() = 0;
    virtual unsigned int Seek(unsigned int offset, unsigned int origin) = 0;
    // All count bytes, or throws.
    virtual void Write(const void* buffer, unsigned int count) = 0;
    virtual ~ImgDataSink() = default;

    // Stores the flag and returns it. No write consults it: a failed write always throws.
    bool SetThrowError(bool on)
    {
        _throwError = on;
        return _throwError;
    }
    void Write(const char* value) { Write(static_cast<const void*>(value), 1); }
    void Write(const unsigned char* value) { Write(static_cast<const void*>(value), 1); }
    void Write(const short* value) { Write(static_cast<const void*>(value), 2); }
    void Write(const unsigned short* value) { Write(static_cast<const void*>(value), 2); }
    void Write(LONG* value) { Write(static_cast<const void*>(value), 4); }
    void Write(const ULONG* value) { Write(static_cast<const void*>(value), 4); }

    // A writer that fails calls it (ImgSinkGuard): a file created by name
    // then drops what it was given and keeps the old file; other sinks keep
    // what they took.
    virtual void Discard() noexcept {}
    // A writer that finishes calls it (ImgSinkGuard): a file created by name
    // replaces the old one now, or throws the commit's CFileException with
    // the old file kept; nothing for other sinks.
    virtual void Commit() {}

protected:
    ImgDataSink() = default;

private:
    bool _throwError = false;
};

class VELMORA_EXPORT ImgFileDataSink : public ImgDataSink {
public:
    // Writes through the caller's open file, which stays open.
    explicit ImgFileDataSink(CFile& file);
    // Starts a new file for path through the atomic writer (CSaveFile): it
    // replaces an existing file when a writer finishes (Commit), else when
    // the last copy of the sink goes; a failed replacement keeps the old file
    // and sets the last error. Img::Exception 8 when the file cannot be made.
    explicit ImgFileDataSink(const char* path);
    ImgFileDataSink(const ImgFileDataSink&) = default;
    ImgFileDataSink& operator=(const ImgFileDataSink&) = default;
    ~ImgFileDataSink() override = default;

    using ImgDataSink::Write;
    void Flush() override;
    void Write(const void* buffer, unsigned int count) override;
    unsigned int GetPosition() override;
    unsigned int Seek(unsigned int offset, unsigned int origin) override;
    // Drops the new file of a sink made by name (later writes fail); nothing
    // for the caller's file.
    void Discard() noexcept override;
    // Puts the new file of a sink made by name in place (later writes fail);
    // throws CFileException when it cannot. Nothing for the caller's file.
    void Commit() override;

private:
    CFile* _file;
    std::shared_ptr<CFile> _owned;
};

class VELMORA_EXPORT ImgMemoryDataSink : public ImgDataSink {
public:
    // Writes into the caller's block from position 0.
    ImgMemoryDataSink(unsigned char* data, unsigned int size) : _data(data), _size(size) {}
    ImgMemoryDataSink(const ImgMemoryDataSink&) = default;
    ImgMemoryDataSink& operator=(const ImgMemoryDataSink&) = default;

    using ImgDataSink::Write;
    void Flush() override {}
    // Takes the bytes while position + count <= size.
    void Write(const void* buffer, unsigned int count) override;
    unsigned int GetPosition() override { return static_cast<unsigned int>(_position); }
    unsigned int Seek(unsigned int offset, unsigned int origin) override;

private:
    unsigned char* _data;
    unsigned int _size;
    long long _position = 0;
};
