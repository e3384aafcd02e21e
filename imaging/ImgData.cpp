/*
 * Implements the byte streams declared in ImgData.h. A file source either reads through the
 * caller's CFile or opens its own file and reads it through a 64 KiB read-ahead block kept in a
 * shared ReadAhead. A file sink either writes through the caller's CFile or owns a CSaveFile,
 * whose deleter runs when the last copy goes and then either puts the new file in place or aborts
 * it. Memory sources and sinks work on a fixed caller block with bounds-checked positions. A
 * resource source locks a module resource and then reads it as a memory source.
 */
#include "ImgData.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "CSaveFile.h"

namespace {

// A new position by origin (offsets from the position or the end are
// signed), or -1 for an origin that moves nothing.
long long Target(long long position, long long size, unsigned int offset, unsigned int origin)
{
    // Origins 1 and 2 read offset as a signed 32-bit value, so from position 100, offset
    // 0xFFFFFFF6 gives 90.
    switch (origin) {
    case 0: return offset;
    case 1: return position + static_cast<LONG>(offset);
    case 2: return size + static_cast<LONG>(offset);
    default: return position;
    }
}

}  // namespace

unsigned int ImgDataSrc::Read(void* buffer, unsigned int count)
{
    const unsigned int got = ReadB(buffer, count);
    // Without the flag a short count is returned as is, 0 at the end of the data.
    if (_throwError && got < count) throw CFileException(CFileException::generic);
    return got;
}

// --- Files ------------------------------------------------------------------

// A file opened by name with its read-ahead: block holds the bytes from
// offset at, next of them handed out. The stream's position is at + next and
// the file's at + end.
struct ImgFileDataSrc::ReadAhead {
    // A request of at least this many bytes bypasses the block.
    static constexpr size_t kBlock = 1 << 16;

    CFile file;
    std::vector<unsigned char> block = std::vector<unsigned char>(kBlock);
    ULONGLONG at = 0;
    size_t next = 0;
    size_t end = 0;

    ~ReadAhead()
    {
        try {
            file.Close();
        } catch (const CFileException&) {
        }
    }
    // Moves the file to the stream's position and empties the block.
    void Drop()
    {
        // The file stands at at + end, so it only has to move back when unread bytes remain in the
        // block.
        if (end != next) file.Seek(static_cast<LONGLONG>(at + next), CFile::begin);
        at += next;
        next = end = 0;
    }
    unsigned int Read(unsigned char* out, unsigned int count)
    {
        unsigned int done = 0;
        while (done < count) {
            if (next == end) {
                // The block is used up: at moves past it and again equals the file's position.
                at += end;
                next = end = 0;
                try {
                    // A large rest goes straight to the caller.
                    if (count - done >= kBlock) {
                        const UINT n = file.Read(out + done, count - done);
                        at += n;
                        return done + n;
                    }
                    end = file.Read(block.data(), static_cast<UINT>(kBlock));
                } catch (...) {
                    // A read that failed half way leaves the file anywhere.
                    try {
                        // at is the stream's position here, since the block was emptied before the
                        // read.
                        file.Seek(static_cast<LONGLONG>(at), CFile::begin);
                    } catch (const CFileException&) {
                    }
                    throw;
                }
                // A read of 0 bytes is the end of the file: the partial count is returned.
                if (end == 0) break;
            }
            const size_t n = std::min(static_cast<size_t>(count - done), end - next);
            std::memcpy(out + done, block.data() + next, n);
            next += n;
            done += static_cast<unsigned int>(n);
        }
        return done;
    }
    unsigned int Seek(unsigned int offset, unsigned int origin)
    {
        const long long position = static_cast<long long>(at + next);
        // A target inside the block only moves next, with no call to the file. For example, with
        // at 0, end 65536 and next 100, a seek by -50 from the position sets next to 50. Origin 2
        // always goes to the file.
        const long long to = origin == 0 ? offset : position + static_cast<LONG>(offset);
        if ((origin == 0 || origin == 1) && to >= static_cast<long long>(at) &&
            to <= static_cast<long long>(at + end)) {
            next = static_cast<size_t>(to - static_cast<long long>(at));
            return static_cast<unsigned int>(to);
        }
        // Drop first puts the file at the stream's position, so that a relative seek starts from
        // the right place. at becomes the file's new position and the block stays empty.
        Drop();
        const LONGLONG by = origin == 0 ? LONGLONG(offset) : LONGLONG(static_cast<LONG>(offset));
        at = file.Seek(by, origin);
        return static_cast<unsigned int>(at);
    }
};

ImgFileDataSrc::ImgFileDataSrc(CFile& file) : _file(&file) {}

ImgFileDataSrc::ImgFileDataSrc(const char* path) : _file(nullptr)
{
    auto owned = std::make_shared<ReadAhead>();
    if (!path || !owned->file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        throw Img::Exception(8);
    // _owned is set only after a successful open.
    _owned = std::move(owned);
    _file = &_owned->file;
}

void ImgFileDataSrc::Flush() { _file->Flush(); }

unsigned int ImgFileDataSrc::GetPosition()
{
    // The file itself stands at at + end, ahead of the stream.
    if (_owned) return static_cast<unsigned int>(_owned->at + _owned->next);
    return static_cast<unsigned int>(_file->GetPosition());
}

unsigned int ImgFileDataSrc::Seek(unsigned int offset, unsigned int origin)
{
    if (_owned) return _owned->Seek(offset, origin);
    const LONGLONG by = origin == 0 ? LONGLONG(offset) : LONGLONG(static_cast<LONG>(offset));
    return static_cast<unsigned int>(_file->Seek(by, origin));
}

unsigned int ImgFileDataSrc::ReadB(void* buffer, unsigned int count)
{
    if (_owned) return _owned->Read(static_cast<unsigned char*>(buffer), count);
    return _file->Read(buffer, count);
}

ImgFileDataSink::ImgFileDataSink(CFile& file) : _file(&file) {}

ImgFileDataSink::ImgFileDataSink(const char* path) : _file(nullptr)
{
    auto* file = new CSaveFile;
    if (!path || !file->Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        delete file;
        throw Img::Exception(8);
    }
    // The new file replaces the old one when the last copy goes, unless that
    // happens while an exception unwinds.
    const int unwinding = std::uncaught_exceptions();
    _owned.reset(file, [unwinding](CFile* save) {
        if (std::uncaught_exceptions() > unwinding) {
            save->Abort();
        } else {
            try {
                // The exception is swallowed because the deleter runs from a destructor.
                save->Close();
            } catch (const CFileException&) {
                // The old file stays; the last error tells why.
            }
        }
        delete save;
    });
    _file = file;
}

void ImgFileDataSink::Flush() { _file->Flush(); }

void ImgFileDataSink::Write(const void* buffer, unsigned int count) { _file->Write(buffer, count); }

unsigned int ImgFileDataSink::GetPosition() { return static_cast<unsigned int>(_file->GetPosition()); }

unsigned int ImgFileDataSink::Seek(unsigned int offset, unsigned int origin)
{
    const LONGLONG by = origin == 0 ? LONGLONG(offset) : LONGLONG(static_cast<LONG>(offset));
    return static_cast<unsigned int>(_file->Seek(by, origin));
}

void ImgFileDataSink::Discard() noexcept
{
    // Only a sink made by name holds _owned; for the caller's file both Discard and Commit do
    // nothing.
    if (_owned) _owned->Abort();
}

void ImgFileDataSink::Commit()
{
    if (_owned) static_cast<CSaveFile*>(_owned.get())->Commit();
}

// --- Memory -----------------------------------------------------------------

unsigned int ImgMemoryDataSrc::ReadB(void* buffer, unsigned int count)
{
    // A position at or past the end gives 0 bytes; otherwise count is cut to what is left.
    if (_position >= _size) return 0;
    const unsigned long long left = _size - static_cast<unsigned long long>(_position);
    const unsigned int n = count < left ? count : static_cast<unsigned int>(left);
    if (n) std::memcpy(buffer, _data + _position, n);
    _position += n;
    return n;
}

unsigned int ImgMemoryDataSrc::Seek(unsigned int offset, unsigned int origin)
{
    const long long to = Target(_position, _size, offset, origin);
    // The check comes before the assignment, so a failed seek keeps the position. With size 100,
    // Seek(0, 2) gives 100, and Seek(1, 2) throws.
    if (to < 0 || to > static_cast<long long>(_size)) throw CFileException(CFileException::badSeek);
    _position = to;
    return static_cast<unsigned int>(_position);
}

void ImgMemoryDataSink::Write(const void* buffer, unsigned int count)
{
    // A write that does not fit is refused whole: with size 10, position 8 and count 4, 12 > 10
    // throws and nothing is copied.
    if (_position < 0 || _position + static_cast<long long>(count) > static_cast<long long>(_size))
        throw CFileException(CFileException::diskFull);
    if (count) std::memcpy(_data + _position, buffer, count);
    _position += count;
}

unsigned int ImgMemoryDataSink::Seek(unsigned int offset, unsigned int origin)
{
    const long long to = Target(_position, _size, offset, origin);
    if (to < 0 || to > static_cast<long long>(_size)) throw CFileException(CFileException::badSeek);
    _position = to;
    return static_cast<unsigned int>(_position);
}

// --- Resources --------------------------------------------------------------

ImgRsrcDataSrc::ImgRsrcDataSrc(const char* name, const char* type, HINSTANCE module) { Open(name, type, module); }

ImgRsrcDataSrc::ImgRsrcDataSrc(unsigned int id, const char* type, HINSTANCE module)
{
    // Only the low 16 bits of id are kept: 0x10005 names resource 5.
    Open(MAKEINTRESOURCEA(static_cast<WORD>(id)), type, module);
}

void ImgRsrcDataSrc::Open(const char* name, const char* type, HINSTANCE module)
{
    if (!name) throw CFileException(CFileException::fileNotFound);
    // A failure at any of the three steps leaves bytes null and ends in the same fileNotFound; no
    // member is set before all three succeed.
    HRSRC resource = FindResourceA(module, name, type ? type : RT_RCDATA);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) throw CFileException(CFileException::fileNotFound);
    _resource = resource;
    _loaded = loaded;
    _data = static_cast<unsigned char*>(bytes);
    _size = SizeofResource(module, resource);
}
