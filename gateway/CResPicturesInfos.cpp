/*
 * Builds and loads the picture collection's info file. Generate scans the type-1010 files into a
 * fresh CResPicturesInfos. For each picture it records the group byte, the picture's number under
 * that group, its entry, and its keywords in a case-insensitive word index. It then reorders the
 * group bytes by GroupRank and writes all six members through PicturesInfoFile. Load and
 * PicturesInfoFile::Serialize must list the members in the same order, or written files cannot be
 * read back.
 */
#include "CResPicturesInfos.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CArchive.h"
#include "CResInfoWriter.h"
#include "CResPictures.h"
#include "CodePage.h"
#include "ExchangeSort.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResPicturesInfos, CResPlainInfos)

namespace {

// The six members as the info file holds them.
class PicturesInfoFile : public CObject {
public:
    // Holds only a reference, so the infos must outlive the wrapper; Generate keeps both as locals
    // in one scope.
    explicit PicturesInfoFile(CResPicturesInfos& infos) : m_Infos(infos) {}

    void Serialize(CArchive& ar) override
    {
        // Same member order as Load; change both together.
        m_Infos.m_GroupOrder.Serialize(ar);
        m_Infos.m_Infos.Serialize(ar);
        m_Infos.m_Entries.Serialize(ar);
        m_Infos.m_Words.Serialize(ar);
        m_Infos.m_SimplifiedWords.Serialize(ar);
        m_Infos.m_WordPictures.Serialize(ar);
    }

private:
    CResPicturesInfos& m_Infos;
};

// What _wcsicmp compares: the units up to the first zero, A-Z folded.
std::u16string CaseKey(const CxWString& text)
{
    // Each unit is folded with towlower, so "Cat" and "CAT" both give "cat" and count as one word;
    // a null text gives an empty key.
    std::u16string key;
    for (const WCHAR* p = text; p && *p; ++p) key += towlower(*p);
    return key;
}

}  // namespace

CResPicturesInfos::CResPicturesInfos() = default;

CResPicturesInfos::~CResPicturesInfos() = default;

bool CResPicturesInfos::Load(const CString& file)
{
    return LoadThrough(file, [this](CArchive& ar) {
        m_GroupOrder.Serialize(ar);
        m_Infos.Serialize(ar);
        m_Entries.Serialize(ar);
        m_Words.Serialize(ar);
        m_SimplifiedWords.Serialize(ar);
        m_WordPictures.Serialize(ar);
    });
}

BYTE CResPicturesInfos::GroupRank(BYTE group)
{
    static constexpr BYTE kRanks[] = {6, 4, 7, 8, 1, 2, 5, 10, 9, 3};  // bytes 11 to 20
    // Bytes 0 to 10 all rank 0, so they come before every other group and keep their order met.
    if (group <= 10) return 0;
    // The table is indexed from 11, e.g. group 15 reads kRanks[4] = 1 and group 12 reads kRanks[1]
    // = 4.
    if (group <= 20) return kRanks[group - 11];
    // E.g. 21 ranks 11, above the highest rank of 11 to 20 (10); 255 gives 245, so no wrap.
    return BYTE(group - 10);
}

bool CResPicturesInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResPicturesInfos infos;
    // Empties the group order and sets its growth step (second argument) to 0.
    infos.m_GroupOrder.SetSize(0, 0);
    // Unsorted, so keys stay in the order first met instead of being sorted.
    infos.m_Infos.SetSorted(false);
    infos.m_Entries.SetSorted(false);

    // Indexed by the BYTE group, so 256 slots cover every value; the first sighting both appends
    // the byte and creates its number list.
    bool seenGroup[256] = {};
    // The position of each word by its case key, and the (position, number)
    // pairs already listed, so that each keyword costs the same whatever the
    // size of the index.
    std::unordered_map<std::u16string, DWORD> wordAt;
    // Position in the high 32 bits and number in the low 32, so pairs never collide, e.g. position
    // 2 and number 5 give 0x0000000200000005.
    std::unordered_set<ULONGLONG> listed;

    // One work object is reused for every file loaded.
    CResPictures work;
    // Damaged files are left out without changing the result.
    static_cast<void>(CResInfoWriter::Scan(scanFolder, CResPictures::TYPE_ID, [&](const CString& path, DWORD number) {
        if (!SerializeFile(path, false, work)) return true;
        const BYTE group = work.m_byGroup;
        CxArray<DWORD>* numbers;
        if (!seenGroup[group]) {
            seenGroup[group] = true;
            infos.m_GroupOrder.Add(group);
            numbers = infos.m_Infos.AddNew(group);
        } else {
            // Cannot miss: seenGroup is set only together with AddNew.
            numbers = infos.m_Infos.Find(group);
        }
        numbers->Add(number);

        for (DWORD k = 0; k < work.m_Keywords.GetCount(); ++k) {
            const CxWString& word = work.m_Keywords.GetAt(k)->m_Text;
            // A repeated word keeps its first position; a new one takes the current count. This
            // keeps m_Words, m_SimplifiedWords and m_WordPictures parallel. E.g. "Cat", "dog",
            // "CAT" give positions 0, 1, 0, and m_Words keeps "Cat".
            const auto [at, added] = wordAt.emplace(CaseKey(word), infos.m_Words.GetCount());
            if (added) {
                infos.m_Words.AddCopy(word);
                infos.m_SimplifiedWords.AddCopy(word.GetSimplified(0x01));
                infos.m_WordPictures.AddNew();
            }
            const DWORD position = at->second;
            // A picture is listed once per word, even when it carries the keyword twice or in
            // another case.
            if (listed.insert(ULONGLONG(position) << 32 | number).second) infos.m_WordPictures.GetAt(position)->Add(number);
        }

        CResPicturesEntry* entry = infos.m_Entries.AddNew(number);
        entry->m_Title.m_CodePage = work.m_FirstText.m_CodePage;
        entry->m_Title.m_Text = work.m_FirstText.m_Text;
        const CMultiLangText& from = work.m_FirstTranslations;
        // Starts the translations empty, then copies each key with its code page and text in the
        // source's order.
        entry->m_Translations.RemoveAll();
        for (DWORD i = 0; i < from.GetCount(); ++i) {
            CxWcpString* text = entry->m_Translations.Add(from.GetKeyAt(i));
            text->m_CodePage = from.GetAt(i)->m_CodePage;
            text->m_Text = from.GetAt(i)->m_Text;
        }
        return true;
    }));

    // The group bytes in display order: their ranks sorted, the bytes following.
    const DWORD n = infos.m_GroupOrder.GetSize();
    // The ranks are built parallel to m_GroupOrder. ExchangeSort sorts them and reports each swap,
    // so the group bytes move the same way. E.g. bytes met as 5, 12, 15 have ranks 0, 4, 1 and end
    // up as 5, 15, 12.
    CxArray<BYTE> ranks;
    for (DWORD i = 0; i < n; ++i) ranks.Add(GroupRank(infos.m_GroupOrder[i]));
    ExchangeSort(ranks.GetData(), n, [&](DWORD i, DWORD j) { infos.m_GroupOrder.Swap(i, j); });

    // The result is Write's alone, since skipped files never make it false.
    PicturesInfoFile file(infos);
    return CResInfoWriter::Write(destFolder, CResPictures::TYPE_ID, file, nullptr);
}
