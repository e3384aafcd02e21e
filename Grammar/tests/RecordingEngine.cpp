// An English engine that records what the corrector passes and answers what
// the test's script says (GrammarTestSupport::Script), one line per call:
//   ginit <result> | gterm <result> | gmessage <result for kind 1> <result for kind 2>
//   gcs <result> <length> [; <class> <offset> <length> <explanation>]...
// An explanation is #null, #long (400 bytes) or text with \1 \r \t escapes
// and _ for a blank. Calls beyond the script: 0, and GCS takes the rest.
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "EnglishEngineCalls.h"
#include "GrammarTestSupport.h"

using namespace EnglishEngine;

namespace {

struct SMessage {
    int reserved[3] = {};
    int ruleClass = 0;
    int reserved2[4] = {};
    int offset = 0;
    int length = 0;
    std::string explanation;
    bool null = false;
};

std::mutex g_lock;
std::vector<std::unique_ptr<SMessage>> g_messages;
std::vector<std::string> g_used;  // script lines consumed, by call
std::string g_script;             // the script they were taken from

// The next script line of that call ("" when none is left).
std::string NextLine(const std::string& call)
{
    const std::string current = GrammarTestSupport::Script();
    if (current != g_script) {
        g_script = current;
        g_used.clear();
    }
    std::istringstream script(current);
    std::string line;
    size_t seen = 0, used = 0;
    for (const std::string& u : g_used)
        if (u == call) ++used;
    while (std::getline(script, line)) {
        if (line.compare(0, call.size() + 1, call + " ") != 0) continue;
        if (seen++ == used) {
            g_used.push_back(call);
            return line.substr(call.size() + 1);
        }
    }
    return std::string();
}

std::string Unescape(const std::string& s)
{
    if (s == "#long") return std::string(400, 'x');
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_') {
            out += ' ';
        } else if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == '1' ? '\x01' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Hex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

void* PointerAt(const unsigned char* bytes, size_t offset)
{
    void* p;
    std::memcpy(&p, bytes + offset, sizeof p);
    return p;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Ginit(int mode, void* initBuffer, void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto* init = static_cast<const unsigned char*>(initBuffer);
    const auto* user = static_cast<const unsigned char*>(userBuffer);
    const auto* block = static_cast<const unsigned char*>(PointerAt(init, kInitBlockList));
    std::ostringstream event;
    event << "Ginit mode " << mode << " user " << Hex(user, 80) << " init0 " << (PointerAt(init, 0) ? "set" : "null")
          << " init266 " << int(init[kInitByte266]) << " init400 " << int(init[kInitByte400]) << " block276 "
          << (PointerAt(init, kInitBlockListEnd) ? "set" : "null") << " file "
          << static_cast<const char*>(PointerAt(block, 0)) << " folder " << reinterpret_cast<const char*>(block + kBlockFolder);
    GrammarTestSupport::Record(event.str());
    const std::string line = NextLine("ginit");
    return line.empty() ? 0 : std::stoi(line);
}

extern "C" __attribute__((visibility("default"))) int GCS(char* text, int size, int flag, int position, int* analysed,
                                                          void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::ostringstream event;
    event << "GCS size " << size << " flag " << flag << " position " << position << " text " << text;
    GrammarTestSupport::Record(event.str());
    g_messages.clear();
    std::istringstream line(NextLine("gcs"));
    int result = 0, length = size - position;
    if (!(line >> result >> length)) {
        result = 0;
        length = size - position;
    }
    std::string separator;
    while (line >> separator && separator == ";") {
        auto m = std::make_unique<SMessage>();
        std::string explanation;
        line >> m->ruleClass >> m->offset >> m->length >> explanation;
        m->null = explanation == "#null";
        m->explanation = Unescape(explanation);
        g_messages.push_back(std::move(m));
    }
    auto* list = static_cast<unsigned char*>(userBuffer) + kUserMessageList;
    // A script may give more than the list holds: the slots are filled
    // without an end, as a faulty engine would.
    for (size_t i = 0; i <= kMaxMessages; ++i) {
        const void* p = i < g_messages.size() ? g_messages[i].get() : nullptr;
        std::memcpy(list + i * sizeof(void*), &p, sizeof p);
    }
    *analysed = length;
    return result;
}

#ifndef RECORDING_WITHOUT_GMESSAGE
extern "C" __attribute__((visibility("default"))) int Gmessage(int kind, void* message, void* request, void*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto* bytes = static_cast<unsigned char*>(request);
    std::ostringstream event;
    event << "Gmessage " << kind << " request " << Hex(bytes, 4) << Hex(bytes + 4, 20 - (kind == 2 ? 20 : 0));
    GrammarTestSupport::Record(event.str());
    // One script line answers a kind 1 and the kind 2 after it.
    static int r1 = 0, r2 = 0;
    if (kind == 1) {
        std::istringstream line(NextLine("gmessage"));
        r1 = r2 = 0;
        line >> r1 >> r2;
    }
    if (kind == 2) {
        char* text = static_cast<char*>(PointerAt(bytes, kRequestExplanation));
        delete[] text;
        std::memset(bytes + kRequestExplanation, 0, sizeof(void*));
        return r2;
    }
    const auto* m = static_cast<const SMessage*>(message);
    char* text = nullptr;
    if (!m->null) {
        text = new char[m->explanation.size() + 1];
        std::memcpy(text, m->explanation.c_str(), m->explanation.size() + 1);
    }
    std::memcpy(bytes + kRequestExplanation, &text, sizeof text);
    return r1;
}
#endif

extern "C" __attribute__((visibility("default"))) int Gterm(int a, int b, int* results, void*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    GrammarTestSupport::Record("Gterm " + std::to_string(a) + " " + std::to_string(b) + (results ? " results" : " null"));
    g_messages.clear();
    g_used.clear();
    const std::string line = NextLine("gterm");
    return line.empty() ? 0 : std::stoi(line);
}
