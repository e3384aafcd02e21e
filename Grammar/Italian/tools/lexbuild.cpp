// lexbuild SOURCEDIR OUT: writes the Grammar.lex container OUT from the text
// sources in SOURCEDIR; a bad source is refused with its file and line (exit
// 1) and OUT is left as it was. lexbuild --dump FILE: the container as text.
#include <cstdio>
#include <cstring>
#include <string>

#include "CLexBuilder.h"

int main(int argc, char** argv)
{
    CLexBuilder builder;
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        std::string text;
        if (!builder.Dump(argv[2], text)) {
            std::fprintf(stderr, "lexbuild: %s\n", builder.Error().c_str());
            return 1;
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: lexbuild SOURCEDIR OUT | lexbuild --dump FILE\n");
        return 2;
    }
    if (!builder.Build(argv[1], argv[2])) {
        std::fprintf(stderr, "lexbuild: %s\n", builder.Error().c_str());
        return 1;
    }
    return 0;
}
