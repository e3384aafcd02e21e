// One activity item of a lesson: its links to glossary words and grammar
// points, and the extra data of its activity type (the add-info).
#pragma once

#include "Export.h"

#include <memory>
#include <set>
#include <vector>

#include "CArchive.h"
#include "CDiagActTypes.h"
#include "Types.h"

class VELMORA_EXPORT CActItem {
public:
    struct CLexLink {
        DWORD m_Code = 0;
        WORD m_FN = 0;
        WORD m_Writing = 0;
        WORD m_Sound = 0;
        auto operator<=>(const CLexLink&) const = default;
    };
    struct CGramLink {
        DWORD m_Code = 0;
        DWORD m_GramID = 0;
        auto operator<=>(const CGramLink&) const = default;
    };

    class CAddInfo {
    public:
        virtual void Serialize(CArchive& ar) = 0;
        virtual ~CAddInfo() = default;
    };
    class CAddInfoDialog : public CAddInfo {
    public:
        struct CAnswer {
            bool m_Good = false;
            BYTE m_PartCount = 0;
            BYTE m_NextQuestion = 255;
            bool operator==(const CAnswer&) const = default;
        };
        struct CQuestion {
            BYTE m_Number = 0;
            bool m_Reachable = false;
            std::vector<CAnswer> m_Answers;
            bool operator==(const CQuestion&) const = default;
        };
        void Serialize(CArchive& ar) override;
        std::vector<CQuestion> m_Questions;
    };
    class CAddInfoQCMVideo : public CAddInfo {
    public:
        void Serialize(CArchive& ar) override;
        std::vector<BYTE> m_Sections;
    };
    class CAddInfoReco : public CAddInfo {
    public:
        void Serialize(CArchive& ar) override;
        bool m_Reco = false;
    };
    class CAddInfoType3 : public CAddInfo {
    public:
        void Serialize(CArchive& ar) override;
        std::vector<BYTE> m_Holes;
    };
    class CAddInfoType11 : public CAddInfo {
    public:
        void Serialize(CArchive& ar) override;
        BYTE m_Length = 255;
        bool m_Sound = false;
    };

    CActItem() = default;
    // A copy has its own add-info, equal to the source's.
    CActItem(const CActItem& o);
    CActItem& operator=(const CActItem& o);
    ~CActItem() = default;

    // Types a fresh item; an item that has a type is left unchanged.
    void Init(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum);
    // Reading is done into a fresh item; a failed read throws and leaves a fresh item.
    void Serialize(CArchive& ar);

    bool GetLexLinks(DWORD code, std::vector<const CLexLink*>& out, bool complete) const;
    bool GetGramLinks(DWORD code, std::vector<const CGramLink*>& out) const;
    WORD GetLexAndGramLinkCount() const;

    void GetFirstAndLastQuestion(BYTE* first, BYTE* last) const;
    bool IsReachableQuestion(BYTE question) const;
    bool IsReachableQuestion(DWORD code) const;
    bool IsGoodAnswer(BYTE question, BYTE answer) const;
    BYTE GetAnswerPartCount(BYTE question, BYTE answer) const;
    BYTE GetNextQuestion(BYTE question, BYTE answer) const;
    DWORD GetLocuCodeLoca(BYTE question, BYTE answer, BYTE part) const;
    bool IsLocuPartOfGoodAnswer(DWORD code, BYTE* question, BYTE* answer, BYTE* part) const;
    bool SameWritingAsInQuestion(DWORD code) const;
    int GetType15SentenceCount() const;
    std::vector<BYTE> GetConnectedVideoSections() const;
    bool SpeechRecoSupported() const;
    int GetSentenceCount() const;
    int GetSentenceHoleCount(int sentence) const;
    int GetSentenceIndex(int hole) const;
    void GetCrossWordInfo(BYTE* length, bool* sound) const;

    // The add-info of the item's type, or null.
    CAddInfo* GetAddInfo() const { return m_pAddInfo.get(); }

    DWORD m_LessonNum = 0;
    CDiagActTypes::ID m_Type = CDiagActTypes::NoType;
    WORD m_ItemNum = 0;
    std::set<CLexLink> m_LexLinks;
    std::set<CGramLink> m_GramLinks;

private:
    static std::unique_ptr<CAddInfo> MakeAddInfo(CDiagActTypes::ID type);
    static std::unique_ptr<CAddInfo> CopyAddInfo(const CAddInfo* source);
    const CAddInfoDialog* Dialog() const;
    // The question record of a question of the item, or null.
    const CAddInfoDialog::CQuestion* FindQuestion(BYTE question) const;
    // The answer record of an answer of a question of the item, or null.
    const CAddInfoDialog::CAnswer* FindAnswer(BYTE question, BYTE answer) const;

    std::unique_ptr<CAddInfo> m_pAddInfo;
};
