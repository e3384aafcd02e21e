// Arbitrary path text through the path-text functions of the file utilities.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FileAndSystemUtilities.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two paths, split at the first '|'.
    const size_t bar = text.find('|');
    const std::string first = text.substr(0, bar);
    const std::string second = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    const char* a = first.c_str();
    const char* b = second.c_str();

    const CString normal = NormalizePath(a);
    Check(NormalizePath(normal) == normal, "NormalizePath is idempotent");
    const CString slashed = ConvertSlashes(a, true);
    Check(slashed.Find('/') < 0, "ConvertSlashes leaves no slash");
    Check(ConvertSlashes(a, false).Find('\\') < 0, "ConvertSlashes leaves no backslash");
    const CString withSlash = AddBackslash(a);
    Check(withSlash.IsEmpty() || withSlash[withSlash.GetLength() - 1] == '\\', "AddBackslash ends with one");
    (void)GetFileName(a);
    (void)GetFileTitle(a);
    (void)GetFileExt(a);
    (void)GetFileDir(a);
    (void)GetFileDrive(a);
    (void)ChangeFileExt(a, b);
    (void)HasFileExt(a, b);
    (void)GetParentDir(a);
    (void)GetRelativePath(a, b);
    (void)IsUNCPath(a);
    CString out("unchanged");
    if (!ResolveRelativePath(CString(a), CString(b), out)) {
        Check(out == "unchanged", "a failed resolve leaves out");
        return 0;
    }
    // out is base, cut behind one of its backslashes (all of it gone when a
    // base without a drive is climbed to its top), and pieces of rel: none of
    // those is "." or "..", and with no leading ".." out stays in base.
    const std::string o(out.c_str(), static_cast<size_t>(out.GetLength()));
    const std::string from = AddBackslash(a).str();
    size_t cut = 0;
    for (size_t i = 0; i < o.size() && i < from.size() && o[i] == from[i]; ++i)
        if (o[i] == '\\') cut = i + 1;
    for (size_t start = cut; start <= o.size();) {
        size_t end = o.find_first_of("\\/", start);
        if (end == std::string::npos) end = o.size();
        const std::string piece = o.substr(start, end - start);
        Check(piece != "." && piece != "..", "no dot piece behind base");
        start = end + 1;
    }
    const std::string rel(b);  // as the call saw it: up to a zero byte
    std::string firstPiece;
    for (size_t start = 0; start <= rel.size();) {
        size_t end = rel.find_first_of("\\/", start);
        if (end == std::string::npos) end = rel.size();
        firstPiece = rel.substr(start, end - start);
        if (!firstPiece.empty() && firstPiece != ".") break;
        start = end + 1;
    }
    if (firstPiece != "..") {
        CString folder;
        Check(ResolveRelativePath(CString(a), CString(), folder), "base itself resolves");
        Check(o.compare(0, static_cast<size_t>(folder.GetLength()), folder.str()) == 0, "no leading .. stays in base");
    }
    return 0;
}
