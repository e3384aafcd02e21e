// The dictionary session: one per library, over a dictionary engine. It
// loads a dictionary, looks words up, reads entries segment by segment and
// draws them into a metafile or writes them as HTML. The status records the
// last failure; in a refused status (4, 5, 8, 9) the calls do nothing.
#pragma once

#include <memory>

#include "CDC.h"
#include "CFont.h"
#include "CString.h"
#include "CStringArray.h"
#include "DicoEngine.h"
#include "MetaFileDC.h"

class CDicoSession {
public:
    enum Status {
        STARTED = 0,       // engine started, no dictionary
        OPEN = 1,          // dictionary open
        FOUND = 2,         // last look-up succeeded (it may have found nothing)
        START_FAILED = 4,  // refused
        OPEN_FAILED = 5,   // refused until a dictionary loads
        LOOKUP_FAILED = 6,
        BLOCK_FAILED = 8,  // refused
        NO_FILE = 9,       // refused until a dictionary loads
    };
    static constexpr int SLOTS = 13;

    // Binds the trace library and starts the engine.
    explicit CDicoSession(std::unique_ptr<Dico::Engine> engine);
    ~CDicoSession();
    CDicoSession(const CDicoSession&) = delete;
    CDicoSession& operator=(const CDicoSession&) = delete;

    int GetStatus() const { return m_status; }
    Dico::Engine& GetEngine() { return *m_engine; }
    Dico::DictionaryBlock* GetDictionaryBlock() const { return m_dictionary; }
    const Dico::LookupBlock* GetLookupBlock() const { return m_lookup; }

    bool ChargerDico(const CString& path);
    bool ContexteVersNeutre(const CString& word, CStringArray*& forms);
    bool TypeDeMotEnContexte(const CString& word, CStringArray*& forms, CStringArray*& types);
    bool EstUnVerbe(const CString& word);
    void InitEnum();
    bool GetWordFromIndex(int index, char* buffer, int length);

    void PreparerPolice(const CFont& font);
    HMETAFILE Traduire(const CString& word, const CDC& dc, int width);
    void GetInfoMetafile(int* widest, int* height, int* lines, int* lineHeight) const;
    bool SetBalises(const CStringArray& open, const CStringArray& close);
    CString GetHTMLDefinition(const CString& word);

    // The slot of an engine category code.
    static int SlotOf(BYTE category);
    // Replaces the first occurrence of the first entity of the table found in text.
    static void DecodeHtmlEntity(CString& text);
    const LOGFONT& GetSlotFont(int slot) const { return m_fonts[slot]; }
    COLORREF GetSlotColor(int slot) const { return m_colors[slot]; }

private:
    bool Refused() const;
    // Looks word up; the status afterwards.
    int LookUp(const CString& word, bool traced = false);
    // Reads an entry: calls segment(const Dico::Segment&) for every segment and
    // blockEnd() after every block; false when nothing could be read.
    template <typename OnSegment, typename OnBlockEnd>
    bool ReadEntry(DWORD entry, OnSegment segment, OnBlockEnd blockEnd);
    HMETAFILE DrawEntries(const CDC& dc, int width);
    void DeleteMetaFile();
    // A level-0 message to the trace library, when it is bound.
    void Trace(const char* text, int line) const;

    COLORREF m_colors[SLOTS] = {};
    LOGFONT m_fonts[SLOTS] = {};
    CMetaFileDC m_metaDC;
    HMETAFILE m_metaFile = nullptr;
    int m_lines = 0;
    int m_lineHeight = 0;
    int m_widest = 0;
    int m_status = STARTED;
    std::unique_ptr<Dico::Engine> m_engine;
    Dico::SessionBlock* m_session = nullptr;
    Dico::DictionaryBlock* m_dictionary = nullptr;
    bool m_dictionaryOpen = false;
    CString m_fileName;
    CString m_directory;
    Dico::LookupBlock* m_lookup = nullptr;
    Dico::RetrievalBlock* m_retrieval = nullptr;
    Dico::PathRecord m_path;
    CStringArray m_forms;
    CStringArray m_types;
    CStringArray m_openTags;
    CStringArray m_closeTags;
};
