/*
 * Loads and saves one learner's lexical and grammar records as one file in the diagnosis folder,
 * falling back once to the newest older-layout profile when that file is absent. Load reads a
 * version number, then the lexical part from version 3 on and the grammar part from version 4 on.
 * Save and WriteSave write the current version with both parts through the ttb save helpers. Each
 * Set method changes the records through the lexical or grammar part and sends the same event to
 * the trace harness. Init must bind both parts before tests or exposures are recorded.
 */
#include "CProfile.h"
#include "FailureCause.h"

#include <new>
#include <vector>

#include "CException.h"
#include "CFile.h"
#include "CTraceSink.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "TTBArchive.h"

const char* const CProfile::FILE_NAME = "Profile.dgn";

namespace {

const char kOldFolder[] = "profiles\\";
const char kOldMap[] = "profiles\\profiles.map";
const char kOldPattern[] = "profiles\\*.pfl";

}  // namespace

void CProfile::Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic)
{
    m_Lex.Init(parms, detailed, synthetic);
    m_Gram.Init(parms, detailed, synthetic);
}

// Entries whose status cannot be read, and directories, are skipped; on equal times the first
// listed match stays, so files a.pfl and b.pfl both at time 100 give a.pfl.
CString CProfile::FindOldProfile(const CString& folder)
{
    std::vector<FileInfo> found;
    // A listing that fails is treated as no older profile and gives the empty path.
    if (!FindFiles(folder + kOldPattern, found)) return CString();
    CString newest;
    bool any = false;
    LONGLONG newestTime = 0;
    for (const FileInfo& match : found) {
        const CString path = folder + kOldFolder + match.name;
        FileInfo status;
        if (!GetFileStatus(path, status) || (status.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // A later match replaces the kept one only when strictly newer.
        if (!any || status.modifiedTime > newestTime) {
            newest = path;
            newestTime = status.modifiedTime;
            any = true;
        }
    }
    return newest;
}

bool CProfile::Load(CString folder, bool* takenOver)
{
    if (takenOver) *takenOver = false;
    // The folder is kept before anything is read, so Save and WriteSave target it even when this
    // Load fails.
    m_Folder = AddBackslash(folder);
    if (m_Folder.IsEmpty()) return true;
    CString path = m_Folder + FILE_NAME;
    bool older = false;
    // A folder that cannot be listed is not one without the profile.
    const ttb::Look look = ttb::LookAt(path);
    if (look == ttb::Look::failed) return false;
    // The older layout is only looked at when its map file exists.
    if (look == ttb::Look::absent && FileExists(m_Folder + kOldMap)) {
        path = FindOldProfile(m_Folder);
        // A map with no profile next to it is a profile not made yet.
        if (path.IsEmpty()) return true;
        older = true;
    }
    LONG version = 0;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            // A file or path that does not exist is a profile not made yet.
            if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath) return true;
            SetFailureCause(error, path);
            return false;
        }
        CArchive ar(&file, CArchive::load);
        // Each part's map is cleared before it is read and cleared again if its reading throws.
        ar >> version;
        // Versions 1 and 2 carry nothing that is read; any other unknown
        // version is refused rather than taken as an empty profile.
        if (version < 1 || version > VERSION) {
            ttb::SetVersionCause(path, version);
            return false;
        }
        // A version 3 file reads only the lexical part; the grammar records stay as they were
        // before Load.
        if (version > 2) m_Lex.Serialize(ar);
        if (version >= 4) m_Gram.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    } catch (const std::bad_alloc&) {
        SetFailureCause(path, "out of memory (the file may be damaged)");
        return false;
    }
    // Only an older-layout file above version 2 is taken over; a version 1 or 2 one is not
    // rewritten, so it is found again while Profile.dgn is missing.
    if (!older || version <= 2) return true;
    if (takenOver) {
        *takenOver = true;
        return true;
    }
    // Load answers true whether or not the copy is written (the cause stays
    // in the last error): the older layout stays and is taken over again at
    // the next Load.
    static_cast<void>(Save());
    return true;
}

bool CProfile::Save()
{
    CSaveFile save;
    // The commit runs only when writing succeeded, so a failed write never replaces the old file.
    return WriteSave(save) && ttb::CommitSave(save);
}

bool CProfile::WriteSave(CSaveFile& save)
{
    if (m_Folder.IsEmpty()) return false;
    // The parts are written in the order Load reads them: version, lexical, grammar.
    return ttb::WriteSave(save, m_Folder + FILE_NAME, [&](CArchive& ar) {
        ar << VERSION;
        m_Lex.Serialize(ar);
        m_Gram.Serialize(ar);
    });
}

void CProfile::ResetAndRemoveFile()
{
    // The records are cleared even without a folder; the file is deleted only when it exists.
    m_Lex.RemoveAll();
    m_Gram.RemoveAll();
    if (m_Folder.IsEmpty()) return;
    const CString path = m_Folder + FILE_NAME;
    if (FileExists(path)) DeleteFileForce(path);
}

bool CProfile::IsEmpty() const { return m_Lex.GetRecords().empty() && m_Gram.GetRecords().empty(); }

void CProfile::SetCompetenceTest(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date,
                                 CCompetence::TST_RESULT result)
{
    m_Lex.SetCompetenceTest(fn, writingForm, soundForm, type, date, result);
    // A zero exposure time with a real test time marks this trace event as a test.
    RerorovidTrace::TraceWork(m_pProbebench, fn, writingForm, soundForm, type, CTime(0), date, result);
}

void CProfile::SetCompetenceExposure(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date)
{
    m_Lex.SetCompetenceExposure(fn, writingForm, soundForm, type, date);
    // A zero test time and a zero result mark this trace event as an exposure.
    RerorovidTrace::TraceWork(m_pProbebench, fn, writingForm, soundForm, type, date, CTime(0),
                              CCompetence::TST_RESULT(0));
}

void CProfile::SetCompetenceTestG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date,
                                  CCompetence::TST_RESULT result)
{
    m_Gram.SetCompetenceTest(subpoint, keyword, type, date, result);
    // The keyword takes the writing-form place and 0 the sound-form place in the trace call.
    RerorovidTrace::TraceWork(m_pProbebench, subpoint, keyword, 0, type, CTime(0), date, result);
}

void CProfile::SetCompetenceExposureG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date)
{
    m_Gram.SetCompetenceExposure(subpoint, keyword, type, date);
    RerorovidTrace::TraceWork(m_pProbebench, subpoint, keyword, 0, type, date, CTime(0), CCompetence::TST_RESULT(0));
}

const CCompetence& CProfile::GetCompetence(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type) const
{
    // The FN's forms, as looked up, go to the lexical part, which answers with its shared empty
    // record when no record fits.
    return m_Lex.GetCompetence(m_Lex.GetComptcPt(fn), writingForm, soundForm, type);
}
