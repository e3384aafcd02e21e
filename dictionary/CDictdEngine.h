// Our dictionary engine: dictd dictionaries (an ".index" and its ".dict.dz"
// or ".dict") read in place. Entry text (FreeDict's layout) is cut into
// segments: on the first line the head word, "/.../" pronunciation and
// "<...>" part of speech; each later line a new line, a leading "1." a
// definition number, the rest target text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDictData.h"
#include "CDictdIndex.h"
#include "DicoEngine.h"

class CDictdEngine : public Dico::Engine {
public:
    CDictdEngine();
    ~CDictdEngine() override;

    int CreateSession(Dico::SessionBlock** block) override;
    void DestroySession(Dico::SessionBlock* block) override;
    int ControlSession(Dico::SessionBlock* block, int request, int action) override;
    int CreateDictionary(Dico::SessionBlock* session, Dico::DictionaryBlock** block) override;
    void DestroyDictionary(Dico::DictionaryBlock* block) override;
    int ControlDictionary(Dico::DictionaryBlock* block, int request, int action) override;
    const void* CharacterTable(BYTE charSet) override;
    int CreateLookup(Dico::DictionaryBlock* dictionary, Dico::LookupBlock** block) override;
    void DestroyLookup(Dico::LookupBlock* block) override;
    void Normalise(const char* text, Dico::LookupBlock* block, int flags, const void* table) override;
    int LookUp(Dico::LookupBlock* block, int request, int action) override;
    int CreateRetrieval(Dico::DictionaryBlock* dictionary, Dico::RetrievalBlock** block) override;
    void DestroyRetrieval(Dico::RetrievalBlock* block) override;
    int Retrieve(Dico::RetrievalBlock* block, int request, int action) override;

    // The UTF-8 text of an entry of an open dictionary, as stored.
    [[nodiscard]] bool ReadEntryText(Dico::DictionaryBlock* block, DWORD entry, std::string& utf8);
    // "file: cause" of the last dictionary that failed to open or read; it is
    // also traced as an error, and the last error is set.
    const std::string& LastFailure() const { return m_failure; }

    // A segment as offsets into the text that Segment makes.
    struct Piece {
        std::size_t start = 0;
        BYTE count = 0;
        BYTE category = 0;
        BYTE flags = 0;
    };
    // Cuts FreeDict entry text into segments whose text (ANSI code page,
    // "oe" ligature as byte 247, a missing character as '?') goes into text.
    static void Segment(std::string_view utf8, std::string& text, std::vector<Piece>& pieces);
    // UTF-8 to the ANSI code page as segment text is converted.
    static std::string ToAnsi(std::string_view utf8);

    // Longest look-up word in bytes.
    static constexpr WORD WORD_LIMIT = 255;

private:
    struct Dictionary;
    struct Lookup;
    struct Retrieval;
    Dictionary* Find(Dico::DictionaryBlock* block) const;
    // Keeps and traces the cause of a failure, keeping the last error code; FAILED.
    // Records the cause ("FILE: reason") and traces it; with FILE also as the
    // thread's failure cause.
    int Fail(std::string cause, int line, const std::string& file = {});

    std::unique_ptr<Dico::SessionBlock> m_session;
    bool m_started = false;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
    std::vector<std::unique_ptr<Lookup>> m_lookups;
    std::vector<std::unique_ptr<Retrieval>> m_retrievals;
    WORD m_nextId = 1;
    std::string m_failure;
};
