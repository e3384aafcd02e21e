// The Grammar.lex writer: builds the container's 23 sub-files from text
// sources (UTF-8, each line turned into code page 1252) and saves the
// container whole, or refuses the sources with the file and line at fault,
// the old container left as it was. The reader (--dump) turns a container
// back into the sources' syntax. The formats of the sources are described in
// tools/README.md.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Types.h"

class CLexBuilder {
public:
    // Builds from the sources in folder sourceDir (a Linux path) and saves
    // the container at out (a Linux path). False with Error() set.
    bool Build(const std::string& sourceDir, const std::string& out);
    // "FILE:LINE: reason" (FILE alone for a fault of a whole file).
    const std::string& Error() const { return m_error; }

    // The sub-files of the last Build, by name, as stored.
    const std::map<std::string, std::string>& SubFiles() const { return m_files; }

    // The container's 23 sub-files, lexicon entries, small-dictionary words,
    // messages and profiles as text (UTF-8). False with Error() set when the
    // file is not a container this reader understands.
    bool Dump(const std::string& file, std::string& text);

private:
    struct Source;
    struct Entry;
    bool Fail(const std::string& where, const std::string& reason);

    bool ReadSource(const std::string& name, bool required, Source& source);
    bool BuildLexicon(const Source& lexicon, const Source& forms);
    bool BuildMini(const Source& mini);
    bool BuildTenses(const Source& tenses);
    bool BuildProfiles(const Source& profiles);
    bool BuildMessages(const Source& messages);
    bool BuildRules(const Source& rules, const char* subFile);
    bool BuildErrata(const Source& errata);
    bool BuildWordList(const Source& words);
    bool BuildWrongForms(const Source& forms);
    bool BuildPlain(const Source& text, const char* subFile, size_t limit);

    std::string m_dir;
    std::string m_error;
    std::map<std::string, std::string> m_files;
};
