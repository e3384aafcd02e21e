/*
 * Packs where a piece of course text sits into a 32-bit code, kept together with a glossary index
 * and a text. The top three bits give the kind (GetKind), and exercises add a type in bits 25 to
 * 28. The Make helpers assemble codes from an item shifted by 17, the mode flags 0x4000 and
 * 0x8000, a number times 256 and a word in the low byte. IsValid checks a code according to its
 * top byte, Format and GetLabel turn it back into text, and the archive operators store the three
 * fields.
 */
#include "CContexte.h"

#include <new>

namespace {

constexpr DWORD kModeMask = 0x1C000;  // bits 14 to 16

// "n°" in code page 1252.
#define NUM "n\xB0"

}  // namespace

// Index -1 means no glossary word: a code of 0 is then invalid, and Format prints the code instead
// of the index.
CContexte::CContexte() : m_Code(0), m_GlossaryIndex(-1) {}

CContexte::CContexte(DWORD code) : CContexte()
{
    m_Code = code;
}

CContexte::CContexte(BYTE question) : CContexte()
{
    // Only the low six bits of question are kept, at bit 8, so the code stays below 0x4000; e.g.
    // question 70 gives 6 and code 0x600.
    m_Code = DWORD(question & 63) << 8;
}

CContexte::CContexte(const CContexte& other)
    : CObject(), m_Code(other.m_Code), m_GlossaryIndex(other.m_GlossaryIndex), m_Text(other.m_Text)
{
}

CContexte& CContexte::operator=(const CContexte& other)
{
    m_Code = other.m_Code;
    m_GlossaryIndex = other.m_GlossaryIndex;
    m_Text = other.m_Text;
    return *this;
}

CContexte::~CContexte() = default;

// Returns null instead of throwing when allocation fails; the caller owns the copy.
CContexte* CContexte::Clone() const
{
    return new (std::nothrow) CContexte(*this);
}

void CContexte::Reset()
{
    m_Code = 0;
    m_GlossaryIndex = -1;
    m_Text.Empty();
}

bool CContexte::operator==(const CContexte& other) const
{
    return m_Code == other.m_Code && m_GlossaryIndex == other.m_GlossaryIndex && m_Text == other.m_Text;
}

void CContexte::InitExercise(BYTE type, BYTE item)
{
    Reset();
    // 0xA0000000 sets the top three bits to 5, the exercise kind; e.g. type 10 with item 3 gives
    // 0xB4060000, whose top byte 180 IsValid treats as an exercise.
    m_Code = 0xA0000000u + (DWORD(type & 15) << 25) + (DWORD(item) << 17);
}

void CContexte::InitVideo(BYTE paragraph)
{
    Reset();
    // Top bits 4 mark a video; e.g. paragraph 2 gives 0x80008000.
    m_Code = 0x80000000u + (DWORD(paragraph) << 14);
}

void CContexte::SetColumnAndSentence(DWORD column, DWORD sentence)
{
    SetColumn(column);
    SetNumber(sentence);
}

void CContexte::SetPhoneticsWord(DWORD n)
{
    // n is stored minus one in three bits, so 1 to 8 fit and 0 wraps to 7. A mode other than
    // 0x4000 or 0x8000 is replaced by 0x4000, and the word index is set to 1 only in that word
    // mode.
    SetBits(8, 3, (n - 1) & 7);
    const DWORD mode = m_Code & kModeMask;
    if (mode != 0x4000 && mode != 0x8000) m_Code = (m_Code & ~kModeMask) | 0x4000;
    if ((m_Code & kModeMask) == 0x4000) SetWordIndex(1);
}

DWORD CContexte::SetExerciseSubNumber(DWORD value)
{
    // Writes 2 into the three bits at 14 and value & 7 into the three at 11, then returns the
    // whole code.
    SetBits(14, 3, 2);
    SetBits(11, 3, value & 7);
    return m_Code;
}

DWORD CContexte::GetKind() const
{
    // Kinds 1 to 7 come from the top three bits. When those are zero, bit 14 gives 8, bit 15 gives
    // 9 and neither gives 10, so 0xC000 counts as 8 and 0x40000105 as 2.
    if (m_Code >> 29) return m_Code >> 29;
    if (m_Code & 0x4000) return 8;
    if (m_Code & 0x8000) return 9;
    return 10;
}

void CContexte::SetKind(DWORD kind)
{
    // Kinds 8 and 9 only add their flag and do not clear the other one. Kind 10 clears just the
    // top three bits, and any other kind replaces those bits with kind & 7.
    switch (kind) {
    case 8: m_Code |= 0x4000; break;
    case 9: m_Code |= 0x8000; break;
    case 10: m_Code &= 0x1FFFFFFF; break;
    default: m_Code = (m_Code & 0x1FFFFFFF) | ((kind & 7) << 29); break;
    }
}

bool CContexte::IsValidGeneralQuestion() const
{
    // Below 0x4000 the top bits and both title flags are zero, so only a general question fits
    // here.
    return m_Code < 0x4000 && GetNumber() != 0 && GetWordIndex() == 0;
}

bool CContexte::IsValidComputerMessage() const
{
    return (m_Code >> 29) == 1 && Bits(18, 11) == 0 && GetNumber() != 0 && GetStudentAnswer() != 0;
}

bool CContexte::IsValidQuestion() const
{
    // Kind 2 with the fifteen bits from 14 zero leaves room only for a number and a word.
    return (m_Code >> 29) == 2 && Bits(14, 15) == 0 && GetNumber() != 0;
}

bool CContexte::IsValidLocution() const
{
    return (m_Code >> 29) == 3 && Bits(19, 10) == 0 && GetNumber() != 0 && GetLocutionNumber() != 0;
}

bool CContexte::IsValidVideo() const
{
    // Only the paragraph and the word may be set: the six bits at 8 and the seven at 22 must be
    // zero.
    return (m_Code >> 29) == 4 && Bits(8, 6) == 0 && Bits(22, 7) == 0;
}

bool CContexte::IsValidPhonetics() const
{
    // Type 10 is the phonetics exercise (top byte 180). Word mode 0x4000 passes as it is, while
    // part mode 0x8000 also needs a part.
    if (!IsExercise() || GetExerciseType() != 10 || GetExerciseItem() == 0) return false;
    const DWORD mode = m_Code & kModeMask;
    return (mode == 0x8000 && GetPhoneticsPart() != 0) || mode == 0x4000;
}

bool CContexte::IsValidPractice() const
{
    if (!IsExercise()) return false;
    const DWORD type = GetExerciseType();
    // Types 12, 13 and 15 match the bases 0xB8, 0xBA and 0xBE used by MakeGrammarPracticeCode.
    return (type == 12 || type == 13 || type == 15) && GetPracticePart() != 0;
}

bool CContexte::IsValidGrammaticalNature() const
{
    return (m_Code >> 24) == 193 && Bits(13, 3) == 0 && Bits(8, 5) == 1;
}

bool CContexte::IsValid() const
{
    if (m_Code == 0) return m_GlossaryIndex >= 0;
    // The even top bytes from 162 to 180 are exercise types 1 to 10 with bit 24 clear, but 172 is
    // not among them. An item above 127 sets bit 24, which makes the top byte odd and the code
    // invalid.
    switch (m_Code >> 24) {
    case 0: return IsShortTitle() || IsLongTitle();
    case 32: return IsValidComputerMessage();
    case 64: return IsValidQuestion();
    case 96: return IsValidLocution();
    case 128: return IsValidVideo();
    case 162: case 164: case 166: case 168: case 170: case 174: case 176: case 178: case 180:
        return IsExercise();
    case 184: case 186: case 190: return IsValidPractice();
    case 193: return IsValidGrammaticalNature();
    case 194: case 195: case 196: case 197: return Bits(16, 8) != 0 && Bits(8, 5) != 0;
    default: return false;
    }
}

bool CContexte::IsValidCode(DWORD code)
{
    // The word byte is ignored; e.g. 0x4005 is only a short-title flag with a word and fails,
    // while 0x105 passes.
    const DWORD body = code & ~0xFFu;
    return code >= 256 && body != 0x4000 && body != 0x8000;
}

bool CContexte::IsSameKind(DWORD a, DWORD b)
{
    if ((a >> 29) != (b >> 29)) return false;
    // Two exercises must also share the type in bits 25 to 28.
    if ((a >> 29) == 5) return ((a >> 25) & 15) == ((b >> 25) & 15);
    return true;
}

bool CContexte::IsSameItem(DWORD a, DWORD b)
{
    return IsValidCode(a) && IsValidCode(b) && (a & ~0xFFu) == (b & ~0xFFu);
}

DWORD CContexte::MakeQuestionCode(BYTE question, BYTE word)
{
    // Question 3 with word 2 gives 0x40000302; a question of 64 or more spills into the 0x4000
    // bit.
    return 0x40000000u + DWORD(question) * 256 + word;
}

DWORD CContexte::MakeComputerMessageCode(BYTE answer, BYTE question, BYTE word)
{
    return 0x20000000u + (DWORD(answer) << 14) + DWORD(question) * 256 + word;
}

DWORD CContexte::MakeLocutionCode(BYTE locution, BYTE question, BYTE word)
{
    return 0x60000000u + (DWORD(locution) << 14) + DWORD(question) * 256 + word;
}

DWORD CContexte::MakeVideoCode(BYTE paragraph, BYTE word)
{
    return 0x80000000u + (DWORD(paragraph) << 14) + word;
}

namespace {

// base + item × 2^17 + (0x4000 with the flag) + number × 256 + word.
DWORD ExerciseCode(DWORD base, BYTE item, BYTE flag, BYTE number, BYTE word)
{
    // Any non-zero flag gives the same 0x4000 mode; e.g. base 0xA2000000, item 7, flag 0, number 2
    // and word 0 give 0xA20E0200.
    return base + (DWORD(item) << 17) + (flag ? 0x4000u : 0u) + DWORD(number) * 256 + word;
}

}  // namespace

DWORD CContexte::MakeWordAssociationCode(BYTE item, BYTE destination, BYTE number, BYTE word)
{
    return ExerciseCode(0xA2000000u, item, destination, number, word);
}

DWORD CContexte::MakeWordOrderCode(BYTE item, BYTE reordered, BYTE part, BYTE word)
{
    return ExerciseCode(0xA4000000u, item, reordered, part, word);
}

DWORD CContexte::MakeFillInTheBlanksCode(BYTE item, BYTE partFlag, BYTE number, BYTE word)
{
    return ExerciseCode(0xA6000000u, item, partFlag, number, word);
}

DWORD CContexte::MakeMysteriousPhraseCode(BYTE item, BYTE textFlag, BYTE word)
{
    return ExerciseCode(0xA8000000u, item, textFlag, 0, word);
}

DWORD CContexte::MakeDictationCode(BYTE item, BYTE part, BYTE text, BYTE word)
{
    // The part goes straight into the mode bits at 14 instead of a flag; GetLabel prints GetColumn
    // as the part number.
    return 0xAA000000u + (DWORD(item) << 17) + (DWORD(part) << 14) + DWORD(text) * 256 + word;
}

DWORD CContexte::MakeRightWordCode(BYTE item, BYTE partFlag, BYTE part, BYTE word)
{
    DWORD code = 0xAE000000u + (DWORD(item) << 17) + word;
    // Without the flag the part is dropped, and the code names the item's text.
    if (partFlag) code += 0x4000 + DWORD(part) * 256;
    return code;
}

DWORD CContexte::MakeVideoQuestionsCode(BYTE item, BYTE answerKind, BYTE number, BYTE word)
{
    DWORD code = 0xB0000000u + (DWORD(item) << 17) + word;
    // 0 is the question, 1 a good answer (0x4000) and 2 a bad one (0x8000), which are the labels
    // GetLabel gives those modes; any other kind keeps the number without a mode.
    switch (answerKind) {
    case 0: break;
    case 1: code += 0x4000 + DWORD(number) * 256; break;
    case 2: code += 0x8000 + DWORD(number) * 256; break;
    default: code += DWORD(number) * 256; break;
    }
    return code;
}

DWORD CContexte::MakePictureWordCode(BYTE item, BYTE commentFlag, BYTE number, BYTE word)
{
    return ExerciseCode(0xB2000000u, item, commentFlag, number, word);
}

DWORD CContexte::MakePhoneticsCode(BYTE item, BYTE kind, BYTE part, BYTE wordNumber, BYTE word)
{
    DWORD code = 0xB4000000u + (DWORD(item) << 17);
    // Kind 1 is word mode with a word number and a word. Kind 2 is part mode, with the part at bit
    // 11 and no word. Any other kind is the rule name, with only a word.
    switch (kind) {
    case 1: code += 0x4000 + DWORD(wordNumber) * 256 + word; break;
    case 2: code += 0x8000 + (DWORD(part) << 11) + DWORD(wordNumber) * 256; break;
    default: code += word; break;
    }
    return code;
}

DWORD CContexte::MakeCrossWordCode(BYTE item, BYTE flag, BYTE number, BYTE word)
{
    return ExerciseCode(0xB6000000u, item, flag, number, word);
}

DWORD CContexte::MakeGrammarPracticeCode(BYTE type, BYTE item, BYTE part, BYTE text, BYTE word)
{
    // Any type other than 12 or 13 gets the 0xBE base. Part 0 yields the bare base, and a part
    // above 15, too wide for its four bits at 12, yields 0. E.g. type 12, item 1, part 2, text 3
    // and word 4 give 0xB8022304.
    const DWORD base = type == 12 ? 0xB8000000u : type == 13 ? 0xBA000000u : 0xBE000000u;
    if (part == 0) return base;
    if (part > 15) return 0;
    return base + (DWORD(item) << 17) + (DWORD(part) << 12) + DWORD(text) * 256 + word;
}

DWORD CContexte::MakePracticeCode12(BYTE item, BYTE part, BYTE text, BYTE word)
{
    return MakeGrammarPracticeCode(12, item, part, text, word);
}

DWORD CContexte::MakePracticeCode13(BYTE item, BYTE part, BYTE text, BYTE word)
{
    return MakeGrammarPracticeCode(13, item, part, text, word);
}

DWORD CContexte::MakeGrammaticalNatureCode(BYTE number, BYTE subNumber, BYTE word)
{
    return 0xC1000000u + (DWORD(number) << 16) + DWORD(subNumber) * 256 + word;
}

CString CContexte::Format(const CContexte* context)
{
    if (!context) return CString("No context");
    const DWORD code = context->m_Code;
    CString body;
    // A glossary index takes precedence over the code. A zero code without one returns early, with
    // no hex prefix and no validity line.
    if (context->m_GlossaryIndex >= 0) {
        body.Format("Index de mot du glossaire : %d", int(context->m_GlossaryIndex));
    } else if (code == 0) {
        return CString("context nul");
    } else {
        switch (context->GetKind()) {
        case 8: body = "Short title"; break;
        case 9: body = "Long title"; break;
        case 10: body.Format("general question\nNumber: %d", int(context->GetNumber())); break;
        case 1:
            body.Format("Computer message\nQuestion: %d, StudentAnswer:%d", int(context->GetNumber()),
                        int(context->GetStudentAnswer()));
            break;
        case 2: body.Format("NoQuestion\nNumber: %d", int(context->GetNumber())); break;
        case 3:
            body.Format("Locution\n NoQuestion: %d, Number: %d", int(context->GetNumber()),
                        int(context->GetLocutionNumber()));
            break;
        case 4: body.Format("Video\n Paragraphe: %d", int(context->GetParagraph())); break;
        case 5:
            body.Format("Exercice %d\nNumber: %d,\nColumn: %d, Sentence: %d", int(context->GetExerciseType()),
                        int(context->GetExerciseItem()), int(context->GetColumn()), int(context->GetSentence()));
            break;
        default: body = "Not supported"; break;
        }
    }
    CString result;
    // E.g. the question code 0x40000302 starts the text with "40000302: ".
    result.Format("%X: ", unsigned(code));
    result += body;
    if (context->GetWordIndex() != 0) {
        CString word;
        word.Format("\nWord: %d", int(context->GetWordIndex()));
        result += word;
    }
    if (!context->IsValid()) result += "\nNot Valid";
    return result;
}

CString CContexte::GetLabel(DWORD code)
{
    return CContexte(code).GetLabel(0);
}

CString CContexte::GetLabel(LONG longForm) const
{
    const bool lf = longForm != 0;
    const int type = int(GetExerciseType());
    const int item = int(GetExerciseItem());
    const int n = int(GetNumber());
    const DWORD mode = m_Code & kModeMask;
    // The label stays "Error" for an unknown top byte, and for top byte 0 when neither title flag
    // is set.
    CString label("Error");
    // Exercise labels: the long text takes the item first, the short one the type and the item.
    auto exercise = [&](const char* longFormat, const char* tail, auto... args) {
        // The long format takes the item and then the arguments; the short one puts "type%d.%03d -
        // " before the tail. E.g. type 1, item 7, number 2 and mode 0 give "type1.007 - SRC2" in
        // short form.
        if (lf) {
            label.Format(longFormat, item, args...);
        } else {
            const CString format = CString("type%d.%03d - ") + tail;
            label.Format(format, type, item, args...);
        }
    };
    switch (m_Code >> 24) {
    case 0:
        if (m_Code & 0x8000) label = "Long title";
        else if (m_Code & 0x4000) label = "Short title";
        break;
    case 32: label.Format("Computer msg. Q%02d R%d", n, int(GetStudentAnswer())); break;
    case 64: label.Format("Question %02d", n); break;
    case 96: label.Format("Student answer Q%02d Part %d", n, int(GetLocutionNumber())); break;
    case 128: label.Format("Pedagogical video Part %02d", int(GetParagraph())); break;
    case 162:
        if (mode == 0) exercise("Word Association " NUM "%d - SRC%d", "SRC%d", n);
        else exercise("Word Association " NUM "%d - DST%d", "DST%d", n);
        break;
    case 164:
        if (mode != 0) exercise("Word Order " NUM "%d - RECOPART%d", "RECOPART%d", n);
        else exercise("Word Order " NUM "%d - PART%d", "PART%d", n);
        break;
    case 166:
        if (mode != 0) exercise("Fill-in-the-Blanks " NUM "%d - PART%d", "PART%d", n);
        else exercise("Fill-in-the-Blanks " NUM "%d - TEXT%d", "TEXT%d", n);
        break;
    case 168:
        if (mode != 0) exercise("Mysterious Phrase " NUM "%d - TEXT", "TEXT");
        else exercise("Mysterious Phrase " NUM "%d - TITLE", "TITLE");
        break;
    case 170: exercise("Dictation " NUM "%d - [PART%d] TEXT%d", "[PART%d] TEXT%d", int(GetColumn()), n); break;
    case 174:
        if (mode != 0) exercise("The Right Word " NUM "%d - PART%d", "PART%d", n);
        else exercise("The Right Word " NUM "%d - TEXT", "TEXT");
        break;
    case 176:
        if (mode == 0) exercise("Video Questions " NUM "%d - question", "question");
        else if (mode == 0x4000) exercise("Video Questions " NUM "%d - GOOD%d", "GOOD%d", n);
        else exercise("Video Questions " NUM "%d - BAD%d", "BAD%d", n);
        break;
    case 178:
        if (mode != 0) exercise("Picture/Word Association " NUM "%d - COMMENT%d", "COMMENT%d", n);
        else exercise("Picture/Word Association " NUM "%d - DEST%d", "DEST%d", n);
        break;
    case 180:
        if (mode == 0) exercise("Phonetics " NUM "%d - Rule name", "Rule name");
        else if (mode == 0x4000) exercise("Phonetics " NUM "%d - WORD%d", "WORD%d", n + 1);
        else exercise("Phonetics " NUM "%d - [WORD%d] PART%d", "[WORD%d] PART%d", int(Bits(8, 3)), int(GetPhoneticsPart()));
        break;
    case 184: case 186: case 190: {
        const int part = int(GetPracticePart());
        const int text = int(GetPracticeText());
        // Part 1 is the example, and later parts are shown one lower; e.g. part 3 with text 2
        // gives "[PART2] TEXT2".
        if (part == 1 && text != 0)
            exercise("Grammar Practice/Sentence Practice " NUM "%d - [EXAMPLE_SOLUTION]", "[EXAMPLE_SOLUTION]");
        else if (part == 1)
            exercise("Grammar Practice/Sentence Practice " NUM "%d - [EXAMPLE]", "[EXAMPLE]");
        else if (text != 0)
            exercise("Grammar Practice/Sentence Practice " NUM "%d - [PART%d] TEXT%d", "[PART%d] TEXT%d", part - 1, text);
        else
            exercise("Grammar Practice/Sentence Practice " NUM "%d - PART%d", "PART%d", part - 1);
        break;
    }
    case 193:
        // The short form uses the fixed type 16 and has no tail.
        if (lf) label.Format("Grammatical Nature " NUM "%d", int(Bits(16, 8)));
        else label.Format("type%d.%03d", 16, int(Bits(16, 8)));
        break;
    case 194: label.Format("Cultural Card " NUM "%d", int(Bits(16, 8))); break;
    case 195: label.Format(lf ? "PatchWork " NUM "%d" : "type20.%03d", int(Bits(16, 8))); break;
    case 196: label.Format(lf ? "PatchWork (common) " NUM "%d" : "type20com.%03d", int(Bits(16, 8))); break;
    case 197: label.Format(lf ? "Riddle " NUM "%d" : "type21.%03d", int(Bits(16, 8))); break;
    default: break;
    }
    return label;
}

CArchive& operator<<(CArchive& ar, const CContexte& c)
{
    // The fields go in the order code, glossary index, text, and operator>> must read them back in
    // that same order.
    ar << c.m_Code << c.m_GlossaryIndex << c.m_Text;
    return ar;
}

CArchive& operator>>(CArchive& ar, CContexte& c)
{
    ar >> c.m_Code >> c.m_GlossaryIndex >> c.m_Text;
    return ar;
}
