/*
 * Builds uncompressed Flash movies as byte vectors whose frames run AVM1 action bytecode. Small
 * helpers append little-endian integers, null-terminated strings, actions and tags, and compose
 * stack programs in which a call's arguments are pushed last first. LoaderMovie registers the
 * page's get and set callbacks and then loads a movie into level 0. LoaderPath rewrites a variable
 * path into the absolute dot path those callbacks take. CourseMovie scripts a one- or two-frame
 * movie from a Course.
 */
#include "MovieWriter.h"

namespace MovieWriter {

namespace {

// Low byte first, and only the low 16 bits: 0x1234 appends 0x34 and then 0x12.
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
    // Codes below 0x80 are one byte and ignore data; the others get a 16-bit length and then the
    // data.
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
    // Push data opens with a type byte: 0 for a string, 2 for null, 7 for a 32-bit integer, and 5
    // for a boolean.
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

// flash.external.ExternalInterface.<method>(args...), its result dropped;
// the arguments are on the stack already, the last one first.
void ExternalInterface(Bytes& b, const std::string& method, uint32_t argc)
{
    // CallMethod reads from the top down the method name, the object, the argument count and then
    // the arguments, so the count goes on just above the caller's arguments.
    PushInt(b, argc);
    PushString(b, "flash");
    Action(b, kGetVariable);
    PushString(b, "external");
    Action(b, kGetMember);
    PushString(b, "ExternalInterface");
    Action(b, kGetMember);
    PushString(b, method);
    Action(b, kCallMethod);
    Action(b, kPop);
}

// ExternalInterface.addCallback(name, null, <function>).
void AddCallback(Bytes& b, const std::string& name, const std::vector<std::string>& params, const Bytes& body)
{
    // Pushed in reverse, so the name ends up as the first argument and the function as the third.
    DefineFunction(b, params, body);
    PushNull(b);
    PushString(b, name);
    ExternalInterface(b, "addCallback", 3);
}

// Leaves on the stack the text of args, its "{NAME}" pieces read from the variables.
void PushTemplate(Bytes& b, const std::string& args)
{
    // Starting from "" lets each piece be joined onto the running text with StringAdd. For
    // example, "x={A}y" pushes "" and "x=", adds them, reads A and adds it, then adds "y".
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
        // "{A[B]}": the variable named A followed by the value of B, "{A[B][C]}"
        // by the values of B and C; "{}": nothing.
        const std::string name = args.substr(open + 1, close - open - 1);
        if (name.empty()) {
            at = close + 1;
            continue;
        }
        const size_t index = name.find('[');
        // The variable's name is itself built on the stack. For "{a[i]}" with i = 3 it pushes "a"
        // and adds i's value to get "a3", and the GetVariable below then reads a3.
        if (index != std::string::npos && name.back() == ']') {
            PushString(b, name.substr(0, index));
            for (size_t from = index; from < name.size();) {
                const size_t end = name.find(']', from);
                PushString(b, name.substr(from + 1, end - from - 1));
                Action(b, kGetVariable);
                Action(b, kStringAdd);
                from = end + 1;
                if (from < name.size() && name[from] != '[') break;
            }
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
    // Each rule gets its own done flag, _root._when0, _root._when1 and so on, so it fires only
    // once.
    const std::string done = "_root._when" + std::to_string(number);
    Bytes send;
    PushString(send, done);
    PushTrue(send);
    Action(send, kSetVariable);
    // GetURL2 with flags 0 and a "FSCommand:" URL sends an fscommand. The URL carries the command,
    // and the template text, taken as the target, carries the arguments.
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
    // If jumps when its value is true, so a set done flag skips all that follows. Its offset is
    // not known until the test and the send are in place.
    Action(b, kIf, jump(0));  // patched below: over the rest
    const size_t firstJump = b.size() - 2;
    PushString(b, rule.variable);
    Action(b, kGetVariable);
    PushString(b, rule.value);
    Action(b, kEquals2);
    // Not reverses the comparison, so the If jumps over send whenever the variable differs from
    // the value.
    Action(b, kNot);
    Action(b, kIf, jump(send.size()));
    b.insert(b.end(), send.begin(), send.end());
    // If offsets count from the end of the If action, where its two offset bytes end; they are
    // patched here low byte first.
    const size_t rest = b.size() - (firstJump + 2);
    b[firstJump] = uint8_t(rest & 0xFF);
    b[firstJump + 1] = uint8_t((rest >> 8) & 0xFF);
    return b;
}

// getURL2 of the URL and target on the stack.
void GetUrl2(Bytes& b, uint8_t flags) { Action(b, kGetUrl2, Bytes{flags}); }

void Tag(Bytes& out, unsigned code, const Bytes& body)
{
    // The code goes in the top 10 bits and the length in the low 6. A length of 63 or more writes
    // 0x3F there and a 32-bit length after it. For example, ShowFrame with no body gives bytes 40
    // 00.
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
    // A 5-bit field size comes first, then four signed 15-bit fields. Up to 16383 fits, which
    // covers 11000 and 8000 twips; the 65 bits fill 9 bytes.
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

// A movie of 550 x 400 pixels, a frame for each list of actions.
Bytes Movie(const std::vector<Bytes>& frames, bool background, unsigned frameRate = 12)
{
    Bytes tags;
    Tag(tags, 69, Bytes{0, 0, 0, 0});  // FileAttributes: AVM1, local files
    if (background) Tag(tags, 9, Bytes{0xE8, 0xF0, 0xF8});  // SetBackgroundColor
    for (const Bytes& actions : frames) {
        Tag(tags, 12, actions);  // DoAction
        Tag(tags, 1, {});        // ShowFrame
    }
    Tag(tags, 0, {});  // End

    // Signature and version 8, then the 32-bit file length, which counts these 8 header bytes
    // along with the rectangle, rate, count and tags.
    Bytes head{'F', 'W', 'S', 8};
    Bytes rest = FrameRect(550 * 20, 400 * 20);
    // The rate is 8.8 fixed point with no fraction: 12 gives 0x0C00. Only the low 8 bits of
    // frameRate are kept.
    U16(rest, (frameRate & 0xFF) << 8);
    U16(rest, static_cast<unsigned>(frames.size()));
    U32(head, static_cast<uint32_t>(8 + rest.size() + tags.size()));
    head.insert(head.end(), rest.begin(), rest.end());
    head.insert(head.end(), tags.begin(), tags.end());
    return head;
}

}  // namespace

// One frame registers the set and get callbacks under kSetVariableCallback and
// kGetVariableCallback, then loads the movie named by the kMovieParameter variable and stops.
Bytes LoaderMovie()
{
    Bytes b;
    // set(n, v) of an absolute path (LoaderPath).
    Bytes set;
    PushString(set, "n");
    Action(set, kGetVariable);
    PushString(set, "v");
    Action(set, kGetVariable);
    // SetVariable pops the value and then the name, so this sets the variable named by n's value
    // to v's value.
    Action(set, kSetVariable);
    PushTrue(set);
    Action(set, kReturn);
    AddCallback(b, kSetVariableCallback, {"n", "v"}, set);

    // return eval(n), of an absolute path too.
    Bytes get;
    PushString(get, "n");
    Action(get, kGetVariable);
    // Two reads: the first gives n's text, and the second reads the variable that text names, as
    // eval does.
    Action(get, kGetVariable);
    Action(get, kReturn);
    AddCallback(b, kGetVariableCallback, {"n"}, get);

    // loadMovieNum(velmoraMovie, 0)
    PushString(b, kMovieParameter);
    Action(b, kGetVariable);
    PushString(b, "_level0");
    // Flags 0 with the target "_level0" load a movie into level 0 rather than opening a page.
    GetUrl2(b, 0);
    Action(b, kStop);
    b.push_back(0);  // end of actions
    return Movie({b}, false);
}

// For example, "/a/b:var" gives "_level0.a.b.var", "../a:var" gives "_level0.a.var", "a.b.c" gives
// "_level0.a.b.c", "_root.x" gives "_level0.x", "_level3.x" stays as it is, and a bare "x" gives
// "_level0.x".
std::string LoaderPath(const std::string& name)
{
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return text;
    };
    // The target's clips from _level0 (or the level it names), then the variable.
    std::vector<std::string> clips;
    std::string variable = name;
    const size_t colon = name.rfind(':');
    const bool slashes = colon != std::string::npos || name.find('/') != std::string::npos;
    if (slashes) {
        // "/a/b:var", "a/b:var", "/:var", "../a:var"
        const std::string target = colon == std::string::npos ? std::string() : name.substr(0, colon);
        variable = colon == std::string::npos ? name : name.substr(colon + 1);
        size_t start = 0;
        // "<=" lets an empty last piece be read: "/a" splits into "" and "a". Empty pieces and "."
        // are dropped.
        while (start <= target.size()) {
            size_t end = target.find('/', start);
            if (end == std::string::npos) end = target.size();
            const std::string clip = target.substr(start, end - start);
            if (clip == "..") {
                if (!clips.empty()) clips.pop_back();
            } else if (!clip.empty() && clip != ".") {
                clips.push_back(clip);
            }
            start = end + 1;
        }
    } else {
        size_t start = 0;
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', start)) {
            clips.push_back(name.substr(start, dot - start));
            start = dot + 1;
        }
        variable = name.substr(start);
    }
    // A path from a level or from _global stays where it starts; "_root" is _level0.
    std::string out = "_level0";
    size_t first = 0;
    if (!clips.empty()) {
        const std::string head = lower(clips[0]);
        if (head == "_root") {
            first = 1;
        } else if (head == "_global" || (head.rfind("_level", 0) == 0 && head.size() > 6 &&
                                         head.find_first_not_of("0123456789", 6) == std::string::npos)) {
            out = clips[0];
            first = 1;
        }
    } else if (lower(variable) == "_root") {
        return out;
    }
    for (size_t i = first; i < clips.size(); ++i) out += "." + clips[i];
    return out + "." + variable;
}

// Frame 1 runs these in order: variables, the _reco object, callbacks, objects, scripts, variable
// and movie loads, page opens, commands and the rule timer. Frame 2 holds only secondFrame's
// commands.
Bytes CourseMovie(const Course& course)
{
    Bytes b;
    for (const auto& [name, value] : course.variables) {
        PushString(b, name);
        PushString(b, value);
        Action(b, kSetVariable);
    }
    if (!course.rules.empty()) {
        // The object the page's speech answers go in (_root._reco.*).
        PushString(b, "_root._reco");
        PushInt(b, 0);
        PushString(b, "Object");
        Action(b, kNewObject);
        Action(b, kSetVariable);
    }
    // The get and set callbacks are built exactly as LoaderMovie's are but under fixed names, plus
    // Emit, which raises an fscommand of c with arguments a.
    if (course.callbacks) {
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
        GetUrl2(emit, 0);
        PushTrue(emit);
        Action(emit, kReturn);
        AddCallback(b, "Emit", {"c", "a"}, emit);
    }
    for (const auto& path : course.objects) {  // path = new Object()
        PushString(b, path);
        PushInt(b, 0);
        PushString(b, "Object");
        Action(b, kNewObject);
        Action(b, kSetVariable);
    }
    for (const auto& script : course.scripts) {
        PushString(b, script);
        ExternalInterface(b, "call", 1);
    }
    for (const auto& url : course.loadVariables) {
        PushString(b, url);
        PushString(b, "_level0");
        GetUrl2(b, 0x80);
    }
    for (const auto& url : course.loadMovies) {
        PushString(b, url);
        PushString(b, "_level5");
        GetUrl2(b, 0);
    }
    for (const auto& url : course.getUrls) {
        PushString(b, url);
        PushString(b, "_blank");
        GetUrl2(b, 0);
    }
    auto send = [](Bytes& to, const std::vector<std::pair<std::string, std::string>>& commands) {
        for (const auto& [command, args] : commands) {
            Bytes d;
            Str(d, "FSCommand:" + command);
            Str(d, args);
            Action(to, kGetUrl, d);
        }
    };
    send(b, course.commands);
    if (!course.rules.empty()) {
        // setInterval(function () { the rules }, 200)
        Bytes body;
        for (size_t i = 0; i < course.rules.size(); ++i) {
            const Bytes rule = RuleActions(course.rules[i], i);
            body.insert(body.end(), rule.begin(), rule.end());
        }
        // setInterval(fn, 200): 200 and the function are pushed last first, then the count 2 and
        // the name; the interval id it returns is popped.
        PushInt(b, 200);
        DefineFunction(b, {}, body);
        PushInt(b, 2);
        PushString(b, "setInterval");
        Action(b, kCallFunction);
        Action(b, kPop);
    }
    std::vector<Bytes> frames{b};
    if (!course.secondFrame.empty()) {
        Bytes second;
        send(second, course.secondFrame);
        frames.push_back(second);
    }
    // The last frame stops.
    Action(frames.back(), kStop);
    for (Bytes& frame : frames) frame.push_back(0);  // end of actions
    return Movie(frames, true, course.frameRate);
}

}  // namespace MovieWriter
