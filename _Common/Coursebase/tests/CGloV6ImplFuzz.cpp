// A glossary folder whose one file (a .set table or a .idx index, chosen by
// the first byte) holds arbitrary bytes: Load, then every query, the
// on-demand reads of sounds and recognition data included.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CGloV6Impl.h"
#include "CNotifier.h"
#include "LanguageTable.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

// Indexed by data[0] % 12. originals uses the same order, so index i names both the file that is
// overwritten and the bytes that are put back.
const char* const kFiles[] = {
    "t_Glo_FNs.set",      "t_Glo_Writings.set", "t_Glo_Links.set",          "t_Glo_Cloud1600.set",
    "t_Glo_Sounds.set",   "t_Glo_Reco1600.set", "t_Glo_FNTranslations.set", "t_Glo_Comments.set",
    "t_Glo_FNSorted.set", "t_Glo_FNLetter.set", "t_Glo_Sounds.idx",         "t_Glo_Reco1600.idx",
};

// Message boxes of unbalanced parentheses answered at once, unlogged.
struct QuietNotifier : CNotifier {
    // Only MessageBox is overridden. Returning IDOK at once means no input can leave the run
    // waiting on a dialog.
    int MessageBox(const char*, const char*, UINT) override { return IDOK; }
};

// linux is the folder on this system. windows is the same folder mapped by UnmapPath, with the
// trailing backslash that SetFolder and Load are given here. originals holds each file's saved
// bytes in kFiles order.
struct Folder {
    std::string linux;
    CString windows;
    std::string originals[12];
};

// A small glossary saved with its indexes; its CRC entries are dropped so
// that the damaged files are read to their end.
Folder& TheFolder()
{
    // Built on the first call only. The function-local static keeps the folder and its original
    // bytes for every later input.
    static std::unique_ptr<Folder> folder([] {
        static QuietNotifier quiet;
        // The notifier is installed before any glossary call, so the message boxes of every later
        // run reach it.
        SetNotifier(&quiet);
        auto* f = new Folder;
        f->linux = FuzzFolder("glofuzz");
        f->windows = UnmapPath(f->linux.c_str()) + "\\";
        CGloV6Impl g;
        g.SetFolder(f->windows);
        g.m_Language = GetLanguageFromCode("FRA");
        for (WORD id = 1; id <= 6; ++id) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_wSoundId = id;
            fn.m_bKind = 1;
            fn.m_bLevel = static_cast<BYTE>(id % 3);
            fn.m_bFlag = 2;
            fn.m_SemFamilies = {50301};
            fn.m_GramCategories = {50000};
            g.m_FNs.insert(fn);
            CGloWriting w(id);
            w.m_strText = id % 2 ? u"\u00e9cole" : u"la maison";
            g.m_Writings.insert(w);
            CGloSound s(id);
            s.m_bKind = 4;
            s.m_strText1 = u"s";
            g.m_Sounds.insert(s);
            CGloReco r(id);
            r.m_bKind = 3;
            r.m_strText2 = u"a|b";
            g.m_Recos.insert(r);
            CGloLink l(1000, id);
            l.m_wFNId = id;
            l.m_bFNFlag = 1;
            g.m_Links.insert(l);
            CGloComment c(id);
            c.m_nKind = 7;
            c.m_strText = u"x + y";
            g.m_Comments.insert(c);
            CGloFNTranslation t(17, id);
            t.m_strText = u"a\x7f" u"b";
            g.m_FNTranslations.insert(t);
        }
        g.BuildSortedLists();
        g.Save(true, nullptr);
        std::filesystem::remove(f->linux + "/CRCFile.ini");
        // The new INI keeps only the two Version entries, both 2, so the index files are still
        // taken as version 2.
        std::ofstream(f->linux + "/CRCFile.ini") << "[Main]\r\nVersion_t_Glo_Sounds.idx=2\r\nVersion_t_Glo_Reco1600.idx=2\r\n";
        // Each file is read back after the save so that the target can restore it after every
        // input.
        for (int i = 0; i < 12; ++i) {
            std::ifstream in(f->linux + "/" + kFiles[i], std::ios::binary);
            f->originals[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return f;
    }());
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the file, so an input needs at least that byte. The rest may be empty,
    // which gives an empty file.
    if (size < 1) return 0;
    Folder& folder = TheFolder();
    const int which = data[0] % 12;
    const std::string path = folder.linux + "/" + kFiles[which];
    // Only the chosen file is replaced with the input bytes; the other eleven stay as saved.
    FuzzPut(path, data + 1, size - 1);
    {
        CGloV6Impl g;
        g.m_Language = GetLanguageFromCode("FRA");
        // Load's result is ignored, so every query also runs on a glossary that loaded only in
        // part.
        g.Load(folder.windows);
        CGloSound sound;
        CGloReco reco;
        // Ids 0 to 11 go past the six saved records, so id 0 and ids without a record are queried
        // as well.
        for (WORD id = 0; id < 12; ++id) {
            g.GetSound(id, sound);
            g.GetReco(id, reco);
            g.HasSound(id);
            g.HasReco(id);
            g.GetRecoText(id, reco, true);
        }
        CGloV6::LetterLists lists;
        g.GetFNsByLetter(lists, 50300, 1, 1, 2, 0);
        g.GetLinkedFNsByLetter(lists, 1000, 0, 0, 0, 0, 0, 1);
        // The queries reuse values that the saved glossary holds: links from id 1000, families
        // near 50301, translation language 17, and a search text that the saved writings contain.
        g.FindFNs(lists, u"ECO", 0, 0);
        std::vector<CGloLink> links;
        g.GetLinks(1000, links);
        std::vector<BYTE> levels;
        g.GetLevels(levels, 0, 0);
        std::vector<DWORD> families;
        g.GetSemanticFamilies(families, 1000, 0);
        for (WORD id = 0; id < 8; ++id) {
            g.GetComments(id);
            g.GetDisplayComments(id);
            g.GetKind7Comment(id);
            g.GetFNTranslationText(id, 17);
            g.GetFNDescription(DWORD(id));
        }
        // The rebuild runs only when the replaced file is the FN, writing, sorted or letter table
        // (indexes 0, 1, 8 and 9).
        if (which < 2 || which == 8 || which == 9) g.BuildSortedLists();
    }
    // The saved bytes go back only after the glossary's scope has ended, so each input starts from
    // the same folder.
    FuzzPut(path, folder.originals[which].data(), folder.originals[which].size());
    return 0;
}
