// Coursebase's glossary: the ten t_Glo_* tables of a discipline's glossary
// folder, read into ordered sets (the sounds and recognition data left on
// disk behind their .idx indexes when those exist), the rebuild of the
// sorted list and the letters, and every query slot of CGloV6.
// One object is used on one thread at a time.
#pragma once

#include "Export.h"

#include <set>
#include <vector>

#include "CGloV6.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CGloV6Impl : public CGloV6 {
public:
    CGloV6Impl();
    ~CGloV6Impl() override;

    bool Reserved19(DWORD a, DWORD b, DWORD c) override;
    bool Reserved20(CString s, DWORD a, DWORD b, DWORD c) override;
    bool Reserved21() override;
    // True and a copy; false with a reset record. The id's low 16 bits count.
    bool GetFN(DWORD id, CGloFN& fn) override;
    // The whole tables are not handed out: emptied, false.
    bool GetAllFNs(std::vector<CGloFN>& fns) override;
    bool GetAllFNsMap(FNSet& fns) override;
    CxWString GetFNWriting(WORD id) override;
    bool GetLink(DWORD fromId, DWORD toId, CGloLink& link) override;
    // The links of fromId by to id; true with none when greater from ids exist.
    bool GetLinks(DWORD fromId, std::vector<CGloLink>& links) override;
    bool Reserved29(DWORD a) override;
    bool Reserved30(DWORD a) override;
    bool GetWriting(WORD id, CGloWriting& writing) override;
    bool GetAllWritings(std::vector<CGloWriting>& writings) override;
    bool GetCloud(WORD id, CGloCloud& cloud) override;
    bool Reserved36(DWORD a) override;
    bool HasSound(WORD id) override;
    // From memory when the table is there, else one record read from the
    // table file at the index's offset. Ids 0 and 0xFFFF are refused.
    bool GetSound(WORD id, CGloSound& sound) override;
    bool Reserved39(DWORD a) override;
    bool HasReco(WORD id) override;
    bool GetReco(WORD id, CGloReco& reco) override;
    bool GetAllRecos(std::vector<CGloReco>& recos) override;
    // GetReco; with semicolons every "|" of the second text becomes ";".
    bool GetRecoText(WORD id, CGloReco& reco, bool semicolons) override;
    bool GetAllComments(std::vector<CGloComment>& comments) override;
    bool Reserved47(DWORD a, DWORD b) override;
    // "(a) [b] <c>": kind 1 in (), 3 in <>, others in [].
    CxWString GetComments(WORD fnId) override;
    // The kind-7 comment after its first "+", in braces.
    CxWString GetKind7Comment(WORD fnId) override;
    CxWString GetFNTranslation(WORD fnId, BYTE language) override;
    bool GetAllFNTranslations(std::vector<CGloFNTranslation>& translations) override;
    // Meanings joined by the language's separator.
    CxWString GetFNTranslationText(WORD fnId, BYTE language) override;
    bool GetTranslationLanguages(std::vector<BYTE>& languages) override;
    bool HasTranslationLanguage(BYTE language) override;
    bool GetAllSortedFNs(std::vector<CGloSortedFN>& sorted) override;
    bool GetLetter(WORD index, CGloLetter& letter) override;
    bool GetLevels(std::vector<BYTE>& levels, DWORD fromId1, DWORD fromId2) override;
    bool GetSemanticFamilies(std::vector<DWORD>& families, DWORD fromId1, DWORD fromId2) override;
    bool GetLetters(std::vector<CGloLetter>& letters) override;
    bool GetFNsByLetter(LetterLists& lists, DWORD family, BYTE category5, BYTE lowestLevel, BYTE highestLevel,
                        WORD letterIndex) override;
    bool GetLinkedFNsByLetter(LetterLists& lists, DWORD fromId1, DWORD fromId2, DWORD family, BYTE category5,
                              BYTE lowestLevel, BYTE highestLevel, WORD letterIndex) override;
    bool FindFNs(LetterLists& lists, CxWString text, BYTE category5, BYTE prefixOnly) override;
    // The sound's media path from m_SoundPathPattern when the sound is there.
    CString GetSoundFile(WORD id, BYTE quality) override;
    // As GetComments: kinds 1 and 7 in (), 3 in <>, 2 in [], others left out.
    CxWString GetDisplayComments(WORD fnId) override;

    CString GetFolder() const;
    // With a trailing backslash; an empty folder stays empty.
    void SetFolder(const CString& folder);
    // Sets the folder and reads the ten tables; false at the first that fails.
    bool Load(CString folder);
    // Writes the ten tables into the folder; false at the first that fails.
    // With an index the sounds and recognition data get their .idx files,
    // whose entries mark the records that pass the media check of qualities.
    bool Save(bool withIndex, const CxByteArray* qualities);

    // Adds the records of the glossary of sourceFolder to this one (this
    // glossary's records win on equal keys), rebuilds the sorted lists and
    // saves with the index into this glossary's folder. Refused when the two
    // cloud tables differ. False with the cause in error (and shown); the
    // folder and the tables are then as they were.
    bool MergeGlossary(const CString& sourceFolder, CString* error);

    // Read (true) or write (false) one table.
    bool SerializeFNs(bool load);
    bool SerializeWritings(bool load);
    bool SerializeLinks(bool load);
    bool SerializeClouds(bool load);
    bool SerializeFNTranslations(bool load);
    bool SerializeComments(bool load);
    bool SerializeSortedFNs(bool load);
    bool SerializeLetters(bool load);
    // Reading without withIndex takes the index when its file exists (the
    // table stays on disk); with it, or without an index file, the table is read.
    bool SerializeSounds(bool load, bool withIndex, const CxByteArray* qualities);
    bool SerializeRecos(bool load, bool withIndex, const CxByteArray* qualities);
    // The media check of the index writer.
    bool SoundFilesExist(const CGloSound& sound, const CxByteArray* qualities);
    bool RecoFilesExist(const CGloReco& reco, const CxByteArray* qualities);

    // The sorted list, the letters and the letter index of every kind-1 FN,
    // from the FN and writing tables; false only when a rebuild is under way.
    bool BuildSortedLists();
    // The sort writings and the kind-1 FNs in writing order; false when the
    // FN or the writing table is empty.
    bool CollectSortedFNs(SortedFNSet& sorted);

    // Insert records (a key already present keeps its record).
    void AddFNs(const std::vector<CGloFN>& fns);  // kind 1 only
    void AddWritings(const std::vector<CGloWriting>& writings);
    void AddSounds(const std::vector<CGloSound>& sounds);
    void AddLinks(const std::vector<CGloLink>& links);  // FN id 0 unless the flag is 1
    void AddRecos(const std::vector<CGloReco>& recos);
    void AddClouds(const std::vector<CGloCloud>& clouds);
    void AddFNTranslations(const std::vector<CGloFNTranslation>& translations);
    void AddSortedFNs(const std::vector<CGloSortedFN>& sorted);
    void AddLetters(const std::vector<CGloLetter>& letters);
    // Empties the tables and the offsets; the folder and versions stay.
    void ClearTables();

    std::set<CGloFN> m_FNs;
    std::set<CGloWriting> m_Writings;
    std::set<CGloSound> m_Sounds;  // empty when the table is kept on disk
    std::set<CGloLink> m_Links;
    std::set<CGloReco> m_Recos;    // empty when the table is kept on disk
    std::set<CGloCloud> m_Clouds;
    std::set<CGloFNTranslation> m_FNTranslations;
    std::set<CGloComment> m_Comments;
    std::set<CGloSortedFN> m_SortedFNs;
    std::set<CGloLetter> m_Letters;
    std::vector<DWORD> m_SoundOffsets;  // by id: offset in t_Glo_Sounds.set, all bits set when none
    std::vector<DWORD> m_RecoOffsets;   // the same for t_Glo_Reco1600.set
    CString m_Folder;
    LONG m_SoundVersion;  // 2 and above: the index tells which records are there
    LONG m_RecoVersion;

private:
    CString TablePath(const WCHAR* table, const char* extension) const;
    template <class Set>
    bool SerializePlain(bool load, const WCHAR* table, Set& records);
    template <class Set>
    bool ReadIndexed(const WCHAR* table, Set& records, std::vector<DWORD>& offsets, LONG& version, bool withIndex,
                     bool sounds);
    template <class Set, class Check>
    bool WriteIndexed(const WCHAR* table, const Set& records, bool withIndex, bool sounds, Check check);
    template <class Record>
    bool ReadOnDemand(const WCHAR* table, const std::vector<DWORD>& offsets, WORD id, Record& record);
    // The FNs of the links from fromId1 and fromId2 (any flag).
    std::set<WORD> LinkedFNs(DWORD fromId1, DWORD fromId2, bool* fromId1HasLinks) const;
    template <class Collect>
    bool CollectFromChosenFNs(DWORD fromId1, DWORD fromId2, Collect collect) const;
    bool FillLetterLists(LetterLists& lists, const std::set<WORD>* linked, DWORD family, BYTE category5,
                         BYTE lowestLevel, BYTE highestLevel, WORD letterIndex) const;
    // The comments of an FN with the brackets bracketsOf gives their kind (null: left out).
    template <class Brackets>
    CxWString JoinComments(WORD fnId, Brackets bracketsOf) const;
};
