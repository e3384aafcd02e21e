/*
 * Keeps a learner's test and exposure records per competence type, lexical ones by FN and form and
 * grammar ones by sub-point and keyword, and keeps shared rating counts in step. Each Set call
 * goes through Record, which rates the FN or sub-point before and after the change and hands both
 * ratings to the CRatingCounts object given to Init, so Init must come first. Both profiles rate
 * by one rule: bad share first, then good share. The lexical profile also caches each FN's stored
 * bytes and, once a whole store exists, rewrites only the FNs changed since.
 */
#include "CLexProfile.h"

#include <algorithm>

#include "CDiagnosisParms.h"
#include "CMemFile.h"
#include "CRatingCounts.h"
#include "CTTBDetailedData.h"

namespace {

// Shared rating rule over the bad, good and still-unexposed counts of n testable entries.
int Rate(WORD n, unsigned bad, unsigned good, unsigned badPct, unsigned goodPct, bool& toTest)
{
    // toTest starts true and is cleared only by a good rating; with no testable entries the rating
    // is 0.
    toTest = true;
    if (n == 0) return 0;
    // The bad share is checked first and percentages truncate: with n=7, 2 bad is 28%, under 30;
    // with n=10, 3 bad is 30% and rates 1.
    if (bad * 100 / n >= badPct) return 1;
    if (good * 100 / n >= goodPct) {
        toTest = false;
        return 2;
    }
    return 0;
}

}  // namespace

// ---- lexical -------------------------------------------------------------

void CLexProfile::Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic)
{
    // Record dereferences m_pDetailed, and m_pSynthetic whenever records are testable, without
    // checks, so these must be set before any Set call.
    m_pParms = parms;
    m_pDetailed = detailed;
    m_pSynthetic = synthetic;
}

const CLexProfile::CForms* CLexProfile::GetComptcPt(WORD fn) const
{
    auto it = m_Records.find(fn);
    return it == m_Records.end() ? nullptr : &it->second;
}

const CCompetence& CLexProfile::GetCompetence(const CForms* forms, WORD writingForm, WORD soundForm,
                                              CCompetence::TYPE type) const
{
    if (!forms) return m_Empty;
    // Medium 1 is looked up by sound form, others by writing form; any missing level gives the
    // shared m_Empty.
    auto form = forms->find(CCompetence::GetMedium(type) == 1 ? soundForm : writingForm);
    if (form == forms->end()) return m_Empty;
    auto rec = form->second.find(type);
    return rec == form->second.end() ? m_Empty : rec->second;
}

void CLexProfile::Serialize(CArchive& ar)
{
    // Loading replaces the records and clears m_StoredWhole, so the next store rebuilds the cached
    // bytes from all records.
    if (!ar.IsStoring()) {
        m_StoredWhole = false;
        m_Records.Serialize(ar);
        return;
    }
    std::vector<WORD> changed;  // in key order
    // Without a whole cache every FN counts as changed and the cache starts empty; otherwise only
    // the FNs recorded since the last store.
    if (!m_StoredWhole) {
        m_Stored.clear();
        m_StoredFNs.clear();
        m_StoredEnds.clear();
        changed.reserve(m_Records.size());
        for (const auto& entry : m_Records) changed.push_back(entry.first);
    } else {
        changed.assign(m_Changed.begin(), m_Changed.end());
    }
    // The changed FNs stored into memory, each flushed apart so that its bytes are known.
    CMemFile memory;
    std::vector<size_t> made;  // end of each changed FN's bytes in memory, 0 for an FN without records
    {
        CArchive out(&memory, CArchive::store);
        for (WORD fn : changed) {
            const auto found = m_Records.find(fn);
            if (found != m_Records.end()) {
                mapser::Store(out, found->first);
                mapser::Store(out, found->second);
                // Flushing after each FN makes memory's length that FN's end offset; an FN no
                // longer in the records writes nothing and gets 0.
                out.Flush();
            }
            made.push_back(found == m_Records.end() ? 0 : static_cast<size_t>(memory.GetLength()));
        }
        out.Close();
    }
    // The kept bytes with the changed FNs' put in their places.
    const std::vector<BYTE>& fresh = memory.GetData();
    std::vector<BYTE> bytes;
    std::vector<WORD> fns;
    std::vector<size_t> ends;
    bytes.reserve(m_Stored.size() + fresh.size());
    fns.reserve(m_Records.size());
    ends.reserve(m_Records.size());
    size_t next = 0;  // the first kept FN not yet copied
    // Copies the cached FNs from next up to upto-1 as one block and moves each end into the new
    // buffer as end - from + base.
    const auto copyKept = [&](size_t upto) {
        if (upto <= next) return;
        const size_t from = next ? m_StoredEnds[next - 1] : 0, base = bytes.size();
        bytes.insert(bytes.end(), m_Stored.begin() + static_cast<std::ptrdiff_t>(from),
                     m_Stored.begin() + static_cast<std::ptrdiff_t>(m_StoredEnds[upto - 1]));
        for (; next < upto; ++next) {
            fns.push_back(m_StoredFNs[next]);
            ends.push_back(m_StoredEnds[next] - from + base);
        }
    };
    size_t freshFrom = 0;
    // Both lists ascend by FN, so one pass merges them: cached FNs 2, 5, 9 ending at 10, 25, 40,
    // with FN 5 changed to 12 fresh bytes, give FN 2 at 0..10, FN 5 at 10..22 and FN 9 copied from
    // 25..40 to end at 37.
    for (size_t k = 0; k < changed.size(); ++k) {
        const WORD fn = changed[k];
        const size_t at = static_cast<size_t>(
            std::lower_bound(m_StoredFNs.begin(), m_StoredFNs.end(), fn) - m_StoredFNs.begin());
        copyKept(at);
        // The old bytes of a changed FN are skipped, so it is replaced, or dropped when it has no
        // records.
        if (next < m_StoredFNs.size() && m_StoredFNs[next] == fn) ++next;
        if (made[k] == 0) continue;
        bytes.insert(bytes.end(), fresh.begin() + static_cast<std::ptrdiff_t>(freshFrom),
                     fresh.begin() + static_cast<std::ptrdiff_t>(made[k]));
        freshFrom = made[k];
        fns.push_back(fn);
        ends.push_back(bytes.size());
    }
    copyKept(m_StoredFNs.size());
    m_Stored.swap(bytes);
    m_StoredFNs.swap(fns);
    m_StoredEnds.swap(ends);
    m_Changed.clear();
    m_StoredWhole = true;
    // The record count is followed by the cached bytes in one block; loading reads them back
    // through m_Records.Serialize.
    ar << static_cast<DWORD>(m_Records.size());
    if (!m_Stored.empty()) ar.Write(m_Stored.data(), static_cast<UINT>(m_Stored.size()));
}

template <typename Change>
void CLexProfile::Record(WORD fn, WORD form, CCompetence::TYPE type, CTime date, Change change)
{
    // Changes are tracked only while a whole cache exists; otherwise the next store rewrites
    // everything anyway.
    if (m_StoredWhole) m_Changed.insert(fn);
    CCompetence& rec = m_Records[fn][form][type];
    // With no testable records in the detailed data the change is applied without touching the
    // rating counts.
    WORD n = m_pDetailed->CountLexRecords(fn, type);
    if (n == 0) {
        change(rec);
        return;
    }
    bool oldExpose, oldTest, newExpose, newTest;
    // The old rating is taken before the change and the new one after, so the counts can move the
    // FN from its old status and flags to its new ones.
    int oldStatus = GetFNStatusFor1Comptc(fn, GetComptcPt(fn), n, date, type, oldExpose, oldTest);
    change(rec);
    int newStatus = GetFNStatusFor1Comptc(fn, GetComptcPt(fn), n, date, type, newExpose, newTest);
    m_pSynthetic->UpdateFNCounts(fn, type, oldStatus, oldExpose, oldTest, newStatus, newExpose, newTest);
}

void CLexProfile::SetCompetenceTest(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date,
                                    CCompetence::TST_RESULT result)
{
    // kNoFN records nothing.
    if (fn == kNoFN) return;
    WORD form = CCompetence::GetMedium(type) == 1 ? soundForm : writingForm;
    Record(fn, form, type, date, [&](CCompetence& c) { c.SetTest(date, result); });
}

void CLexProfile::SetCompetenceExposure(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type,
                                        CTime date)
{
    if (fn == kNoFN) return;
    WORD form = CCompetence::GetMedium(type) == 1 ? soundForm : writingForm;
    Record(fn, form, type, date, [&](CCompetence& c) { c.SetExposure(date); });
}

CLexProfile::FN_STATUS CLexProfile::GetFNStatusFor1Comptc(WORD fn, const CForms* forms, WORD testable, CTime date,
                                                          CCompetence::TYPE type, bool& toExpose,
                                                          bool& toTest) const
{
    // An FN with no records is undecided and wanted for both exposure and test.
    if (!forms) {
        toExpose = toTest = true;
        return FN_UNDECIDED;
    }
    unsigned bad = 0, good = 0;
    int remaining = testable;
    for (const auto& [form, types] : *forms) {
        auto rec = types.find(type);
        // Only forms holding a record of this type that the detailed data also lists are counted.
        if (rec == types.end() || !m_pDetailed || !m_pDetailed->HasLexRecord(fn, form, &type)) continue;
        int result = rec->second.GetResult(date);
        if (result == 1) ++bad;
        else if (result == 2) ++good;
        // remaining starts at the testable count and drops for each counted form whose exposure
        // need is not 2; toExpose holds while it is nonzero.
        if (rec->second.GetExpoNeed() != 2) --remaining;
    }
    toExpose = remaining != 0;
    unsigned badPct = m_pParms ? m_pParms->GetVal(CDiagnosisParms::BadContextFormsPct) : 30;
    unsigned goodPct = m_pParms ? m_pParms->GetVal(CDiagnosisParms::GoodContextFormsPct) : 50;
    // E.g. testable 4, three counted forms rated good, good, bad, none with exposure need 2:
    // remaining 1, bad 25% is under 30, good 50% reaches 50, so status 2 and both flags false.
    int status = Rate(testable, bad, good, badPct, goodPct, toTest);
    if (status == 2) toExpose = false;
    return static_cast<FN_STATUS>(status);
}

// ---- grammar -------------------------------------------------------------

void CGramProfile::Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic)
{
    m_pParms = parms;
    m_pDetailed = detailed;
    m_pSynthetic = synthetic;
}

const CGramProfile::CKeywords* CGramProfile::GetComptcPt(DWORD subpoint) const
{
    auto it = m_Records.find(subpoint);
    return it == m_Records.end() ? nullptr : &it->second;
}

const CCompetence& CGramProfile::GetCompetence(const CKeywords* keywords, BYTE keyword, CCompetence::TYPE type) const
{
    if (!keywords) return m_Empty;
    auto kw = keywords->find(keyword);
    if (kw == keywords->end()) return m_Empty;
    auto rec = kw->second.find(type);
    return rec == kw->second.end() ? m_Empty : rec->second;
}

template <typename Change>
void CGramProfile::Record(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date, Change change)
{
    // Unlike the lexical profile, nothing is marked changed here; the old and new ratings are
    // taken around the change in the same order.
    CCompetence& rec = m_Records[subpoint][keyword][type];
    WORD n = m_pDetailed->CountGramRecords(subpoint, type);
    if (n == 0) {
        change(rec);
        return;
    }
    bool oldExpose, oldTest, newExpose, newTest;
    int oldStatus = GetSPStatusFor1Comptc(subpoint, GetComptcPt(subpoint), n, date, type, oldExpose, oldTest);
    change(rec);
    int newStatus = GetSPStatusFor1Comptc(subpoint, GetComptcPt(subpoint), n, date, type, newExpose, newTest);
    m_pSynthetic->UpdateSPCounts(subpoint, type, oldStatus, oldExpose, oldTest, newStatus, newExpose, newTest);
}

void CGramProfile::SetCompetenceTest(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date,
                                     CCompetence::TST_RESULT result)
{
    Record(subpoint, keyword, type, date, [&](CCompetence& c) { c.SetTest(date, result); });
}

void CGramProfile::SetCompetenceExposure(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date)
{
    Record(subpoint, keyword, type, date, [&](CCompetence& c) { c.SetExposure(date); });
}

CGramProfile::SP_STATUS CGramProfile::GetSPStatusFor1Comptc(DWORD subpoint, const CKeywords* keywords, WORD testable,
                                                            CTime date, CCompetence::TYPE type, bool& toExpose,
                                                            bool& toTest) const
{
    if (!keywords) {
        toExpose = toTest = true;
        return SP_UNDECIDED;
    }
    unsigned bad = 0, good = 0;
    int remaining = testable;
    for (const auto& [keyword, types] : *keywords) {
        auto rec = types.find(type);
        // Grammar records in the detailed data are keyed by subpoint*100 + keyword; e.g. sub-point
        // 1234567 with keyword 5 gives 123456705.
        if (rec == types.end() || !m_pDetailed || !m_pDetailed->HasGramRecord(subpoint * 100 + keyword, &type))
            continue;
        int result = rec->second.GetResult(date);
        if (result == 1) ++bad;
        else if (result == 2) ++good;
        if (rec->second.GetExpoNeed() != 2) --remaining;
    }
    toExpose = remaining != 0;
    // Without parameters the thresholds default to 30 and 50, as for the lexical profile.
    unsigned badPct = m_pParms ? m_pParms->GetVal(CDiagnosisParms::BadKeywordsPct) : 30;
    unsigned goodPct = m_pParms ? m_pParms->GetVal(CDiagnosisParms::GoodKeywordsPct) : 50;
    int status = Rate(testable, bad, good, badPct, goodPct, toTest);
    if (status == 2) toExpose = false;
    return static_cast<SP_STATUS>(status);
}
