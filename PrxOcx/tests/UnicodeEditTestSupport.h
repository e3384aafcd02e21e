// Helpers of the edit window tests: boxes drawing into a recording device
// context (fixed metrics: a character of a font of height -16 is 8 pixels
// wide, its line 16 pixels high), the user's language for a test, and
// texts as UTF-16.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "CRecordingDC.h"
#include "CxUnicodeEdit.h"
#include "CxWString.h"

namespace unicodeedittest {

constexpr DWORD kEditStyle = 0x56000044;
constexpr DWORD kTextBoxStyle = 0x56000844;
constexpr DWORD kSingleLineStyle = 0x56000000;

inline std::unique_ptr<CxUnicodeEdit> MakeBox(DWORD style, int width, int height, bool recording = true)
{
    CxUnicodeEdit::DCFactory factory;
    if (recording) factory = [](int w, int h) { return std::make_unique<CRecordingDC>(w, h); };
    auto box = std::make_unique<CxUnicodeEdit>(factory);
    box->Create(style, RECT{0, 0, width, height}, nullptr, 1);
    return box;
}

inline CRecordingDC& Recorder(CxUnicodeEdit& box)
{
    return static_cast<CRecordingDC&>(*box.GetMemoryDC());
}

inline CxWString W(const std::u16string& s)
{
    CxWString r;
    r.SetN(s.data(), static_cast<int>(s.size()));
    return r;
}

inline std::u16string U(const CxWString& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

inline std::u16string Tagged(CxUnicodeEdit& box)
{
    CxWString out;
    box.GetTaggedText(out, 0, static_cast<LONG>(box.GetText().size()) - 1);
    return U(out);
}

inline std::string Narrow(const std::u16string& s)
{
    std::string r;
    for (char16_t c : s) {
        if (c >= 32 && c < 127) {
            r += char(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            r += buf;
        }
    }
    return r;
}

// Sets the user's language (LANG, LC_ALL and LC_MESSAGES cleared) for its life.
class UserLanguage {
public:
    explicit UserLanguage(const char* lang)
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            m_saved.push_back({name, v != nullptr, v ? v : ""});
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    ~UserLanguage()
    {
        for (const Saved& s : m_saved) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
    UserLanguage(const UserLanguage&) = delete;
    UserLanguage& operator=(const UserLanguage&) = delete;

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace unicodeedittest
