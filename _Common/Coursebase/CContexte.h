// The place of a word or a text in the course, packed into one 32-bit code:
// the class in bits 29 to 31, the word index in bits 0 to 7 and, between
// them, the fields of each class (titles, questions, computer messages,
// student answers, video paragraphs, exercises and other activities). Beside
// the code the object carries a glossary word index and a text.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CContexte : public CObject {
public:
    CContexte();
    explicit CContexte(DWORD code);
    // A general question: bits 8 to 13 = number and 63.
    explicit CContexte(BYTE question);
    CContexte(const CContexte& other);
    CContexte& operator=(const CContexte& other);
    ~CContexte() override;

    // A new copy (the caller deletes it); null when it cannot be allocated.
    virtual CContexte* Clone() const;
    virtual bool IsValid() const;

    // Code 0, glossary index -1, text empty.
    void Reset();
    void SetCode(DWORD code) { m_Code = code; }
    DWORD GetCode() const { return m_Code; }
    LONG GetGlossaryIndex() const { return m_GlossaryIndex; }
    void SetExtra(BYTE extra) { m_Extra = extra; }
    BYTE GetExtra() const { return m_Extra; }
    // Codes, glossary indexes and texts (as 8-bit strings) equal.
    bool operator==(const CContexte& other) const;

    void InitExercise(BYTE type, BYTE item);
    void InitVideo(BYTE paragraph);

    DWORD GetWordIndex() const { return m_Code & 0xFF; }
    void SetWordIndex(DWORD n) { SetBits(0, 8, n); }
    DWORD GetNumber() const { return Bits(8, 6); }
    DWORD GetSentence() const { return Bits(8, 6); }
    void SetNumber(DWORD n) { SetBits(8, 6, n); }
    DWORD GetStudentAnswer() const { return Bits(14, 4); }
    void SetStudentAnswer(DWORD n) { SetBits(14, 4, n); }
    DWORD GetLocutionNumber() const { return Bits(14, 5); }
    void SetLocutionNumber(DWORD n) { SetBits(14, 5, n); }
    DWORD GetColumn() const { return Bits(14, 3); }
    void SetColumn(DWORD n) { SetBits(14, 3, n); }
    void SetColumnAndSentence(DWORD column, DWORD sentence);
    DWORD GetParagraph() const { return Bits(14, 8); }
    DWORD GetExerciseType() const { return Bits(25, 4); }
    DWORD GetExerciseItem() const { return Bits(17, 8); }
    DWORD GetPracticePart() const { return Bits(12, 5); }
    void SetPracticePart(DWORD n) { SetBits(12, 5, n); }
    DWORD GetPracticeText() const { return Bits(8, 4); }
    void SetPracticeText(DWORD n) { SetBits(8, 4, n); }
    DWORD GetPhoneticsPart() const { return Bits(11, 3); }
    // Bits 8 to 10 plus 1.
    DWORD GetPhoneticsWord() const { return Bits(8, 3) + 1; }
    // Bits 8 to 10 = n - 1; the mode becomes a word (0x4000) unless it is a
    // word or a word and a part; a word gets the word index 1.
    void SetPhoneticsWord(DWORD n);
    // Bits 14 to 16 = 2, bits 11 to 13 = the low three bits of value; the new code.
    DWORD SetExerciseSubNumber(DWORD value);
    // 1 to 7 the class; 8 short title, 9 long title, 10 general question.
    DWORD GetKind() const;
    void SetKind(DWORD kind);

    bool IsShortTitle() const { return (m_Code & ~0xFFu) == 0x4000; }
    bool IsLongTitle() const { return (m_Code & ~0xFFu) == 0x8000; }
    bool IsValidGeneralQuestion() const;
    bool IsValidComputerMessage() const;
    bool IsValidQuestion() const;
    bool IsValidLocution() const;
    bool IsValidVideo() const;
    bool IsExercise() const { return (m_Code >> 29) == 5; }
    bool IsValidPhonetics() const;
    bool IsValidPractice() const;
    bool IsValidGrammaticalNature() const;
    // 256 or more, and neither a short nor a long title.
    static bool IsValidCode(DWORD code);
    // Same class and, for exercises, the same exercise type.
    static bool IsSameKind(DWORD a, DWORD b);
    // Both valid codes, equal once their word indexes are cleared.
    static bool IsSameItem(DWORD a, DWORD b);

    // The makers add their fields: a value wider than its field spills over.
    static DWORD MakeQuestionCode(BYTE question, BYTE word);
    static DWORD MakeComputerMessageCode(BYTE answer, BYTE question, BYTE word);
    static DWORD MakeLocutionCode(BYTE locution, BYTE question, BYTE word);
    static DWORD MakeVideoCode(BYTE paragraph, BYTE word);
    static DWORD MakeWordAssociationCode(BYTE item, BYTE destination, BYTE number, BYTE word);
    static DWORD MakeWordOrderCode(BYTE item, BYTE reordered, BYTE part, BYTE word);
    static DWORD MakeFillInTheBlanksCode(BYTE item, BYTE partFlag, BYTE number, BYTE word);
    static DWORD MakeMysteriousPhraseCode(BYTE item, BYTE textFlag, BYTE word);
    static DWORD MakeDictationCode(BYTE item, BYTE part, BYTE text, BYTE word);
    static DWORD MakeRightWordCode(BYTE item, BYTE partFlag, BYTE part, BYTE word);
    static DWORD MakeVideoQuestionsCode(BYTE item, BYTE answerKind, BYTE number, BYTE word);
    static DWORD MakePictureWordCode(BYTE item, BYTE commentFlag, BYTE number, BYTE word);
    static DWORD MakePhoneticsCode(BYTE item, BYTE kind, BYTE part, BYTE wordNumber, BYTE word);
    static DWORD MakeCrossWordCode(BYTE item, BYTE flag, BYTE number, BYTE word);
    static DWORD MakeGrammarPracticeCode(BYTE type, BYTE item, BYTE part, BYTE text, BYTE word);
    static DWORD MakePracticeCode12(BYTE item, BYTE part, BYTE text, BYTE word);
    static DWORD MakePracticeCode13(BYTE item, BYTE part, BYTE text, BYTE word);
    static DWORD MakeGrammaticalNatureCode(BYTE number, BYTE subNumber, BYTE word);

    // A debugging description; "No context" for null.
    static CString Format(const CContexte* context);
    // The item's label in code page 1252; "Error" for codes without one.
    CString GetLabel(LONG longForm) const;
    static CString GetLabel(DWORD code);

    // The code, the glossary index, the text in the archive string form.
    friend VELMORA_EXPORT CArchive& operator<<(CArchive& ar, const CContexte& c);
    friend VELMORA_EXPORT CArchive& operator>>(CArchive& ar, CContexte& c);

    DWORD m_Code;
    LONG m_GlossaryIndex;
    BYTE m_Extra = 0;  // only SetExtra and GetExtra touch it
    CString m_Text;

private:
    DWORD Bits(int first, int count) const { return (m_Code >> first) & ((1u << count) - 1); }
    void SetBits(int first, int count, DWORD value)
    {
        const DWORD mask = ((1u << count) - 1) << first;
        m_Code = (m_Code & ~mask) | ((value << first) & mask);
    }
};
