// Section 10700 of a learner's mail: the learner's data files (options file
// 10701, tracking files in 10702, diagnosis files in 10703, options update
// file 10704, learning-path files in 11705), each named by its file name.
#pragma once

#include "CString.h"
#include "CStringArray.h"
#include "CxWcpStringArray.h"
#include "Types.h"

class CMailItem;

class CMailItemUserFiles {
public:
    // Embeds the files; the result is that of the tracking, diagnosis and
    // learning-path files (the options files are carried when they exist).
    static bool Write(CMailItem& item, const CStringArray& tracking, const CStringArray& diagnosis,
                      const CString& optionsFile, const CStringArray& learningPath, const CString& optionsUpdate);
    // Counts and names of the carried files; false without section 10700.
    bool Read(CMailItem& item, WORD& tracking, WORD& diagnosis, WORD& options, WORD& learningPath, WORD& update);

    bool ExtractTrackingFile(CMailItem& item, DWORD index, const char* destination);
    bool ExtractDiagFile(CMailItem& item, DWORD index, const char* destination);
    bool ExtractLearningPathFile(CMailItem& item, DWORD index, const char* destination);
    static bool ExtractOptionsIniFile(CMailItem& item, const char* destination);
    static bool ExtractOptionsUpdFile(CMailItem& item, const char* destination);

    CxWcpStringArray m_TrackingNames;
    CxWcpStringArray m_DiagNames;
    CxWcpStringArray m_LearningPathNames;

private:
    bool ExtractCarried(CMailItem& item, WORD section, const CxWcpStringArray& names, DWORD index,
                        const char* destination);
};
