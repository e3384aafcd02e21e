// Mailbox item files kept compressed: one bzip2 stream (blocks of 500,000
// bytes, work factor 30) of the whole field file, then the stream's length
// as 4 bytes, little-endian. Readers stop at the end of the stream.
#pragma once

#include <string>

#include "Types.h"

// The buffer items are worked through.
constexpr DWORD kItemBufferSize = 4096;

// Compresses source into destination through a buffer of blockSize bytes
// (the source's length when 0). The new destination replaces the old one
// whole: on any failure the old file stays as it was.
bool CompressItemFile(const char* source, const char* destination, DWORD blockSize);
// Decompresses a bzip2 item file into destination; false, with nothing
// created, when the source is no bzip2 file, its stream is cut or damaged,
// or it decompresses past the "ItemSizeLimit" setting.
bool DecompressItemFile(const char* source, const char* destination, DWORD blockSize);
// The same for an item's field file, bounded by what it says of itself: false
// as soon as the stream does not begin as a field file (magic "AMS" and a
// zero byte), its header declares a length (offset 14, 4 bytes) below the
// header's or past the "ItemSizeLimit" setting, or it would grow past that
// length; no more than the declared length is ever decompressed. why, when
// given, gets the reason of a failure in words. An item from outside may
// besides declare no more than the "ItemRatioLimit" setting times the bytes
// of source (kItemRatioGrace bytes whatever source's size). local, when
// given, tells a failure of this machine's side (the source unreadable, the
// working copy not made or written) from one of the bytes.
bool DecompressItemFieldFile(const char* source, const char* destination, DWORD blockSize, std::string* why = nullptr,
                             bool fromOutside = false, bool* local = nullptr);
// The file begins with "BZh" and a digit from 1 to 9.
bool IsBzip2File(const char* path);
