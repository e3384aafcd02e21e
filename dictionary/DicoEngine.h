// The dictionary engine beneath the session: blocks made by a block manager,
// requests on them with action codes, and the answers the session tests
// (0 done or more to come, 4 the last block, 8 failure).
#pragma once

#include <vector>

#include "Types.h"

namespace Dico {

// Answers.
constexpr int OK = 0;
constexpr int LAST = 4;
constexpr int FAILED = 8;

// Block kinds.
constexpr int BLOCK_SESSION = 510;
constexpr int BLOCK_DICTIONARY = 520;
constexpr int BLOCK_LOOKUP = 540;
constexpr int BLOCK_RETRIEVAL = 555;

// Requests and actions.
constexpr int REQUEST_CONTROL = 100;  // start / stop the engine, open / close a dictionary
constexpr int REQUEST_LOOKUP = 240;
constexpr int REQUEST_RETRIEVE = 495;
constexpr int ACTION_CREATE = 470;  // create, start, open, look up
constexpr int ACTION_DESTROY = 480; // destroy, stop, close, end an entry
constexpr int ACTION_NEXT = 490;    // the next block of an entry

// Segment flags and style bits.
constexpr BYTE NEW_LINE = 0x01;
constexpr BYTE SPACE_BEFORE = 0x02;
constexpr BYTE NEW_STYLE = 0x04;
constexpr BYTE STYLE_VALID = 0x08;
constexpr BYTE STYLE_BOLD = 0x01;
constexpr BYTE STYLE_ITALIC = 0x02;
constexpr BYTE STYLE_UNDERLINE = 0x04;
constexpr BYTE STYLE_STRIKEOUT = 0x08;

// The byte that stands for the ligature "oe" in segment text.
constexpr unsigned char OE = 247;

constexpr int DIRECTORY_SIZE = 261;

// A piece of entry text, in the ANSI code page.
struct Segment {
    const char* text = nullptr;
    BYTE count = 0;
    BYTE category = 0;
    BYTE flags = 0;
    BYTE style = 0;
};

// Where the dictionary is: its folder and its file name.
struct PathRecord {
    char directory[DIRECTORY_SIZE] = {};
    const char* fileName = nullptr;
};

struct Result {
    DWORD entry = 0;
    const char* form = nullptr;  // ANSI code page
};

struct SessionBlock {};

struct DictionaryBlock {
    const PathRecord* path = nullptr;
    WORD openParameter = 0;
    DWORD options = 0;
    WORD id = 0;           // set by the engine
    WORD wordLimit = 0;    // longest look-up word in bytes, set by the engine
    BYTE charSet = 0;      // set by the engine
};

struct LookupBlock {
    WORD flag = 0;
    WORD dictionaryId = 0;
    WORD reserved = 0;
    std::vector<char> word;  // the normalised word, terminated
    WORD wordLength = 0;
    WORD resultCount = 0;  // set by the look-up
    std::vector<Result> results;
};

struct RetrievalBlock {
    WORD dictionaryId = 0;
    BYTE reserved = 0;
    DWORD bufferSize = 0;
    WORD mode = 0;
    DWORD entry = 0;
    DWORD position = 0;
    WORD segmentCount = 0;  // set by each block read
    std::vector<Segment> segments;
};

// The engine's operations. Blocks belong to the engine; a block made inside
// another is destroyed before it.
class Engine {
public:
    virtual ~Engine() = default;

    virtual int CreateSession(SessionBlock** block) = 0;
    virtual void DestroySession(SessionBlock* block) = 0;
    // Start (ACTION_CREATE) or stop (ACTION_DESTROY) the engine.
    virtual int ControlSession(SessionBlock* block, int request, int action) = 0;

    virtual int CreateDictionary(SessionBlock* session, DictionaryBlock** block) = 0;
    virtual void DestroyDictionary(DictionaryBlock* block) = 0;
    // Open (ACTION_CREATE) the dictionary its path record names, or close it.
    virtual int ControlDictionary(DictionaryBlock* block, int request, int action) = 0;
    // The table the normaliser uses for the dictionary's character set.
    virtual const void* CharacterTable(BYTE charSet) = 0;

    virtual int CreateLookup(DictionaryBlock* dictionary, LookupBlock** block) = 0;
    virtual void DestroyLookup(LookupBlock* block) = 0;
    // Normalises the ANSI text into the look-up block's word and length.
    virtual void Normalise(const char* text, LookupBlock* block, int flags, const void* table) = 0;
    virtual int LookUp(LookupBlock* block, int request, int action) = 0;

    virtual int CreateRetrieval(DictionaryBlock* dictionary, RetrievalBlock** block) = 0;
    virtual void DestroyRetrieval(RetrievalBlock* block) = 0;
    // ACTION_NEXT: the next block of segments of the entry set in the block
    // (OK: more follow, LAST: the last one, FAILED: none); ACTION_DESTROY ends it.
    virtual int Retrieve(RetrievalBlock* block, int request, int action) = 0;
};

}  // namespace Dico
