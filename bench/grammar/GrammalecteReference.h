// Grammalecte as a user of it runs it: getParagraphErrors in a warm Python
// (Debian's, where python3-grammalecte lives), timed there, so that the pipe
// to our bench process is not counted on its side.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"

// A warm Python with Grammalecte: each line a text (JSON), each answer the
// seconds getParagraphErrors took and the errors it found.
class CPythonReference {
public:
    CPythonReference()
    {
        ChildProcessOptions options;
        options.unsetVariables = {"PYTHONHOME", "PYTHONPATH"};
        options.arguments = {"-c",
                             "import grammalecte, json, sys, time\n"
                             "c = grammalecte.GrammarChecker('fr')\n"
                             "c.getParagraphErrors('Les enfant mange.', bSpellSugg=True)\n"
                             "print('ready', flush=True)\n"
                             "for line in sys.stdin:\n"
                             "    t = json.loads(line)\n"
                             "    s = time.perf_counter()\n"
                             "    g, e = c.getParagraphErrors(t, bSpellSugg=True)\n"
                             "    d = time.perf_counter() - s\n"
                             "    print(d, len(g) + len(e), flush=True)\n"};
        std::string line;
        if (!m_child.Start("/usr/bin/python3", options) || m_child.ReadLine(line, 120000, 1 << 16) != ChildRead::Ok ||
            line != "ready")
            BenchMismatch("Grammalecte does not start in Python");
    }
    double Check(const std::vector<std::string>& texts, int& errors)
    {
        errors = 0;
        double seconds = 0;
        for (const std::string& t : texts) {
            std::string json = "\"";
            for (unsigned char c : t) {
                char escape[8];
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') json += static_cast<char>(c);
                else {
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    json += escape;
                }
            }
            json += "\"\n";
            std::string line;
            if (!m_child.Write(json, 60000) || m_child.ReadLine(line, 60000, 1 << 16) != ChildRead::Ok) {
                BenchMismatch("the Python reference stopped");
                return 0;
            }
            seconds += std::atof(line.c_str());
            errors += std::atoi(line.c_str() + line.find(' ') + 1);
        }
        return seconds / static_cast<double>(texts.size());
    }

private:
    CChildProcess m_child;
};
