// Fuzz target of the dialogue file "cours.al". The first byte picks the form
// of the rest: 0 the file as it stands; 1 the file with its total length and
// trailer put right, so that the record area is reached; 2 a dialogue table
// built from the bytes and written whole, then one byte changed. The checksum
// setting is unset, as by default. What loads answers every query within its
// counts, and its lines and answers agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CSGBD_Root.h"
#include "DialogueFileWriter.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

// Aborts on a failed condition, so the fuzzer records the input as a crash instead of letting a
// broken answer pass.
void Check(bool ok)
{
    if (!ok) std::abort();
}

// Reads the fuzz input as a stream of bytes; once the input runs out every read gives 0, so a
// short input builds a small dialogue rather than failing.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    // Past the end it returns 0 and stops advancing, so later reads also give 0.
    uint8_t Next() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }
    std::string Text(size_t maxLength)
    {
        // The length runs from 0 to maxLength; for example, maxLength 31 and a first byte of 40
        // give 40 % 32 = 8 characters.
        const size_t n = Next() % (maxLength + 1);
        std::string s;
        // Each character reads one byte to choose a space and, only when it is not a space, a
        // second byte for the letter.
        for (size_t i = 0; i < n; ++i) s += static_cast<char>(Next() % 4 == 0 ? ' ' : 'a' + Next() % 26);
        return s;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// Builds a well-formed dialogue from the bytes, writes it whole with the writer, then changes at
// most one byte, so the loader's deeper checks are reached and not just its first refusals.
std::string Structured(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    dialoguefile::Dialogue d;
    const WORD versions[] = {1, 2, 5, 6, 12};
    d.version = versions[in.Next() % 5];
    d.wordTimings = in.Next() % 2 == 1;
    d.language = in.Next();
    d.firstDigit = in.Next() % 16;
    d.lessonDigits = in.Next() % 128;
    d.name = in.Text(31);
    d.title = in.Text(20);
    const int questions = in.Next() % 12;
    for (int q = 0; q < questions; ++q) {
        // The fields are text, part (0 to 3), a value from 0 to 15, flags and lines; the flags and
        // lines are filled below.
        dialoguefile::Question question{in.Text(20), static_cast<BYTE>(in.Next() % 4), static_cast<BYTE>(in.Next() % 16), {}, {}};
        for (auto& f : question.flags) f = in.Next() % 2 == 1;
        const int lines = in.Next() % 6;
        for (int l = 0; l < lines; ++l) {
            // Text up to 12 characters; the next question is 0 one time in three, otherwise 0 to
            // 15; the message bit is set one time in four.
            dialoguefile::Line line(in.Text(12), static_cast<BYTE>(in.Next() % 3 == 0 ? 0 : in.Next() % 16),
                                    in.Next() % 4 == 0);
            // One timing per word of the text: a 16-bit value built high byte first from two
            // reads, then a byte.
            for (size_t w = 0; w < dialoguefile::WordCount(line.text); ++w)
                line.timings.push_back({static_cast<WORD>(in.Next() << 8 | in.Next()), in.Next()});
            question.lines.push_back(line);
        }
        d.questions.push_back(question);
    }
    // Counts the lines with a message bit, so the message list written below is never shorter than
    // the links into it.
    int linked = 0;
    for (const auto& q : d.questions)
        for (const auto& l : q.lines) linked += l.message ? 1 : 0;
    // The bound reads a new byte at each test, so the loop stops at linked or linked + 1 messages,
    // and those reads are interleaved with the bytes each message text takes.
    for (int m = 0; m < linked + in.Next() % 2; ++m) d.messages.push_back(in.Text(10));
    std::string file = dialoguefile::Write(d);
    // A position equal to the file size leaves the file whole; so does an XOR with 0.
    const size_t at = (in.Next() << 8 | in.Next()) % (file.size() + 1);
    if (at < file.size()) file[at] = static_cast<char>(file[at] ^ in.Next());
    return file;
}

// Calls every query with indexes from 0 up to one past each count, so both ends of each range are
// crossed, and checks that counts, lines, answers and messages agree.
void Exercise(CSGBD_Root& r)
{
    const int Q = r.GetQuestionCount(), E = r.GetLineTotal(), M = r.GetMessageCount();
    int lines = 0;
    // Starts at 0 and stops at Q + 1, so two question numbers out of range are asked as well.
    for (int q = 0; q <= Q + 1; ++q) {
        const WORD wq = static_cast<WORD>(q);
        lines += r.GetLineCount(wq);
        r.GetQuestionText(wq);
        r.GetQuestionPart(wq);
        r.GetMaxPartCount(wq);
        const WORD answers = r.GetAnswerCount(wq);
        int parts = 0;
        for (WORD a = 0; a <= answers + 1; ++a) {
            const WORD count = r.GetPartCount(wq, a);
            // Only answers 1 to the answer count may have parts, and each of them has at least
            // one; answers 0 and count + 1 must report none.
            Check(a >= 1 && a <= answers ? count >= 1 : count == 0);
            parts += count;
            r.GetNextQuestion(wq, a);
            r.GetAnswerText(wq, a, true);
            r.AnswerHasMessage(wq, a);
            r.GetAnswerMessageText(wq, a);
            for (WORD p = 0; p <= count + 1; ++p) {
                const WORD line = r.GetAnswerPartLine(wq, a, p);
                r.GetAnswerPartText(wq, a, p);
                // Every part that names a line must locate back to the same question, answer and
                // part.
                if (line == 0) continue;
                WORD lq = 0, la = 0, lp = 0;
                Check(r.LocateLine(line, &lq, &la, &lp));
                Check(lq == wq && la == a && lp == p);
            }
        }
        // The parts of all answers of a question are lines of it, so their sum cannot exceed its
        // line count.
        Check(parts <= r.GetLineCount(wq));
        for (WORD b = 0; b <= r.GetLineCount(wq) + 1; ++b) {
            r.GetQuestionLineText(wq, b);
            r.GetQuestionLineNextQuestion(wq, b);
            r.QuestionLineHasMessage(wq, b);
            r.GetQuestionLineMessageText(wq, b);
        }
    }
    // Questions 0 and Q + 1 are in the sum too, so they must report no lines for it to equal the
    // total.
    Check(lines == E);
    for (int line = 0; line <= E + 1; ++line) {
        const WORD wl = static_cast<WORD>(line);
        WORD q = 0, a = 0, p = 0;
        Check(r.LocateLine(wl, &q, &a, &p) == (line >= 1 && line <= E));
        const WORD m = r.GetLineMessage(wl);
        Check(m <= M);
        r.GetLineText(wl);
        CStringArray words;
        CWordArray positions;
        const int n = r.SplitLineWords(wl, &words, &positions);
        for (int w = -1; w <= n; ++w) {
            r.GetWordStart(1000, wl, w);
            r.GetWordDuration(1000, wl, w);
        }
        for (int t = -100; t <= 1100; t += 100) {
            CString word;
            int start = 0, end = 0, index = 0;
            r.GetWordAtTime(wl, t, 1000, &word, &start, &end, &index);
            // A total of t / 3 gives negative, zero and too-small totals: t = -100 gives -33, t =
            // 0 gives 0, t = 300 gives 100.
            r.GetWordAtTime(wl, t, t / 3, &word, &start, &end, &index);
        }
    }
    for (int m = 0; m <= M + 1; ++m) {
        WORD q = 0, a = 0, p = 0;
        r.GetMessageText(static_cast<WORD>(m));
        r.LocateMessage(static_cast<WORD>(m), &q, &a, &p);
    }
    r.GetMaxAnswerCount();
    r.FindQuestionLeadingTo(3);
    r.GetLessonCode();
    Check(r.GetDistinctLines().size() <= static_cast<size_t>(E));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least the byte that picks the form is needed.
    if (size < 1) return 0;
    // The same file is overwritten for each input, and the path is built once.
    static const std::string path = FuzzFolder("dialoguefuzz") + "/cours.al";
    std::string file;
    switch (data[0] % 3) {
    case 0: file.assign(reinterpret_cast<const char*>(data + 1), size - 1); break;
    case 1:
        file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        // Only files of at least 260 bytes are mended: a 256-byte header and a 4-byte trailer.
        if (file.size() >= 260) {
            // The dword at offset 36 holds the total length, so it is set to the actual size.
            dialoguefile::Put32(file, 36, static_cast<DWORD>(file.size()));
            // The trailer position is 256, plus the high half of the dword at 20, plus the dword
            // at 32, added in 64 bits so that no sum wraps; for example 0x100 and 1000 give 1512.
            const uint64_t at = 256 + (dialoguefile::Get32(file, 20) >> 16) + uint64_t(dialoguefile::Get32(file, 32));
            // When the trailer would not fit at that position, it goes over the last four bytes
            // instead; either way the length is unchanged.
            file.replace(at + 4 <= file.size() ? static_cast<size_t>(at) : file.size() - 4, 4, "ALDB");
        }
        break;
    default: file = Structured(data + 1, size - 1); break;
    }
    FuzzPut(path, file.data(), file.size());
    CSGBD_Root dialogue;
    dialogue.SetPath(UnmapPath(path));
    const int loaded = dialogue.Load();
    // A refused load must leave every count at zero.
    if (!loaded) {
        Check(dialogue.GetQuestionCount() == 0 && dialogue.GetLineTotal() == 0 && dialogue.GetMessageCount() == 0);
        return 0;
    }
    Exercise(dialogue);
    // A second object reads only the header of the same file; whenever that succeeds its name must
    // match the full load.
    CSGBD_Root header;
    header.SetPath(UnmapPath(path));
    if (header.ReadHeader()) Check(header.GetName() == dialogue.GetName());
    return 0;
}
