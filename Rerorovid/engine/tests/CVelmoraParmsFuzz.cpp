// Fuzz target of the readers of outside bytes of the settings table: the
// archive form (from memory and from a file, with the same values), the
// settings file and the name=value texts. The first byte picks the reader. A reader never changes the values when it fails on a
// damaged archive, and no stored value holds a line break.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CArchive.h"
#include "CFile.h"
#include "CMemFile.h"
#include "CVelmoraParms.h"
#include "FuzzFolder.h"
#include "PathMap.h"
#include "RegistryStore.h"
#include "VelmoraKeys.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool NoLineBreaks(const CVelmoraParms& p)
{
    CString name, value;
    for (POSITION pos = p.m_Values.GetStartPosition(); pos;) {
        p.m_Values.GetNextAssoc(pos, name, value);
        if (value.str().find_first_of("\r\n") != std::string::npos) return false;
    }
    return true;
}

// True when the text form carries every value as it stands: no ";" inside
// a value and no blank at either end (SetFromLine trims).
bool Reversible(const CVelmoraParms& p)
{
    CString name, value;
    for (POSITION pos = p.m_Values.GetStartPosition(); pos;) {
        p.m_Values.GetNextAssoc(pos, name, value);
        const std::string& v = value.str();
        if (v.find(';') != std::string::npos) return false;
        if (!v.empty() && (std::isspace(static_cast<unsigned char>(v.front())) ||
                           std::isspace(static_cast<unsigned char>(v.back()))))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string f = FuzzFolder("parmsfuzz");
        ::setenv("VELMORA_REGISTRY_DIR", (f + "/registry").c_str(), 1);
        ResetRegistryStore();
        return f;
    }();
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 3;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    CVelmoraParms p;
    Check(p.Init(VelmoraKeys, true, "Fuzz"));
    Check(p.SetInt(KEYi_Skill, 4, true));

    if (mode == 0) {
        const CString before = p.ToText();
        CVelmoraParms fromFile(p);
        {
            CMemFile file(reinterpret_cast<const BYTE*>(rest.data()), rest.size());
            CArchive ar(&file, CArchive::load);
            try {
                p.Serialize(ar);
            } catch (CArchiveException&) {
                Check(p.ToText() == before);
            }
            ar.Abort();
        }
        // Read from a file, the archive gives the same values.
        FuzzPut(folder + "/parms.bin", rest.data(), rest.size());
        {
            CFile file(UnmapPath(folder + "/parms.bin"), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
            CArchive ar(&file, CArchive::load);
            try {
                fromFile.Serialize(ar);
            } catch (CArchiveException&) {
                Check(fromFile.ToText() == before);
            }
            ar.Abort();
        }
        Check(fromFile.ToText() == p.ToText());
        CString s;
        for (int id = 0; id <= 91; ++id) p.GetString(id, &s, true);
        p.SaveToFile(UnmapPath(folder + "/saved.ini"));
        CVelmoraParms q;
        Check(q.Init(VelmoraKeys, false, "Fuzz"));
        q.LoadFromFile(UnmapPath(folder + "/saved.ini"), true);
        Check(NoLineBreaks(q));
    } else if (mode == 1) {
        p.SetFromText(CString(rest), (size & 1) != 0);
        Check(NoLineBreaks(p));
        // The text of the values, applied back, changes none of them.
        const CString text = p.ToText();
        CVelmoraParms copy(p);
        copy.SetFromText(text);
        if (Reversible(p)) Check(copy.IsEqual(p));
        CString s;
        for (int id = 0; id <= 91; ++id) p.GetString(id, &s, true);
    } else {
        {
            std::ofstream out(folder + "/user.ini", std::ios::binary | std::ios::trunc);
            out << rest;
        }
        const CString path = UnmapPath(folder + "/user.ini");
        p.LoadFromFile(path, (size & 1) != 0);
        Check(NoLineBreaks(p));
        p.UpdateFile(path);
        CVelmoraParms q;
        Check(q.Init(VelmoraKeys, true, "Fuzz"));
        q.LoadFromFile(path, true);
        Check(NoLineBreaks(q));
    }
    return 0;
}
