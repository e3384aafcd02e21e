// Writes the small movies of the course page's tests and sample: an
// uncompressed SWF 8 whose first frame registers the script callbacks
// "SetVariable", "GetVariable" and "Emit" (sends the FSCommand it is given),
// then sends its own start-up commands and stops. A rule "--when VARIABLE
// VALUE NAME ARGS" sends a command once, as soon as a variable the page sets
// has that value (looked at five times a second); "{NAME}" in its ARGS stands
// for the value of the variable NAME then, "{NAME[INDEX]}" for that of the
// variable NAME followed by the value of INDEX ("{}" for nothing). "--set NAME VALUE" sets a
// variable of the movie first.
// Usage: prxocx_moviewriter OUT.swf [--no-callbacks] [--command NAME ARGS]...
//        [--set NAME VALUE]... [--when VARIABLE VALUE NAME ARGS]...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void U16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

void Str(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// An action with its data (codes from 0x80 carry a length).
void Action(Bytes& b, uint8_t code, const Bytes& data = {})
{
    b.push_back(code);
    if (code >= 0x80) {
        U16(b, static_cast<unsigned>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
}

enum : uint8_t {
    kStop = 0x07, kNot = 0x12, kPop = 0x17, kGetVariable = 0x1C, kSetVariable = 0x1D, kStringAdd = 0x21,
    kCallFunction = 0x3D, kReturn = 0x3E, kNewObject = 0x40, kEquals2 = 0x49, kGetMember = 0x4E, kCallMethod = 0x52,
    kGetUrl = 0x83, kPush = 0x96, kGetUrl2 = 0x9A, kDefineFunction = 0x9B, kIf = 0x9D
};

void PushString(Bytes& b, const std::string& s)
{
    Bytes d{0};
    Str(d, s);
    Action(b, kPush, d);
}

void PushNull(Bytes& b) { Action(b, kPush, Bytes{2}); }

void PushInt(Bytes& b, uint32_t v)
{
    Bytes d{7};
    U32(d, v);
    Action(b, kPush, d);
}

void PushTrue(Bytes& b) { Action(b, kPush, Bytes{5, 1}); }

// An anonymous function of these parameters, left on the stack.
void DefineFunction(Bytes& b, const std::vector<std::string>& params, const Bytes& body)
{
    Bytes d;
    Str(d, "");
    U16(d, static_cast<unsigned>(params.size()));
    for (const auto& p : params) Str(d, p);
    U16(d, static_cast<unsigned>(body.size()));
    Action(b, kDefineFunction, d);
    b.insert(b.end(), body.begin(), body.end());
}

// flash.external.ExternalInterface.addCallback(name, null, <function>).
void AddCallback(Bytes& b, const std::string& name, const std::vector<std::string>& params, const Bytes& body)
{
    DefineFunction(b, params, body);
    PushNull(b);
    PushString(b, name);
    PushInt(b, 3);
    PushString(b, "flash");
    Action(b, kGetVariable);
    PushString(b, "external");
    Action(b, kGetMember);
    PushString(b, "ExternalInterface");
    Action(b, kGetMember);
    PushString(b, "addCallback");
    Action(b, kCallMethod);
    Action(b, kPop);
}

struct Rule {
    std::string variable, value, command, args;
};

// Leaves on the stack the text of args, its "{NAME}" pieces read from the variables.
void PushTemplate(Bytes& b, const std::string& args)
{
    PushString(b, "");
    size_t at = 0;
    while (at < args.size()) {
        const size_t open = args.find('{', at);
        const size_t close = open == std::string::npos ? std::string::npos : args.find('}', open);
        if (close == std::string::npos) {
            PushString(b, args.substr(at));
            Action(b, kStringAdd);
            break;
        }
        if (open > at) {
            PushString(b, args.substr(at, open - at));
            Action(b, kStringAdd);
        }
        // "{A[B]}": the variable named A followed by the value of B; "{}": nothing.
        const std::string name = args.substr(open + 1, close - open - 1);
        if (name.empty()) {
            at = close + 1;
            continue;
        }
        const size_t index = name.find('[');
        if (index != std::string::npos && name.back() == ']') {
            PushString(b, name.substr(0, index));
            PushString(b, name.substr(index + 1, name.size() - index - 2));
            Action(b, kGetVariable);
            Action(b, kStringAdd);
        } else {
            PushString(b, name);
        }
        Action(b, kGetVariable);
        Action(b, kStringAdd);
        at = close + 1;
    }
}

// if (!done && variable == value) { done = true; fscommand(command, args) }
Bytes RuleActions(const Rule& rule, size_t number)
{
    const std::string done = "_root._when" + std::to_string(number);
    Bytes send;
    PushString(send, done);
    PushTrue(send);
    Action(send, kSetVariable);
    PushString(send, "FSCommand:" + rule.command);
    PushTemplate(send, rule.args);
    Action(send, kGetUrl2, Bytes{0});
    auto jump = [](size_t over) {
        Bytes d;
        U16(d, static_cast<unsigned>(over));
        return d;
    };
    Bytes b;
    PushString(b, done);
    Action(b, kGetVariable);
    Action(b, kIf, jump(0));  // patched below: over the rest
    const size_t firstJump = b.size() - 2;
    PushString(b, rule.variable);
    Action(b, kGetVariable);
    PushString(b, rule.value);
    Action(b, kEquals2);
    Action(b, kNot);
    Action(b, kIf, jump(send.size()));
    b.insert(b.end(), send.begin(), send.end());
    const size_t rest = b.size() - (firstJump + 2);
    b[firstJump] = uint8_t(rest & 0xFF);
    b[firstJump + 1] = uint8_t((rest >> 8) & 0xFF);
    return b;
}

Bytes FrameActions(bool callbacks, const std::vector<std::pair<std::string, std::string>>& commands,
                   const std::vector<std::pair<std::string, std::string>>& variables, const std::vector<Rule>& rules)
{
    Bytes b;
    for (const auto& [name, value] : variables) {
        PushString(b, name);
        PushString(b, value);
        Action(b, kSetVariable);
    }
    if (!rules.empty()) {
        // The object the page's speech answers go in (_root._reco.*).
        PushString(b, "_root._reco");
        PushInt(b, 0);
        PushString(b, "Object");
        Action(b, kNewObject);
        Action(b, kSetVariable);
    }
    if (callbacks) {
        Bytes set;  // set(n, v); return true
        PushString(set, "n");
        Action(set, kGetVariable);
        PushString(set, "v");
        Action(set, kGetVariable);
        Action(set, kSetVariable);
        PushTrue(set);
        Action(set, kReturn);
        AddCallback(b, "SetVariable", {"n", "v"}, set);

        Bytes get;  // return eval(n)
        PushString(get, "n");
        Action(get, kGetVariable);
        Action(get, kGetVariable);
        Action(get, kReturn);
        AddCallback(b, "GetVariable", {"n"}, get);

        Bytes emit;  // fscommand(c, a); return true
        PushString(emit, "FSCommand:");
        PushString(emit, "c");
        Action(emit, kGetVariable);
        Action(emit, kStringAdd);
        PushString(emit, "a");
        Action(emit, kGetVariable);
        Action(emit, kGetUrl2, Bytes{0});
        PushTrue(emit);
        Action(emit, kReturn);
        AddCallback(b, "Emit", {"c", "a"}, emit);
    }
    for (const auto& [command, args] : commands) {
        Bytes d;
        Str(d, "FSCommand:" + command);
        Str(d, args);
        Action(b, kGetUrl, d);
    }
    if (!rules.empty()) {
        // setInterval(function () { the rules }, 200)
        Bytes body;
        for (size_t i = 0; i < rules.size(); ++i) {
            const Bytes rule = RuleActions(rules[i], i);
            body.insert(body.end(), rule.begin(), rule.end());
        }
        PushInt(b, 200);
        DefineFunction(b, {}, body);
        PushInt(b, 2);
        PushString(b, "setInterval");
        Action(b, kCallFunction);
        Action(b, kPop);
    }
    Action(b, kStop);
    b.push_back(0);  // end of actions
    return b;
}

void Tag(Bytes& out, unsigned code, const Bytes& body)
{
    if (body.size() < 0x3F) {
        U16(out, (code << 6) | static_cast<unsigned>(body.size()));
    } else {
        U16(out, (code << 6) | 0x3F);
        U32(out, static_cast<uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}

// The frame rectangle 0..width, 0..height in twips, 15 bits a field.
Bytes FrameRect(uint32_t width, uint32_t height)
{
    const unsigned nbits = 15;
    std::vector<bool> bits;
    auto put = [&](uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) bits.push_back((v >> i) & 1);
    };
    put(nbits, 5);
    put(0, nbits);
    put(width, nbits);
    put(0, nbits);
    put(height, nbits);
    Bytes b((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) b[i / 8] |= uint8_t(0x80 >> (i % 8));
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.swf [--no-callbacks] [--command NAME ARGS]... [--set NAME VALUE]... [--when VARIABLE VALUE NAME ARGS]...\n",
                     argv[0]);
        return 2;
    }
    bool callbacks = true;
    std::vector<std::pair<std::string, std::string>> commands;
    std::vector<Rule> rules;
    std::vector<std::pair<std::string, std::string>> variables;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-callbacks") == 0) {
            callbacks = false;
        } else if (std::strcmp(argv[i], "--command") == 0 && i + 2 < argc) {
            commands.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--set") == 0 && i + 2 < argc) {
            variables.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--when") == 0 && i + 4 < argc) {
            rules.push_back({argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]});
            i += 4;
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            return 2;
        }
    }

    Bytes tags;
    Tag(tags, 69, Bytes{0, 0, 0, 0});           // FileAttributes: AVM1, local files
    Tag(tags, 9, Bytes{0xE8, 0xF0, 0xF8});      // SetBackgroundColor
    Tag(tags, 12, FrameActions(callbacks, commands, variables, rules));  // DoAction
    Tag(tags, 1, {});                            // ShowFrame
    Tag(tags, 0, {});                            // End

    Bytes head{'F', 'W', 'S', 8};
    Bytes rest = FrameRect(550 * 20, 400 * 20);
    U16(rest, 12 << 8);  // 12 frames a second
    U16(rest, 1);        // one frame
    U32(head, static_cast<uint32_t>(8 + rest.size() + tags.size()));
    head.insert(head.end(), rest.begin(), rest.end());
    head.insert(head.end(), tags.begin(), tags.end());

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
