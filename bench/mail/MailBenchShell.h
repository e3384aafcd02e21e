// The mail benches' shell helpers: quoting, whole files, commands and the
// test mail servers of scripts/mail-server.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// A text as one shell word.
inline std::string MailBenchQuoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string MailBenchFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when the command ran and exited 0.
inline bool MailBenchShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string MailBenchServerScript()
{
    return MailBenchQuoted(std::string(VELMORA_SOURCE_DIR) + "/scripts/mail-server");
}
