// The dialogue of a lesson, read from its "cours.al" file: questions, answer
// lines (parts), computer messages, the links between them, optional word
// timings, and the media that the lesson folder holds for it.
#pragma once

#include "Export.h"

#include <array>
#include <functional>
#include <vector>

#include "CArray.h"
#include "CString.h"
#include "CStringArray.h"
#include "CWordArray.h"
#include "Types.h"

// The record of the good answers of one question in "QcmAnswe.lst" (38 bytes,
// read raw): the second to seventh 16-bit fields are good answer numbers.
struct VELMORA_EXPORT CCompreInfo {
    BYTE m_Bytes[38] = {};
    // Good answer i (0 to 5), little-endian and signed; 0 or less: none.
    short GetGoodAnswer(int i) const
    {
        return static_cast<short>(m_Bytes[2 + 2 * i] | (m_Bytes[3 + 2 * i] << 8));
    }
};
static_assert(sizeof(CCompreInfo) == 38);

class CArchive;

// The records of "QcmAnswe.lst", one per question (record 0 unused). Its
// archive form is the platform's array form: the count, then the raw records.
class VELMORA_EXPORT CCompreInfoArray : public CArray<CCompreInfo> {
public:
    static constexpr UINT RECORD_SIZE = sizeof(CCompreInfo);
    // A count that the bytes left cannot hold, or bytes that end early, throw
    // the archive's end of file and leave the array as it was.
    void Serialize(CArchive& ar) override;
    // count zeroed records, then as many bytes of the raw record block as
    // there are (the rest of a cut record stays zero).
    void SetRecords(INT_PTR count, const BYTE* bytes, size_t length);
};

class VELMORA_EXPORT CSGBD_Root {
public:
    static constexpr WORD VERSION = 12;
    static constexpr int HEADER_SIZE = 256;
    static constexpr DWORD FLAG_WORD_TIMINGS = 0x20;
    // The part separator of GetAnswerText.
    static constexpr const char* PART_SEPARATOR = " || ";

    // A version other than VERSION tells the user that the libraries are mixed.
    explicit CSGBD_Root(WORD version = VERSION);
    CSGBD_Root(const CSGBD_Root&) = delete;
    CSGBD_Root& operator=(const CSGBD_Root&) = delete;
    ~CSGBD_Root();

    // Keeps the path, its drive ("C:" or empty) and its folder (final backslash).
    void SetPath(const char* path);
    // Reads the dialogue of the path; non-zero on success. A failed read leaves
    // an empty dialogue.
    int Load();
    // Reads only the header (name, title); no question.
    int ReadHeader();
    // Empties the dialogue and makes the fresh header.
    void Reset();

    // The model.
    int GetQuestionCount() const { return static_cast<int>(m_LineCounts.size()); }
    int GetLineTotal() const { return static_cast<int>(m_NextQuestion.size()); }
    int GetMessageCount() const { return static_cast<int>(m_MessageTexts.size()); }
    WORD GetVersion() const;
    BYTE GetLanguage() const { return m_Header[12]; }
    const CString& GetName() const { return m_Name; }
    const CString& GetTitle() const { return m_Title; }
    // The 32-bit header value at offset (little-endian); 0 outside the header.
    DWORD GetHeaderDword(int offset) const;
    BYTE GetQuestionValueA(WORD q) const;
    BYTE GetLineValueB(WORD line) const;
    BYTE GetMessageValueC(WORD m) const;
    WORD GetLineValueD(WORD line) const;
    // Flag 0 to 4 of question q.
    bool GetQuestionFlag(int flag, WORD q) const;
    // Line numbers (from 1) of the lines whose texts differ, in text order.
    const std::vector<WORD>& GetDistinctLines() const { return m_DistinctLines; }
    bool HasWordTimings() const { return (GetHeaderDword(64) & FLAG_WORD_TIMINGS) != 0; }
    BYTE GetDisplayClass() const { return m_DisplayClass; }
    const CString& GetPath() const { return m_Path; }
    const CString& GetDrive() const { return m_Drive; }
    const CString& GetFolder() const { return m_Folder; }

    // Queries; numbers from 1, 0 or the empty text for what does not exist.
    WORD GetLineCount(WORD q) const;
    WORD GetAnswerCount(WORD q) const;
    WORD GetPartCount(WORD q, WORD a) const;
    WORD GetMaxAnswerCount() const;
    WORD GetMaxPartCount(WORD q) const;
    BYTE GetQuestionPart(WORD q) const;
    BYTE GetNextQuestion(WORD q, WORD a) const;
    BYTE GetLineNextQuestion(WORD line) const;
    BYTE GetQuestionLineNextQuestion(WORD q, WORD b) const;
    WORD FindQuestionLeadingTo(WORD n) const;
    CString GetQuestionText(WORD q) const;
    CString GetLineText(WORD line) const;
    CString GetQuestionLineText(WORD q, WORD b) const;
    CString GetAnswerPartText(WORD q, WORD a, WORD p) const;
    CString GetAnswerText(WORD q, WORD a, bool separated) const;
    WORD GetQuestionLine(WORD q, WORD b) const;
    WORD GetAnswerPartLine(WORD q, WORD a, WORD p) const;
    bool LocateLine(WORD line, WORD* q, WORD* a = nullptr, WORD* p = nullptr) const;
    CString GetMessageText(WORD m) const;
    WORD GetLineMessage(WORD line) const;
    bool LineHasMessage(WORD line) const;
    bool QuestionLineHasMessage(WORD q, WORD b) const;
    CString GetQuestionLineMessageText(WORD q, WORD b) const;
    bool AnswerHasMessage(WORD q, WORD a) const;
    CString GetAnswerMessageText(WORD q, WORD a) const;
    bool LocateMessage(WORD m, WORD* q, WORD* a = nullptr, WORD* p = nullptr) const;
    int SplitLineWords(WORD line, CStringArray* words, CWordArray* positions) const;
    int GetWordStart(int scale, WORD line, int word) const;
    int GetWordDuration(int scale, WORD line, int word) const;
    // The piece of the line's text heard at time of total (word and character
    // reached); -1 when none.
    int GetWordAtTime(WORD line, int time, int total, CString* word, int* start, int* end, int* index) const;
    // Language code and five digits ("ANG10023"), from the header or the path.
    CString GetLessonCode();

    // Media of the lesson folder.
    bool ScanMedia(bool force);
    bool HasImage(WORD q);
    CString GetImagePath(WORD q, WORD size);
    CString GetVideoPath(WORD q);
    CString GetQuestionSoundPath(WORD q);
    CString GetAnswerSoundPath(WORD q, WORD a);
    CString GetLocutionPath(WORD q, WORD a, WORD p);
    CString GetLineLocutionPath(WORD line);
    static CString GetSoundTypeName(int index);
    CString GetRecoResourcePath(int kind);
    CString GetRecoVocabulary(WORD q, WORD a, WORD p, int kind);
    CString GetLineRecoVocabulary(WORD line, int kind);
    CString GetExerciseIniPath();
    CString GetHelpPath();
    // Media state: locution naming (0-2), sound type (0-3), recognition kind (0-6).
    int GetLocutionNaming() const { return static_cast<int>((GetHeaderDword(60) >> 16) & 3); }
    int GetSoundType() const { return static_cast<int>((GetHeaderDword(60) >> 21) & 3); }
    int GetRecoKind() const { return static_cast<int>((GetHeaderDword(64) >> 2) & 7); }

private:
    struct WordTiming {
        WORD m_Start = 0;
        BYTE m_Duration = 0;
    };
    // One piece of a text: its byte offset and length.
    struct Piece {
        int m_Offset;
        int m_Length;
    };

    bool Parse(const std::vector<BYTE>& file);
    void SetHeaderDword(int offset, DWORD value);
    // The 0-based index of the first line of answer a of q and its line count.
    bool FindAnswer(WORD q, WORD a, int* first, int* count) const;
    // The words of a text: runs between blanks.
    static std::vector<Piece> Words(const CString& text);
    const WordTiming* Timing(WORD line, int word) const;
    void SetMediaBits(int offset, int shift, DWORD mask, DWORD value);
    // The locution sound of question 1, answer 1 (part 1) with this naming and type.
    bool LocutionExists(int naming, int type) const;
    CString LocutionName(WORD q, WORD a, WORD p, int naming, int type) const;

    BYTE m_Header[HEADER_SIZE];
    CString m_Name, m_Title;
    std::vector<CString> m_QuestionTexts, m_LineTexts, m_MessageTexts;
    std::vector<BYTE> m_LineCounts;    // per question
    std::vector<BYTE> m_NextQuestion;  // per line
    std::vector<BYTE> m_ValueA, m_ValueB, m_ValueC;
    std::vector<BYTE> m_Parts;         // per question
    std::vector<BYTE> m_LineMessage;   // per line: message index, 255 for none
    std::vector<WORD> m_ValueD;
    std::array<std::vector<BYTE>, 5> m_QuestionFlags;
    std::vector<WORD> m_LineStart;     // Q + 1 values
    std::vector<WORD> m_DistinctLines;
    std::vector<WordTiming> m_WordTimings;
    std::vector<WORD> m_FirstWord;     // per line: its first timing; E + 1 values
    CString m_Path, m_Drive, m_Folder, m_LessonCode;
    BYTE m_DisplayClass = 3;
    std::vector<BYTE> m_HasVideo;                 // by question, from 1
    std::array<std::vector<BYTE>, 3> m_HasImage;  // sizes 1 to 3, by question
};

// Tests only (the class MediaScanTest is defined by the tests alone): the
// media scan calls the hook before it probes each question's video and
// images, with the question number.
class VELMORA_EXPORT MediaScanTestHook {
public:
    using Hook = std::function<void(int question)>;
    // For the scan.
    static void Call(int question);

private:
    friend class MediaScanTest;
    static void Set(Hook hook);
};
