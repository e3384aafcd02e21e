/*
 * Keeps counts of good, bad, to-test and to-expose items for each competence type and level, the
 * same counts split by lexical semantic family and by grammar category, and turns them into
 * weighted progress percentages. Init supplies the parameter, profile, goal, matching and lesson
 * objects that Rebuild, the updates and the totals read. Load fills the three tables from the
 * folder's file, or Rebuild recomputes them from the matching data and the learner profile.
 * UpdateFNCounts and UpdateSPCounts then adjust them one item at a time, and GetTotals,
 * GetSemFamTotals and GetGramCatTotals weigh them against the goal's level ranges.
 */
#include "CSyntheticProfile.h"
#include "FailureCause.h"

#include <new>

#include "CDiagnosisParms.h"
#include "CException.h"
#include "CFile.h"
#include "CGloV6.h"
#include "CGoal.h"
#include "CGramV6.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CTTBMatchingGoalData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

const char* const CSyntheticProfile::FILE_NAME = "SyntProf.dgn";

namespace {

// A tuning parameter; its default without parameters.
unsigned ParmOf(const CDiagnosisParms* parms, CDiagnosisParms::PARM_ID id)
{
    return parms ? parms->GetVal(id) : CDiagnosisParms::m_InfoTab[id].def;
}

// The weight of a competence type: "Coef_EE_ORTHO" to "Coef_CO_GR".
float CoefOfType(const CDiagnosisParms* parms, int type)
{
    // The parameter id is Coef_EE_ORTHO plus the type, so type 0 reads Coef_EE_ORTHO itself and
    // type 3 reads the id three further on.
    return float(ParmOf(parms, CDiagnosisParms::PARM_ID(CDiagnosisParms::Coef_EE_ORTHO + type)));
}

constexpr int kLastLexType = CCompetence::CO_LEX;
constexpr int kFirstGramType = CCompetence::EE_GRAM;
constexpr int kLastGramType = CCompetence::CO_GRAM;

// Both keep only the leading digits: FamilyOf(1234567) is 1230000 and CategoryOf(12345678) is
// 12000000, so all codes of one family or category share one key.
DWORD FamilyOf(DWORD code) { return code / 10000 * 10000; }
DWORD CategoryOf(DWORD code) { return code / 1000000 * 1000000; }

void Raise(WORD& counter) { ++counter; }
// A counter already 0 stays 0: records made by updates or a reset profile
// meet items rated before.
void Lower(WORD& counter)
{
    if (counter != 0) --counter;
}

void Count(CSyntheticProfile::CItemCounts& counts, int status, bool toExpose, bool toTest)
{
    // Status 2 counts as good and 1 as bad; any other status adds to neither, though the to-expose
    // and to-test flags still count.
    if (toExpose) Raise(counts.m_ToExpose);
    if (toTest) Raise(counts.m_ToTest);
    if (status == 2) Raise(counts.m_Good);
    else if (status == 1) Raise(counts.m_Bad);
}

// The goal's level range of the type, when it has one.
bool LevelRange(const CGoal& goal, int type, int& min, int& max)
{
    min = goal.GetCompetenceLevelMin(CCompetence::TYPE(type));
    max = goal.GetCompetenceLevelMax(CCompetence::TYPE(type));
    // A bound of 0 or an inverted range means the goal sets no level for this type, and every
    // caller skips the type.
    return min != 0 && max != 0 && max >= min;
}

}  // namespace

bool CSyntheticProfile::CItemCounts::IsReached(const CDiagnosisParms* parms, float* ratio) const
{
    // An empty total counts as reached, but the ratio is not written, so callers preset it.
    if (m_Total == 0) return true;
    // The percent is truncated: 30 good of 50 gives 60, and against a GoodOnAvailablePct of 80 the
    // ratio is 0.75 and the level is not reached. A threshold of 0 is met by any percent, so the
    // division below never sees a zero.
    const WORD percent = WORD(DWORD(m_Good) * 100 / m_Total);
    const unsigned good = ParmOf(parms, CDiagnosisParms::GoodOnAvailablePct);
    if (percent >= good) {
        if (ratio) *ratio = 1.0f;
        return true;
    }
    if (ratio) *ratio = float(percent) / float(good);
    return false;
}

void CSyntheticProfile::CItemCounts::Serialize(CArchive& ar)
{
    // The field order is the file format; loading reads the same order.
    if (ar.IsStoring()) ar << m_Good << m_Bad << m_ToTest << m_ToExpose << m_Total;
    else ar >> m_Good >> m_Bad >> m_ToTest >> m_ToExpose >> m_Total;
}

void CSyntheticProfile::Init(const CDiagnosisParms* parms, const CProfile* profile, const CGoal* goal,
                             const CTTBMatchingGoalData* matching, const CLessonsData* lessons,
                             CProbebenchInt* harness)
{
    m_pParms = parms;
    m_pProfile = profile;
    m_pGoal = goal;
    m_pMatching = matching;
    m_pLessons = lessons;
    m_pProbebench = harness;
}

bool CSyntheticProfile::Load(CString folder, bool reset)
{
    // The folder is kept even on reset, so a later Save writes there.
    m_Folder = AddBackslash(folder);
    if (reset) {
        ResetAndRemoveFile();
        return true;
    }
    // With no folder nothing is read, the counts stay as they are, and the call still succeeds.
    if (m_Folder.IsEmpty()) return true;
    // The file is read into locals and swapped in only after all three tables are read, so a bad
    // file leaves the current counts intact.
    TypeCounts comptc;
    CodeCounts semFams, gramCats;
    try {
        CFile file(m_Folder + FILE_NAME, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load, 4096);
        LONG version;
        ar >> version;
        // Counts of another version are not read: they are rebuilt from the
        // learner's other files, so the profile starts empty.
        if (version != VERSION) {
            ResetCounts();
            return true;
        }
        comptc.Serialize(ar);
        semFams.Serialize(ar);
        gramCats.Serialize(ar);
        ar.Close();
    } catch (const CFileException& e) {
        // A missing file or path is not a failure; the counts stay as they were.
        if (e.m_cause == CFileException::fileNotFound || e.m_cause == CFileException::badPath) return true;
        SetFailureCause(e, m_Folder + FILE_NAME);
        return false;
    } catch (const CException& e) {
        SetFailureCause(e, m_Folder + FILE_NAME);
        return false;
    } catch (const std::bad_alloc&) {
        // A damaged count can ask for a huge allocation; this is reported as a failure of the
        // file.
        SetFailureCause(m_Folder + FILE_NAME, "out of memory (the file may be damaged)");
        return false;
    }
    m_ComptcCounts.swap(comptc);
    m_SemFamCounts.swap(semFams);
    m_GramCatCounts.swap(gramCats);
    return true;
}

bool CSyntheticProfile::Save() const
{
    CSaveFile save;
    // CommitSave runs only when WriteSave succeeded.
    return WriteSave(save) && ttb::CommitSave(save);
}

bool CSyntheticProfile::WriteSave(CSaveFile& save) const
{
    if (m_Folder.IsEmpty()) return false;
    return ttb::WriteSave(save, m_Folder + FILE_NAME, [this](CArchive& ar) {
        // The version goes first, as Load expects; the casts let the non-const Serialize methods
        // run from this const method.
        ar << VERSION;
        const_cast<TypeCounts&>(m_ComptcCounts).Serialize(ar);
        const_cast<CodeCounts&>(m_SemFamCounts).Serialize(ar);
        const_cast<CodeCounts&>(m_GramCatCounts).Serialize(ar);
    });
}

void CSyntheticProfile::ResetCounts()
{
    m_ComptcCounts.clear();
    m_SemFamCounts.clear();
    m_GramCatCounts.clear();
}

void CSyntheticProfile::ResetAndRemoveFile()
{
    ResetCounts();
    if (m_Folder.IsEmpty()) return;
    const CString path = m_Folder + FILE_NAME;
    // Only an existing file is deleted; an empty folder skips deletion.
    if (FileExists(path)) DeleteFileForce(path);
}

void CSyntheticProfile::UpdateItemCounts(CItemCounts& counts, int oldStatus, bool oldToExpose, bool oldToTest,
                                         int newStatus, bool newToExpose, bool newToTest)
{
    // A flag moves the counter by one only when it changes. m_Total is never touched here; only
    // Rebuild sets it.
    if (oldToExpose != newToExpose) newToExpose ? Raise(counts.m_ToExpose) : Lower(counts.m_ToExpose);
    if (oldToTest != newToTest) newToTest ? Raise(counts.m_ToTest) : Lower(counts.m_ToTest);
    if (oldStatus == newStatus) return;
    // Unrated (0) moving to any status but 2 counts as bad, while 1 or 2 moving to 0 only lowers
    // the old counter. For example, 1 to 2 lowers m_Bad and raises m_Good. An old status outside 0
    // to 2 changes only the flags.
    switch (oldStatus) {
    case 0:
        if (newStatus == 2) Raise(counts.m_Good);
        else Raise(counts.m_Bad);
        break;
    case 1:
        Lower(counts.m_Bad);
        if (newStatus == 2) Raise(counts.m_Good);
        break;
    case 2:
        Lower(counts.m_Good);
        if (newStatus == 1) Raise(counts.m_Bad);
        break;
    default:
        break;
    }
}

void CSyntheticProfile::UpdateFNCounts(WORD fn, CCompetence::TYPE type, int oldStatus, bool oldToExpose,
                                       bool oldToTest, int newStatus, bool newToExpose, bool newToTest)
{
    // A form with no testable lexical record of this type changes nothing, as Rebuild skips such
    // types.
    if (!m_pMatching || m_pMatching->m_DetailedData.CountLexRecords(fn, type) == 0) return;
    CGloV6* glossary = m_pLessons ? m_pLessons->GetGloV6Ptr() : nullptr;
    CGloFN record;
    if (!glossary || !glossary->GetFN(fn, record)) return;
    // The form's level picks the entry of the type's table, reached by indexing.
    const BYTE level = record.m_bLevel;
    UpdateItemCounts(m_ComptcCounts[type][level], oldStatus, oldToExpose, oldToTest, newStatus, newToExpose,
                     newToTest);
    for (DWORD code : record.m_SemFamilies) {
        const DWORD family = FamilyOf(code);
        // Families for which the matching counts no item of this type and level are left out.
        if (m_pMatching->m_ElementCounts.GetLexSemFamCount(family, type, level) == 0) continue;
        UpdateItemCounts(m_SemFamCounts[family][type][level], oldStatus, oldToExpose, oldToTest, newStatus,
                         newToExpose, newToTest);
    }
}

void CSyntheticProfile::UpdateSPCounts(DWORD subpoint, CCompetence::TYPE type, int oldStatus, bool oldToExpose,
                                       bool oldToTest, int newStatus, bool newToExpose, bool newToTest)
{
    if (!m_pMatching || m_pMatching->m_DetailedData.CountGramRecords(subpoint, type) == 0) return;
    CGramV6* grammar = m_pLessons ? m_pLessons->GetGramV6Ptr() : nullptr;
    CGramSubpoint record;
    if (!grammar || !grammar->GetSubpoint(subpoint, record)) return;
    const BYTE level = record.m_bLevel;
    UpdateItemCounts(m_ComptcCounts[type][level], oldStatus, oldToExpose, oldToTest, newStatus, newToExpose,
                     newToTest);
    const DWORD category = CategoryOf(record.m_dwCategory);
    // The category is skipped when the matching counts no item of it for this type and level.
    if (m_pMatching->m_ElementCounts.GetGramCatCount(category, type, level) == 0) return;
    UpdateItemCounts(m_GramCatCounts[category][type][level], oldStatus, oldToExpose, oldToTest, newStatus,
                     newToExpose, newToTest);
}

void CSyntheticProfile::Rebuild()
{
    m_ComptcCounts.clear();
    m_SemFamCounts.clear();
    m_GramCatCounts.clear();
    // Without matching, profile or lessons, the tables stay empty.
    if (!m_pMatching || !m_pProfile || !m_pLessons) return;
    // The time is taken once, so every item is judged at the same moment.
    const CTime now = CTime::GetCurrentTime();
    const CTTBDetailedData& detailed = m_pMatching->m_DetailedData;
    const CTTBElementCounts& elements = m_pMatching->m_ElementCounts;

    if (CGloV6* glossary = m_pLessons->GetGloV6Ptr()) {
        // 0xFFFF both starts the walk, since GetNextFN(0xFFFF) gives the first form, and marks its
        // end.
        for (WORD fn = m_pMatching->GetNextFN(0xFFFF); fn != 0xFFFF; fn = m_pMatching->GetNextFN(fn)) {
            CGloFN record;
            if (!glossary->GetFN(fn, record)) continue;
            const BYTE level = record.m_bLevel;
            const CLexProfile::CForms* forms = m_pProfile->GetLexComptcPt(fn);
            for (int t = 0; t <= kLastLexType; ++t) {
                const auto type = CCompetence::TYPE(t);
                const WORD testable = detailed.CountLexRecords(fn, type);
                if (testable == 0) continue;
                bool toExpose = false, toTest = false;
                const int status = m_pProfile->GetFNStatusFor1Comptc(fn, forms, testable, now, type, toExpose, toTest);
                CItemCounts& counts = m_ComptcCounts[type][level];
                // A first visit finds m_Total 0 and takes the number of items of this type and
                // level from the element counts. m_Total is thus the number of items available,
                // not visited, and IsReached measures good answers against it.
                if (counts.m_Total == 0) counts.m_Total = elements.GetLexCount(type, level);
                Count(counts, status, toExpose, toTest);
                // A form counts once per family code, so two codes of one family count it twice
                // there.
                for (DWORD code : record.m_SemFamilies) {
                    const DWORD family = FamilyOf(code);
                    CItemCounts& fam = m_SemFamCounts[family][type][level];
                    if (fam.m_Total == 0) fam.m_Total = elements.GetLexSemFamCount(family, type, level);
                    Count(fam, status, toExpose, toTest);
                }
            }
        }
    }

    if (CGramV6* grammar = m_pLessons->GetGramV6Ptr()) {
        // 0xFFFFFFFF plays the same start-and-end role for grammar subpoints.
        for (DWORD sp = m_pMatching->GetNextSP(0xFFFFFFFF); sp != 0xFFFFFFFF; sp = m_pMatching->GetNextSP(sp)) {
            CGramSubpoint record;
            if (!grammar->GetSubpoint(sp, record)) continue;
            const BYTE level = record.m_bLevel;
            const DWORD category = CategoryOf(record.m_dwCategory);
            const CGramProfile::CKeywords* keywords = m_pProfile->GetGramComptcPt(sp);
            for (int t = kFirstGramType; t <= kLastGramType; ++t) {
                const auto type = CCompetence::TYPE(t);
                const WORD testable = detailed.CountGramRecords(sp, type);
                if (testable == 0) continue;
                bool toExpose = false, toTest = false;
                const int status =
                    m_pProfile->GetSPStatusFor1Comptc(sp, keywords, testable, now, type, toExpose, toTest);
                CItemCounts& counts = m_ComptcCounts[type][level];
                if (counts.m_Total == 0) counts.m_Total = elements.GetGramCount(type, level);
                Count(counts, status, toExpose, toTest);
                CItemCounts& cat = m_GramCatCounts[category][type][level];
                if (cat.m_Total == 0) cat.m_Total = elements.GetGramCatCount(category, type, level);
                Count(cat, status, toExpose, toTest);
            }
        }
    }
}

bool CSyntheticProfile::RebuildAll()
{
    const DWORD start = GetTickCount();
    Rebuild();
    // A failed save keeps the old file, with its cause in the last error.
    const bool saved = m_Folder.IsEmpty() || Save();
    // The trace call may change the last error; saving and restoring it keeps the save's cause for
    // the caller.
    const DWORD error = GetLastError();
    if (m_pProbebench) {
        RerorovidTrace::TraceFormat(m_pProbebench, "UpdateSyntheticProfile duration : %dms",
                                    int(GetTickCount() - start));
    }
    SetLastError(error);
    return saved;
}

void CSyntheticProfile::Verify() const
{
    // The scratch object has the same sources but no folder, so the rebuild is timed and traced
    // while this object's counts and file stay as they are.
    CSyntheticProfile scratch;
    scratch.Init(m_pParms, m_pProfile, m_pGoal, m_pMatching, m_pLessons, m_pProbebench);
    // No folder: nothing saved.
    static_cast<void>(scratch.RebuildAll());
}

const CSyntheticProfile::CItemCounts* CSyntheticProfile::GetComptcLevelCounts(const TypeCounts& counts,
                                                                              CCompetence::TYPE type, BYTE level)
{
    // find, not indexing, so lookups never add entries; a missing type or level gives nullptr.
    auto levels = counts.find(type);
    if (levels == counts.end()) return nullptr;
    auto found = levels->second.find(level);
    return found == levels->second.end() ? nullptr : &found->second;
}

const CSyntheticProfile::CItemCounts* CSyntheticProfile::GetComptcLevelCounts(CCompetence::TYPE type,
                                                                              BYTE level) const
{
    return GetComptcLevelCounts(m_ComptcCounts, type, level);
}

bool CSyntheticProfile::GetTotals(BYTE* total, BYTE* ee, BYTE* ce, BYTE* eo, BYTE* co, BYTE* lexical,
                                  BYTE* grammatical) const
{
    BYTE* const outputs[] = {total, ee, ce, eo, co, lexical, grammatical};
    for (BYTE* out : outputs) {
        if (out) *out = kNoValue;
    }
    // With no goal, an empty goal or empty tables, every output keeps kNoValue and the call still
    // succeeds.
    if (!m_pGoal || m_pGoal->IsEmpty() || IsEmpty()) return true;

    float value[10] = {};
    float coef[10] = {};
    // value[j] is the type's coefficient times its mean ratio over the goal levels that have
    // counts. A type with no such level keeps coefficient 0 and drops out of every group.
    for (int j = 0; j < 10; ++j) {
        int min, max;
        if (!LevelRange(*m_pGoal, j, min, max)) continue;
        float sum = 0;
        int levels = 0;
        for (int level = min; level <= max; ++level) {
            const CItemCounts* counts = GetComptcLevelCounts(CCompetence::TYPE(j), BYTE(level));
            if (!counts) continue;
            // The ratio starts at 0 because IsReached does not write it for an empty total.
            float ratio = 0;
            counts->IsReached(m_pParms, &ratio);
            sum += ratio;
            ++levels;
        }
        if (levels == 0) continue;
        coef[j] = CoefOfType(m_pParms, j);
        // For example, ratios 1.0 and 0.5 on two levels with coefficient 3 give 3 × 0.75 = 2.25.
        value[j] = coef[j] * (sum / float(levels));
    }

    // Types of each output, in the order of the outputs.
    static const std::vector<int> kGroups[] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 6}, {2, 7}, {3, 4, 8}, {5, 9}, {0, 1, 2, 3, 4, 5}, {6, 7, 8, 9},
    };
    // Each output is its group's sum of values over its sum of coefficients, times 100, truncated.
    // With only type 0 as above, total, ee and lexical get 2.25 × 100 / 3 = 75; a group whose
    // coefficients sum to 0 keeps kNoValue.
    for (size_t g = 0; g < std::size(outputs); ++g) {
        float values = 0, coefs = 0;
        for (int j : kGroups[g]) {
            values += value[j];
            coefs += coef[j];
        }
        if (coefs != 0 && outputs[g]) *outputs[g] = BYTE(values * 100 / coefs);
    }
    return true;
}

void CSyntheticProfile::GetCodeTotals(const CodeCounts& codes, int firstType, int lastType, bool semFams,
                                      unsigned threshold, std::vector<DWORD>* codesOut,
                                      std::vector<BYTE>* percentages) const
{
    // m_pGoal is dereferenced without a check; both public callers test it first. Results are
    // appended, so the out vectors keep what they held.
    for (const auto& [code, types] : codes) {
        // For semantic families, code 0 and families the goal does not cover are skipped.
        if (semFams && (code == 0 || !m_pGoal->SemFamMatchesGoal(code))) continue;
        float sum = 0, coefs = 0;
        DWORD codeTotal = 0;
        for (int t = firstType; t <= lastType; ++t) {
            int min, max;
            if (!LevelRange(*m_pGoal, t, min, max)) continue;
            const auto type = CCompetence::TYPE(t);
            DWORD levelTotal = 0, weighted = 0;
            for (int level = min; level <= max; ++level) {
                // A code's own totals weight the type-wide ratio of the same level. Own totals 4
                // and 6 at levels with ratios 0.5 and 1.0 give weighted 2 + 6 = 8 of 10, so 0.8
                // times the coefficient. The cast truncates at each level.
                const CItemCounts* own = GetComptcLevelCounts(types, type, BYTE(level));
                if (!own) continue;
                levelTotal += own->m_Total;
                codeTotal += own->m_Total;
                const CItemCounts* all = GetComptcLevelCounts(type, BYTE(level));
                if (!all) continue;
                float ratio = 0;
                all->IsReached(m_pParms, &ratio);
                weighted += DWORD(float(own->m_Total) * ratio);
            }
            if (levelTotal == 0) continue;
            const float coef = CoefOfType(m_pParms, t);
            sum += float(weighted) / float(levelTotal) * coef;
            coefs += coef;
        }
        // codeTotal sums the code's own totals over all types and levels, and a code with fewer
        // items than the threshold is dropped. A code kept with no level total gets 0%.
        if (codeTotal < threshold) continue;
        codesOut->push_back(code);
        percentages->push_back(coefs == 0 ? 0 : BYTE(sum * 100 / coefs));
    }
}

bool CSyntheticProfile::GetSemFamTotals(std::vector<DWORD>* families, std::vector<BYTE>* percentages) const
{
    // Null outputs fail; a missing goal succeeds with nothing appended.
    if (!families || !percentages) return false;
    if (!m_pGoal) return true;
    GetCodeTotals(m_SemFamCounts, 0, kLastLexType, true,
                  ParmOf(m_pParms, CDiagnosisParms::NotionCountMinForSemFam), families, percentages);
    return true;
}

bool CSyntheticProfile::GetGramCatTotals(std::vector<DWORD>* categories, std::vector<BYTE>* percentages) const
{
    if (!categories || !percentages) return false;
    if (!m_pGoal) return true;
    GetCodeTotals(m_GramCatCounts, kFirstGramType, kLastGramType, false,
                  ParmOf(m_pParms, CDiagnosisParms::NotionCountMinForGramCat), categories, percentages);
    return true;
}
