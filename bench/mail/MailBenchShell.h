// The mail benches' shell helpers: quoting, whole files, commands and the
// test mail servers of scripts/mail-server.
#pragma once

#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MailAccounts.h"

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

// The one test CA of the process, made once: every server of the benches
// presents a certificate it signed, and both our clients (SetMailSecurity)
// and Python's trust it alone, so each side speaks TLS as with a real server.
// Its ca.pem; empty when it cannot be made.
inline const std::string& MailBenchCertificates()
{
    struct Certificates {
        std::string folder, ca;
        Certificates()
        {
            folder = (std::filesystem::temp_directory_path() / ("velmora-mail-certs-" + std::to_string(::getpid()))).string();
            if (!MailBenchShell(MailBenchServerScript() + " certs " + MailBenchQuoted(folder) + " > /dev/null")) return;
            ca = folder + "/ca.pem";
            SetMailSecurity("required", ca.c_str());
        }
        ~Certificates()
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    static const Certificates certificates;
    return certificates.ca;
}

// Starts a server of scripts/mail-server in folder over TLS with the bench CA:
// "smtp" or "pop3 USER PASSWORD". True when it runs.
inline bool MailBenchStartTls(const std::string& folder, const std::string& kind, const std::string& rest = "")
{
    const std::string& ca = MailBenchCertificates();
    if (ca.empty()) return false;
    const std::string certs = ca.substr(0, ca.size() - 7);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const char* file : {"ca.pem", "server.pem", "server.key"})
        std::filesystem::copy_file(certs + "/" + file, folder + "/" + file,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    return MailBenchShell(MailBenchServerScript() + " start " + MailBenchQuoted(folder) + " " + kind + " tls " + rest +
                          " > /dev/null");
}

// An environment variable set for the time of a scope, then as it was.
class MailBenchScopedVariable {
public:
    MailBenchScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~MailBenchScopedVariable()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    MailBenchScopedVariable(const MailBenchScopedVariable&) = delete;
    MailBenchScopedVariable& operator=(const MailBenchScopedVariable&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// The Python lines that make a context trusting the bench CA alone, as "ctx".
inline std::string MailBenchPythonContext()
{
    return "import ssl\nctx = ssl.create_default_context(cafile=" + MailBenchQuoted(MailBenchCertificates()) + ")\n";
}
