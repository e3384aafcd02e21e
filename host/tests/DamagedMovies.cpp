// Writes, from an uncompressed movie IN, the compressed movies of the page
// command's tests into FOLDER: compressed.swf (whole, plays), trailing.swf
// (whole, bytes after its data), cut.swf (its second half gone), bad.swf
// (data that does not inflate) and long.swf (its header 1000 bytes longer
// than its data); and two that declare more than a course movie can be,
// their data inflating to all they declare: big.swf (256 MiB from 261 KB)
// and huge.swf (4 GiB from 4 MB).
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string Length(unsigned long length)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
    return bytes;
}

// zlib data inflating to n MiB of zeros (no end): one block of 1 MiB,
// flushed whole so that it inflates alike wherever it stands, n times.
std::string ZeroMiB(unsigned n)
{
    const std::string zeros(1 << 20, '\0');
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
    auto block = [&] {
        std::string out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        char buffer[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, Z_FULL_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        return out;
    };
    std::string out = block();  // with the stream's header
    const std::string next = block();
    deflateEnd(&z);
    for (unsigned i = 1; i < n; ++i) out += next;
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.swf FOLDER\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (movie.size() < 13 || movie.compare(0, 3, "FWS") != 0) {
        std::fprintf(stderr, "%s: not an uncompressed movie\n", argv[1]);
        return 1;
    }
    const std::string body = movie.substr(8);
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                  static_cast<uLong>(body.size()), 9) != Z_OK) {
        std::fprintf(stderr, "%s: cannot compress\n", argv[1]);
        return 1;
    }
    packed.resize(size);
    const std::string head = "CWS" + movie.substr(3, 1);
    const std::string whole = head + Length(static_cast<unsigned long>(movie.size())) + packed;
    const std::string folder = argv[2];
    const bool ok = Write(folder + "/compressed.swf", whole) && Write(folder + "/trailing.swf", whole + std::string(64, 'x')) &&
                    Write(folder + "/cut.swf", whole.substr(0, whole.size() / 2)) &&
                    Write(folder + "/bad.swf", head + Length(static_cast<unsigned long>(movie.size())) + "\x78\x9c" + std::string(200, '\xff')) &&
                    Write(folder + "/long.swf", head + Length(static_cast<unsigned long>(movie.size() + 1000)) + packed) &&
                    Write(folder + "/big.swf", head + Length(256ul << 20) + ZeroMiB(256)) &&
                    Write(folder + "/huge.swf", head + Length(0xFFFFFFFFul) + ZeroMiB(4096));
    if (!ok) {
        std::fprintf(stderr, "cannot write the movies in %s\n", argv[2]);
        return 1;
    }
    return 0;
}
