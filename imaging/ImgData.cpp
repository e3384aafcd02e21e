#include "ImgData.h"

#include <cstring>

namespace {

// A new position by origin (offsets from the position or the end are
// signed), or -1 for an origin that moves nothing.
long long Target(long long position, long long size, unsigned int offset, unsigned int origin)
{
    switch (origin) {
    case 0: return offset;
    case 1: return position + static_cast<LONG>(offset);
    case 2: return size + static_cast<LONG>(offset);
    default: return position;
    }
}

// Closes a file this stream opened when its last holder goes.
void CloseOwned(CFile* file)
{
    try {
        file->Close();
    } catch (const CFileException&) {
    }
    delete file;
}

}  // namespace

unsigned int ImgDataSrc::Read(void* buffer, unsigned int count)
{
    const unsigned int got = ReadB(buffer, count);
    if (_throwError && got < count) throw CFileException(CFileException::generic);
    return got;
}

// --- Files ------------------------------------------------------------------

ImgFileDataSrc::ImgFileDataSrc(CFile& file) : _file(&file) {}

ImgFileDataSrc::ImgFileDataSrc(const char* path) : _file(nullptr)
{
    auto* file = new CFile;
    if (!path || !file->Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        delete file;
        throw Img::Exception(8);
    }
    _owned.reset(file, CloseOwned);
    _file = file;
}

void ImgFileDataSrc::Flush() { _file->Flush(); }

unsigned int ImgFileDataSrc::GetPosition() { return static_cast<unsigned int>(_file->GetPosition()); }

unsigned int ImgFileDataSrc::Seek(unsigned int offset, unsigned int origin)
{
    const LONGLONG by = origin == 0 ? LONGLONG(offset) : LONGLONG(static_cast<LONG>(offset));
    return static_cast<unsigned int>(_file->Seek(by, origin));
}

unsigned int ImgFileDataSrc::ReadB(void* buffer, unsigned int count) { return _file->Read(buffer, count); }

ImgFileDataSink::ImgFileDataSink(CFile& file) : _file(&file) {}

ImgFileDataSink::ImgFileDataSink(const char* path) : _file(nullptr)
{
    auto* file = new CFile;
    if (!path || !file->Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        delete file;
        throw Img::Exception(8);
    }
    _owned.reset(file, CloseOwned);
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

// --- Memory -----------------------------------------------------------------

unsigned int ImgMemoryDataSrc::ReadB(void* buffer, unsigned int count)
{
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
    if (to < 0 || to > static_cast<long long>(_size)) throw CFileException(CFileException::badSeek);
    _position = to;
    return static_cast<unsigned int>(_position);
}

void ImgMemoryDataSink::Write(const void* buffer, unsigned int count)
{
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
    Open(MAKEINTRESOURCEA(static_cast<WORD>(id)), type, module);
}

void ImgRsrcDataSrc::Open(const char* name, const char* type, HINSTANCE module)
{
    if (!name) throw CFileException(CFileException::fileNotFound);
    HRSRC resource = FindResourceA(module, name, type ? type : RT_RCDATA);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) throw CFileException(CFileException::fileNotFound);
    _resource = resource;
    _loaded = loaded;
    _data = static_cast<unsigned char*>(bytes);
    _size = SizeofResource(module, resource);
}
