/*
 * Reads and writes an activity item through CArchive and answers queries about its glossary and
 * grammar links and its type-specific add-info. MakeAddInfo picks the add-info object from the
 * activity type, and CopyAddInfo deep-copies it when an item is copied. It is stored after the two
 * link sets, so storing and loading must keep the same field order. Dialogue queries go through
 * FindQuestion and FindAnswer, which index questions by their offset from the first question
 * number. The other getters find their add-info with dynamic_cast and fall back to empty, zero or
 * untouched outputs when the item has another type.
 */
#include "CActItem.h"

#include "TTBArchive.h"

namespace {

// A flag byte is true only when it is 1.
bool ReadFlag(CArchive& ar)
{
    BYTE b;
    ar >> b;
    return b == 1;
}

// The layout is a DWORD count followed by the raw bytes; on load the count comes from
// ttb::ReadCount and ReadValues fills the vector.
void SerializeBytes(CArchive& ar, std::vector<BYTE>& bytes)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(bytes.size());
        ar.WriteValues(bytes.data(), bytes.size());
    } else {
        const DWORD count = ttb::ReadCount(ar, 1);
        ar.ReadValues(bytes, count);
    }
}

}  // namespace

// Each question is stored as its number, a reachable flag byte, a DWORD answer count and then, per
// answer, a good flag byte, the part count and the next question number; loading reads the same
// sequence back.
void CActItem::CAddInfoDialog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Questions.size());
        for (const CQuestion& q : m_Questions) {
            ar << q.m_Number << static_cast<BYTE>(q.m_Reachable ? 1 : 0);
            ar << static_cast<DWORD>(q.m_Answers.size());
            for (const CAnswer& a : q.m_Answers)
                ar << static_cast<BYTE>(a.m_Good ? 1 : 0) << a.m_PartCount << a.m_NextQuestion;
        }
        return;
    }
    // Clearing first means a load replaces any earlier questions instead of appending to them.
    m_Questions.clear();
    const DWORD count = ttb::ReadCount(ar, 6);
    for (DWORD i = 0; i < count; ++i) {
        CQuestion q;
        ar >> q.m_Number;
        q.m_Reachable = ReadFlag(ar);
        const DWORD answers = ttb::ReadCount(ar, 3);
        for (DWORD j = 0; j < answers; ++j) {
            CAnswer a;
            a.m_Good = ReadFlag(ar);
            ar >> a.m_PartCount >> a.m_NextQuestion;
            q.m_Answers.push_back(a);
        }
        m_Questions.push_back(std::move(q));
    }
}

void CActItem::CAddInfoQCMVideo::Serialize(CArchive& ar) { SerializeBytes(ar, m_Sections); }

void CActItem::CAddInfoType3::Serialize(CArchive& ar) { SerializeBytes(ar, m_Holes); }

void CActItem::CAddInfoReco::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << static_cast<BYTE>(m_Reco ? 1 : 0);
    else
        m_Reco = ReadFlag(ar);
}

void CActItem::CAddInfoType11::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Length << static_cast<BYTE>(m_Sound ? 1 : 0);
    } else {
        ar >> m_Length;
        m_Sound = ReadFlag(ar);
    }
}

// Only these activity types carry add-info, and three of them share the recognition flag; every
// other type gets null, so Serialize writes and reads nothing after the links for them.
std::unique_ptr<CActItem::CAddInfo> CActItem::MakeAddInfo(CDiagActTypes::ID type)
{
    switch (type) {
    case CDiagActTypes::Dialogue: return std::make_unique<CAddInfoDialog>();
    case CDiagActTypes::VideoQuestions: return std::make_unique<CAddInfoQCMVideo>();
    case CDiagActTypes::WordOrder:
    case CDiagActTypes::RightWord:
    case CDiagActTypes::PictureAndWord: return std::make_unique<CAddInfoReco>();
    case CDiagActTypes::FillInText: return std::make_unique<CAddInfoType3>();
    case CDiagActTypes::CrossWords: return std::make_unique<CAddInfoType11>();
    default: return nullptr;
    }
}

// The dynamic_cast chain finds the concrete class so that the copy is a new object of the same
// class; a null source, or an add-info of none of these classes, yields null.
std::unique_ptr<CActItem::CAddInfo> CActItem::CopyAddInfo(const CAddInfo* source)
{
    if (auto* p = dynamic_cast<const CAddInfoDialog*>(source)) return std::make_unique<CAddInfoDialog>(*p);
    if (auto* p = dynamic_cast<const CAddInfoQCMVideo*>(source)) return std::make_unique<CAddInfoQCMVideo>(*p);
    if (auto* p = dynamic_cast<const CAddInfoReco*>(source)) return std::make_unique<CAddInfoReco>(*p);
    if (auto* p = dynamic_cast<const CAddInfoType3*>(source)) return std::make_unique<CAddInfoType3>(*p);
    if (auto* p = dynamic_cast<const CAddInfoType11*>(source)) return std::make_unique<CAddInfoType11>(*p);
    return nullptr;
}

CActItem::CActItem(const CActItem& o)
    : m_LessonNum(o.m_LessonNum), m_Type(o.m_Type), m_ItemNum(o.m_ItemNum), m_LexLinks(o.m_LexLinks),
      m_GramLinks(o.m_GramLinks), m_pAddInfo(CopyAddInfo(o.m_pAddInfo.get()))
{
}

// The full copy is built before any member changes, so an exception from CopyAddInfo leaves this
// item unchanged; the swaps then hand the old sets and add-info to the temporary, which frees
// them.
CActItem& CActItem::operator=(const CActItem& o)
{
    if (this != &o) {
        CActItem copy(o);
        m_LessonNum = copy.m_LessonNum;
        m_Type = copy.m_Type;
        m_ItemNum = copy.m_ItemNum;
        m_LexLinks.swap(copy.m_LexLinks);
        m_GramLinks.swap(copy.m_GramLinks);
        m_pAddInfo.swap(copy.m_pAddInfo);
    }
    return *this;
}

void CActItem::Init(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum)
{
    // NoType marks a fresh item; this guard keeps an existing add-info from being replaced.
    if (m_Type != CDiagActTypes::NoType) return;
    m_LessonNum = lessonNum;
    m_Type = type;
    m_ItemNum = itemNum;
    m_pAddInfo = MakeAddInfo(type);
}

void CActItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_LessonNum << static_cast<BYTE>(m_Type) << m_ItemNum;
        ar << static_cast<DWORD>(m_LexLinks.size());
        for (const CLexLink& l : m_LexLinks) ar << l.m_Code << l.m_FN << l.m_Writing << l.m_Sound;
        ar << static_cast<DWORD>(m_GramLinks.size());
        for (const CGramLink& l : m_GramLinks) ar << l.m_Code << l.m_GramID;
        if (m_pAddInfo) m_pAddInfo->Serialize(ar);
        return;
    }
    // Loading goes into a local item so that a throw partway through leaves this object as it was;
    // the field order must mirror the storing branch above.
    CActItem item;
    BYTE type;
    ar >> item.m_LessonNum >> type >> item.m_ItemNum;
    item.m_Type = static_cast<CDiagActTypes::ID>(type);
    // The type byte has to be read before the add-info is created, because the type decides which
    // add-info class reads the trailing bytes.
    item.m_pAddInfo = MakeAddInfo(item.m_Type);
    DWORD count = ttb::ReadCount(ar, 10);
    for (DWORD i = 0; i < count; ++i) {
        CLexLink l;
        ar >> l.m_Code >> l.m_FN >> l.m_Writing >> l.m_Sound;
        item.m_LexLinks.insert(l);
    }
    count = ttb::ReadCount(ar, 8);
    for (DWORD i = 0; i < count; ++i) {
        CGramLink l;
        ar >> l.m_Code >> l.m_GramID;
        item.m_GramLinks.insert(l);
    }
    // CActItem declares its own copy operations and no move assignment, so the std::move below
    // resolves to copy assignment, which deep-copies the add-info.
    if (item.m_pAddInfo) item.m_pAddInfo->Serialize(ar);
    *this = std::move(item);
}

namespace {

template <typename Link>
bool MatchesCode(const Link& link, DWORD code)
{
    // A code with a nonzero low byte must match exactly; a code with a zero low byte matches every
    // link that shares its upper bytes, e.g. 0x1200 matches 0x1200 through 0x12FF.
    if (code & 0xFF) return link.m_Code == code;
    return (link.m_Code & ~DWORD(0xFF)) == code;
}

bool Complete(WORD v) { return v != 0 && v != 0xFFFF; }

// Returns whether any link was kept; out is cleared first, so it never holds results of an earlier
// call.
template <typename Link, typename Keep>
bool CollectLinks(const std::set<Link>& links, DWORD code, std::vector<const Link*>& out, Keep keep)
{
    out.clear();
    auto it = links.begin();
    // The defaulted ordering compares m_Code first, so lower_bound from a probe whose other fields
    // are zero lands on the first link at or above code. Links matching that code follow
    // contiguously, which lets the loop stop at the first mismatch. A zero code walks the whole
    // set.
    if (code != 0) {
        Link from;
        from.m_Code = code;
        it = links.lower_bound(from);
    }
    for (; it != links.end(); ++it) {
        if (code != 0 && !MatchesCode(*it, code)) break;
        if (keep(*it)) out.push_back(&*it);
    }
    return !out.empty();
}

}  // namespace

bool CActItem::GetLexLinks(DWORD code, std::vector<const CLexLink*>& out, bool complete) const
{
    return CollectLinks(m_LexLinks, code, out, [complete](const CLexLink& l) {
        // With complete set, a link is kept only if each of its three WORD fields is neither 0 nor
        // 0xFFFF.
        return !complete || (Complete(l.m_FN) && Complete(l.m_Writing) && Complete(l.m_Sound));
    });
}

bool CActItem::GetGramLinks(DWORD code, std::vector<const CGramLink*>& out) const
{
    return CollectLinks(m_GramLinks, code, out, [](const CGramLink&) { return true; });
}

WORD CActItem::GetLexAndGramLinkCount() const
{
    // The sum is truncated to WORD, so totals above 65535 wrap.
    return static_cast<WORD>(m_LexLinks.size() + m_GramLinks.size());
}

const CActItem::CAddInfoDialog* CActItem::Dialog() const
{
    // The type is checked before the cast, so a dialogue add-info on an item of another type is
    // ignored.
    if (m_Type != CDiagActTypes::Dialogue) return nullptr;
    return dynamic_cast<const CAddInfoDialog*>(m_pAddInfo.get());
}

void CActItem::GetFirstAndLastQuestion(BYTE* first, BYTE* last) const
{
    *first = 0;
    *last = 0;
    const CAddInfoDialog* d = Dialog();
    if (!d || d->m_Questions.empty()) return;
    *first = d->m_Questions.front().m_Number;
    *last = d->m_Questions.back().m_Number;
}

const CActItem::CAddInfoDialog::CQuestion* CActItem::FindQuestion(BYTE question) const
{
    const CAddInfoDialog* d = Dialog();
    if (!d || d->m_Questions.empty()) return nullptr;
    // Questions are taken as numbered consecutively from the first stored one, so the vector index
    // is the offset: with a first number of 5, question 7 maps to index 2.
    const BYTE first = d->m_Questions.front().m_Number;
    if (question < first) return nullptr;
    const size_t index = question - first;
    if (index >= d->m_Questions.size()) return nullptr;
    return &d->m_Questions[index];
}

const CActItem::CAddInfoDialog::CAnswer* CActItem::FindAnswer(BYTE question, BYTE answer) const
{
    const CAddInfoDialog::CQuestion* q = FindQuestion(question);
    // Answers are numbered from 1, so answer 0 and any number past the stored count give null.
    if (!q || answer == 0 || answer > q->m_Answers.size()) return nullptr;
    return &q->m_Answers[answer - 1];
}

bool CActItem::IsReachableQuestion(BYTE question) const
{
    const CAddInfoDialog::CQuestion* q = FindQuestion(question);
    return q && q->m_Reachable;
}

bool CActItem::IsReachableQuestion(DWORD code) const
{
    // Bits 8 to 13 of the code hold the question number.
    return IsReachableQuestion(static_cast<BYTE>((code >> 8) & 0x3F));
}

bool CActItem::IsGoodAnswer(BYTE question, BYTE answer) const
{
    const CAddInfoDialog::CAnswer* a = FindAnswer(question, answer);
    // An answer counts as good only if it exists, its question is reachable and its own flag is
    // set.
    return a && IsReachableQuestion(question) && a->m_Good;
}

BYTE CActItem::GetAnswerPartCount(BYTE question, BYTE answer) const
{
    const CAddInfoDialog::CAnswer* a = FindAnswer(question, answer);
    return a && IsReachableQuestion(question) ? a->m_PartCount : 0;
}

BYTE CActItem::GetNextQuestion(BYTE question, BYTE answer) const
{
    const CAddInfoDialog::CAnswer* a = FindAnswer(question, answer);
    // 255 is returned when the answer is missing or its target falls outside the first..last
    // question numbers; the target's reachability is not checked.
    if (!a) return 255;
    BYTE first, last;
    GetFirstAndLastQuestion(&first, &last);
    if (a->m_NextQuestion < first || a->m_NextQuestion > last) return 255;
    return a->m_NextQuestion;
}

DWORD CActItem::GetLocuCodeLoca(BYTE question, BYTE answer, BYTE part) const
{
    const CAddInfoDialog::CQuestion* q = FindQuestion(question);
    if (!q || answer == 0 || answer > q->m_Answers.size()) return 0;
    // The locution index is the part number plus the part counts of all earlier answers, kept to a
    // byte. It is packed from bit 14 up, with the question from bit 8 up. Example: question 3,
    // answer 2, part 1 and part counts 2 and 3 give locution 3 and code 0x6000C300.
    unsigned locution = part;
    for (BYTE a = 1; a < answer; ++a) locution += q->m_Answers[a - 1].m_PartCount;
    locution %= 256;
    return 0x60000000u + (DWORD(locution) << 14) + (DWORD(question) << 8);
}

bool CActItem::IsLocuPartOfGoodAnswer(DWORD code, BYTE* question, BYTE* answer, BYTE* part) const
{
    // Only codes in [0x60000000, 0x80000000) are considered; *question is written even when false
    // is returned later, while *answer and *part are written only once an answer is found.
    if (code < 0x60000000u || code >= 0x80000000u) return false;
    const BYTE q = static_cast<BYTE>((code >> 8) & 0x3F);
    *question = q;
    // The locution index is read back from bits 14 to 18.
    const unsigned locution = (code >> 14) & 0x1F;
    const CAddInfoDialog::CQuestion* rec = FindQuestion(q);
    if (!rec) return false;
    // Running part counts locate the answer that holds the locution: for counts 2 and 3, locution
    // 3 passes the first total of 2 and stops at 5, giving answer 2, part 1. Locution 0 lands in
    // answer 1 as part 0.
    unsigned sum = 0;
    for (size_t i = 0; i < rec->m_Answers.size(); ++i) {
        const unsigned before = sum;
        sum += rec->m_Answers[i].m_PartCount;
        if (sum >= locution) {
            *answer = static_cast<BYTE>(i + 1);
            *part = static_cast<BYTE>(locution - before);
            return rec->m_Reachable && rec->m_Answers[i].m_Good;
        }
    }
    return false;
}

bool CActItem::SameWritingAsInQuestion(DWORD code) const
{
    const CLexLink* found = nullptr;
    for (const CLexLink& l : m_LexLinks)
        if (l.m_Code == code) {
            found = &l;
            break;
        }
    if (!found) return false;
    // After the link with exactly this code is found, a match is any link whose code with its low
    // byte cleared equals the code with its low 12 bits cleared and that has the same m_Writing;
    // for code 0x12345 that means links 0x12000 through 0x120FF.
    const DWORD place = code & ~DWORD(0xFFF);
    for (const CLexLink& l : m_LexLinks)
        if ((l.m_Code & ~DWORD(0xFF)) == place && l.m_Writing == found->m_Writing) return true;
    return false;
}

int CActItem::GetType15SentenceCount() const
{
    if (m_LexLinks.empty()) return 0;
    // The set is sorted by code, so the last link has the highest code; bits 12 to 16 of that
    // code, minus one, give the count, which is -1 when those bits are zero.
    return static_cast<int>((m_LexLinks.rbegin()->m_Code >> 12) & 0x1F) - 1;
}

std::vector<BYTE> CActItem::GetConnectedVideoSections() const
{
    if (auto* p = dynamic_cast<const CAddInfoQCMVideo*>(m_pAddInfo.get())) return p->m_Sections;
    return {};
}

bool CActItem::SpeechRecoSupported() const
{
    auto* p = dynamic_cast<const CAddInfoReco*>(m_pAddInfo.get());
    return p && p->m_Reco;
}

namespace {
const std::vector<BYTE>* Holes(const CActItem::CAddInfo* info)
{
    auto* p = dynamic_cast<const CActItem::CAddInfoType3*>(info);
    return p ? &p->m_Holes : nullptr;
}
}  // namespace

int CActItem::GetSentenceCount() const
{
    const std::vector<BYTE>* h = Holes(m_pAddInfo.get());
    return h ? static_cast<int>(h->size()) : 0;
}

int CActItem::GetSentenceHoleCount(int sentence) const
{
    const std::vector<BYTE>* h = Holes(m_pAddInfo.get());
    if (!h || sentence < 0 || sentence >= static_cast<int>(h->size())) return 0;
    return (*h)[sentence];
}

int CActItem::GetSentenceIndex(int hole) const
{
    const std::vector<BYTE>* h = Holes(m_pAddInfo.get());
    if (!h) return 0;
    // Hole numbers are zero-based and are placed by running totals of the per-sentence hole
    // counts. With counts 2 and 3, holes 0 and 1 are in sentence 0, holes 2 to 4 are in sentence
    // 1, and hole 5 or more gives -1. An item without this add-info gives 0.
    int sum = 0;
    for (size_t i = 0; i < h->size(); ++i) {
        sum += (*h)[i];
        if (sum > hole) return static_cast<int>(i);
    }
    return -1;
}

void CActItem::GetCrossWordInfo(BYTE* length, bool* sound) const
{
    // The outputs are left untouched when the item has no crossword add-info, so callers must
    // initialize them.
    if (auto* p = dynamic_cast<const CAddInfoType11*>(m_pAddInfo.get())) {
        *length = p->m_Length;
        *sound = p->m_Sound;
    }
}
