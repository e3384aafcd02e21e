// A locale built for one test by localedef in its own folder (LOCPATH points
// there) and made the process's LC_TIME; C again afterwards. Ready() is false,
// with the reason in Why(), when it cannot be made: the test then fails.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "TestFolder.h"

class TestTimeLocale {
public:
    // input: a locale source of /usr/share/i18n/locales (the locales package), e.g. "fr_FR".
    explicit TestTimeLocale(const std::string& input, const std::string& charmap = "UTF-8")
    {
        const std::string name = input + "." + charmap;
        const std::string command = "localedef -i " + input + " -f " + charmap + " --no-archive '" +
                                    m_folder.Linux(name) + "' >'" + m_folder.Linux("localedef.log") + "' 2>&1";
        if (std::system(command.c_str()) != 0) {
            m_why = "localedef failed: " + m_folder.Get("localedef.log");
            return;
        }
        if (const char* old = std::getenv("LOCPATH")) m_oldLocPath = old, m_hadLocPath = true;
        setenv("LOCPATH", m_folder.Linux().c_str(), 1);
        if (!std::setlocale(LC_TIME, name.c_str())) m_why = "setlocale(LC_TIME, " + name + ") failed";
    }
    ~TestTimeLocale()
    {
        std::setlocale(LC_TIME, "C");
        if (m_hadLocPath) setenv("LOCPATH", m_oldLocPath.c_str(), 1);
        else unsetenv("LOCPATH");
    }
    TestTimeLocale(const TestTimeLocale&) = delete;
    TestTimeLocale& operator=(const TestTimeLocale&) = delete;

    bool Ready() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }

private:
    TestFolder m_folder;
    std::string m_why;
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
};
