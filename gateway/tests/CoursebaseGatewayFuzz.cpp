// The gateway over a course tree made of the input: the bytes before the
// first NUL are Content.ini, those after it the r0002000.ari of disciplines
// 1 to 3. Lists, opens, loads the lesson data, lends, closes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "CResourceInfos.h"
#include "Coursebase.h"
#include "FuzzFolder.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = FuzzFolder("gatewayfuzz");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    FuzzPut(folder + "/Content.ini", text.data(), split == std::string::npos ? size : split);
    for (const char* name : {"/D001", "/D002", "/D003"}) {
        std::error_code ec;
        std::filesystem::create_directories(folder + name, ec);
        const std::string path = folder + name + "/r0002000.ari";
        if (split == std::string::npos) std::filesystem::remove(path, ec);
        else FuzzPut(path, text.data() + split + 1, size - split - 1);
    }
    const CString root = UnmapPath(folder);

    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    static_cast<void>(cgGetDisciplines(root, &disciplines));
    if (cgOpen(root, 0)) {
        static_cast<void>(cgOpenDiagData(0, 0, 0));
        for (DWORD i = 0; i < disciplines.GetCount(); ++i) {
            CDisciplineKey key;
            key.m_dwDisciplineId = disciplines.GetKeyAt(i);
            key.m_dwRootKind = i % 3;
            CxArray<DWORD> types;
            if (CResourceInfos* infos = cgGetResourceInfos(&key)) static_cast<void>(infos->GetTypeIds(types));
            static_cast<void>(cgGetGlossary(&key));
            static_cast<void>(cgGetGrammar(&key));
            static_cast<void>(cgGetPathInfos(&key));
        }
        static_cast<void>(cgCloseDiagData());
    }
    cgClose();
    return 0;
}
