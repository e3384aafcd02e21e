// A dictionary engine for tests: words, results and entries given in code,
// and a failure to inject at each operation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DicoEngine.h"

// Every block it hands out is one of its own members, so the pointers stay valid for the fake's
// lifetime; the Destroy methods do nothing.
class FakeDicoEngine : public Dico::Engine {
public:
    struct Seg {
        std::string text;
        BYTE category = 0;
        BYTE flags = Dico::NEW_STYLE;
        BYTE style = 0;
    };
    using Block = std::vector<Seg>;
    using Entry = std::vector<Block>;
    struct Found {
        std::string form;
        DWORD entry = 0;
    };

    // What the fake answers: the results of each word (as given, no folding)
    // and the blocks of each entry.
    std::map<std::string, std::vector<Found>> words;
    std::map<DWORD, Entry> entries;

    // Failures.
    bool failCreateSession = false, failStart = false, failCreateDictionary = false, failOpen = false;
    bool failCreateLookup = false, failCreateRetrieval = false, failRetrieve = false;
    // Counted down by LookUp, which fails while it is above zero.
    int failLookups = 0;  // the next n look-ups fail

    // What was asked.
    std::string lastPath;
    int lookups = 0;
    int opens = 0;
    std::vector<std::string> normalised;

    int CreateSession(Dico::SessionBlock** block) override
    {
        if (failCreateSession) return Dico::FAILED;
        *block = &m_session;
        return Dico::OK;
    }
    void DestroySession(Dico::SessionBlock*) override {}
    int ControlSession(Dico::SessionBlock*, int, int action) override
    {
        return action == Dico::ACTION_CREATE && failStart ? Dico::FAILED : Dico::OK;
    }
    int CreateDictionary(Dico::SessionBlock*, Dico::DictionaryBlock** block) override
    {
        if (failCreateDictionary) return Dico::FAILED;
        // Kept in unique_ptr so that earlier blocks stay put when the vector grows. Each gets id 7
        // and a word limit of 255.
        m_dictionaries.push_back(std::make_unique<Dico::DictionaryBlock>());
        m_dictionaries.back()->id = 7;
        m_dictionaries.back()->wordLimit = 255;
        *block = m_dictionaries.back().get();
        return Dico::OK;
    }
    void DestroyDictionary(Dico::DictionaryBlock*) override {}
    int ControlDictionary(Dico::DictionaryBlock* block, int, int action) override
    {
        // Only the create action counts as an open. lastPath joins directory and file name with no
        // separator added.
        if (action != Dico::ACTION_CREATE) return Dico::OK;
        ++opens;
        lastPath = std::string(block->path->directory) + block->path->fileName;
        return failOpen ? Dico::FAILED : Dico::OK;
    }
    // Returns this only as a non-null table.
    const void* CharacterTable(BYTE) override { return this; }
    int CreateLookup(Dico::DictionaryBlock*, Dico::LookupBlock** block) override
    {
        if (failCreateLookup) return Dico::FAILED;
        *block = &m_lookup;
        return Dico::OK;
    }
    void DestroyLookup(Dico::LookupBlock*) override {}
    void Normalise(const char* text, Dico::LookupBlock* block, int, const void*) override
    {
        // No folding: the word is copied as it is and zero-terminated, so LookUp can use
        // word.data() as a map key. wordLength leaves out the zero.
        std::string word(text);
        normalised.push_back(word);
        block->word.assign(word.begin(), word.end());
        block->word.push_back('\0');
        block->wordLength = static_cast<WORD>(word.size());
    }
    int LookUp(Dico::LookupBlock* block, int, int) override
    {
        // Counted and cleared before the failure check, so a failed look-up still counts and
        // leaves no results.
        ++lookups;
        block->results.clear();
        block->resultCount = 0;
        m_forms.clear();
        if (failLookups > 0) {
            --failLookups;
            return Dico::FAILED;
        }
        auto found = words.find(block->word.data());
        if (found != words.end()) {
            // All forms are stored before any c_str is taken, so growing m_forms cannot move
            // strings already pointed at. The pointers last until the next LookUp clears it.
            for (const Found& f : found->second) m_forms.push_back(f.form);
            for (size_t i = 0; i < found->second.size(); ++i)
                block->results.push_back(Dico::Result{found->second[i].entry, m_forms[i].c_str()});
        }
        block->resultCount = static_cast<WORD>(block->results.size());
        return Dico::OK;
    }
    int CreateRetrieval(Dico::DictionaryBlock*, Dico::RetrievalBlock** block) override
    {
        if (failCreateRetrieval) return Dico::FAILED;
        *block = &m_retrieval;
        return Dico::OK;
    }
    void DestroyRetrieval(Dico::RetrievalBlock*) override {}
    // Gives one block of the entry per call, tracked by m_next, which only ACTION_DESTROY resets.
    // A two-block entry answers OK, then LAST, then FAILED.
    int Retrieve(Dico::RetrievalBlock* block, int, int action) override
    {
        block->segments.clear();
        block->segmentCount = 0;
        if (action == Dico::ACTION_DESTROY) {
            m_next = 0;
            return Dico::OK;
        }
        auto found = entries.find(block->entry);
        // Fails when told to, for an unknown entry, or once all blocks have been given.
        if (failRetrieve || found == entries.end() || m_next >= found->second.size()) return Dico::FAILED;
        for (const Seg& s : found->second[m_next])
            block->segments.push_back(
                Dico::Segment{s.text.data(), static_cast<BYTE>(s.text.size()), s.category, s.flags, s.style});
        // Segment texts point into the entries map, so they stay valid while that entry is left
        // unchanged.
        block->segmentCount = static_cast<WORD>(block->segments.size());
        ++m_next;
        return m_next < found->second.size() ? Dico::OK : Dico::LAST;
    }

private:
    Dico::SessionBlock m_session;
    std::vector<std::unique_ptr<Dico::DictionaryBlock>> m_dictionaries;
    Dico::LookupBlock m_lookup;
    Dico::RetrievalBlock m_retrieval;
    std::vector<std::string> m_forms;
    size_t m_next = 0;
};
