/*
 * Drives an external English grammar engine, loaded as a library, behind the shared
 * grammatical-corrector interface. Open turns the language into a dialect flag, and InitEngine
 * allocates an init buffer and a user buffer, fills them with settings, the data-file name and the
 * module folder, loads the library and calls Ginit. Analyse feeds the trimmed text to GCS piece by
 * piece, and after each piece CollectMessages turns the messages the engine left in the user
 * buffer into errors through Gmessage. Close and the destructor end the engine with Gterm and free
 * the buffers, and three lookup tables turn engine results into statuses.
 */
#include "CEnglishCorrector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CxCriticalException.h"
#include "StringHelpers.h"

using namespace EnglishEngine;

namespace {

// The constructor stores this list as the drop codes, with its count taken from the array size, so
// a code added here needs no other change.
const int kDropCodes[] = {2, 7, 8, 21, 22, 51, 101, 103, 115, 116, 191, 192, 221, 224,
                          226, 227, 228, 229, 230, 232, 234, 235, 236, 238, 111, 113, 107, 112};
const int kExtendCodes[] = {106, 114};

// Engine results and the status each gives; any other gives CS_ENGINE_ERROR.
const int kGinitStatus[][2] = {{0, 0}, {-12, 0}, {-63, 7}, {-54, 8}, {-11, 8}, {-41, 14}, {-40, 14},
                               {-30, 14}, {-21, 14}, {-20, 15}, {-37, 17}, {-15, 18}};
// Analyse consults this for any GCS result other than 0, 1 and 3, which it handles itself; for
// example, a result of 2 gives status 12 and -99 gives CS_ENGINE_ERROR.
const int kGCSStatus[][2] = {{-11, 8}, {-54, 10}, {2, 12}, {-10, 13}, {-43, 14}, {-41, 14}, {-40, 14},
                             {-52, 15}, {-42, 15}, {-51, 16}, {-50, 16}, {-17, 17}, {-15, 18}};
const int kGtermStatus[][2] = {{0, 0}, {-60, 0}, {-63, 7}, {-11, 8}, {-54, 10}, {-55, 14}, {-15, 18}};

// A row of the rule-class catalogue; a null name marks the one row that RuleClassText prints from
// kRecord161 instead of formatting name and description.
struct SRuleClass {
    int code;
    const char* name;
    const char* description;
};

// RuleClassText scans this linearly and takes the first row with a matching code, so codes must
// stay unique while their order is free.
const SRuleClass kRuleClasses[] = {
    {1, "G_SPELLING", "Spelling"},
    {2, "G_END_OF_LINE_HYPH", "End-of-line hyphenation"},
    {3, "G_CAPITALIZATION", "Capitalization"},
    {4, "G_DOUBLED_WORD", "Doubled word"},
    {6, "G_ARTICLE_AGREEMENT", "Article agreement"},
    {7, "G_COMPOUNDING", "Word compounding"},
    {8, "G_OPEN_CLOSED", "Spell as one word or two words"},
    {21, "G_FORMAT", "Format"},
    {22, "G_PUNCTUATION", "Punctuation"},
    {23, "GESL_PUNCT", "Punctuation (ESL)"},
    {25, "GESL_MASS_COUNT", "Nouns: mass or count?"},
    {30, "GESL_PAST_TENSE", "Incorrect use of past tense"},
    {31, "GESL_IF_SENTENCES", "Conditional sentences"},
    {32, "GESL_CONTINUOUS", "Continuous or simple tense"},
    {33, "GESL_TENSES", "Verb tenses"},
    {34, "GESL_MAKE_DO", "Expressions with 'make' and 'do'"},
    {35, "GESL_INF_GERUND", "Infinitive or gerund?"},
    {36, "GESL_INVERSION", "Subject-verb inversion"},
    {37, "GESL_YES_NO", "Syntax in yes-no questions"},
    {38, "GESL_WH_QUESTIONS", "Syntax of Wh-Questions"},
    {39, "GESL_COMPARATIVE", "Comparative and superlative"},
    {40, "GESL_REFLEX", "Reflexive pronoun errors"},
    {41, "GESL_SOME_ANY", "'Some' or 'any'?"},
    {42, "GESL_PRED_ONLY", "Predicate adjectives"},
    {43, "GESL_PREC_ADVERBS", "Adverb placement"},
    {44, "GESL_LY_ADVERBS", "Adverbs or adjectives"},
    {45, "GESL_PAST_PART_ONE", "Nouns or past participle (1)"},
    {46, "GESL_PAST_PART_TWO", "Nouns or past participles (2)"},
    {47, "GESL_NONST_PREP", "Preposition errors (ESL)"},
    {48, "GESL_MISSING_PREP", "Missing prepositions (ESL)"},
    {49, "GESL_UNNECES_PREP", "Extraneous prepositions (ESL)"},
    {50, "GESL_NOUNS", "Nouns: plural or singular?"},
    {51, "GESL_MISSING_ART", "Missing article"},
    {52, "GESL_UNNECES_ART", "Unnecessary articles"},
    {53, "GESL_NONST_ART", "Nonstandard articles"},
    {54, "GESL_PRONOUNS", "rrors (ESL)"},
    {55, "GESL_IT_THERE", "Errors with 'it' and 'there'"},
    {56, "GESL_WORD_FORMS", "Errors in word form"},
    {70, "GESL_IDIOMS", "Idiomatic expressions"},
    {101, "G_SPELL_NONST", "Nonstandard Spelling"},
    {102, "G_SP_PHRASE", "Misspelled expressions"},
    {103, "G_FOR_SPELL", "Foreign words and expressions"},
    {104, "G_EXP_NONST", "Nonstandard expressions"},
    {105, "G_PREP_NONST", "Nonstandard prepositions"},
    {106, "G_NEG_NONST", "Nonstandard negatives (eg double)"},
    {107, "G_ONE_NP_CONSIST", "Noun phrase consistency -- general"},
    {108, "G_TWO_NP_CONSIST", "Noun phrase consistency -- triggered"},
    {109, "G_VG_CONSIST", "Verb group consistency"},
    {110, "G_ONE_SUBJ_VERB", "Subject verb concord -- general"},
    {111, "G_TWO_SUBJ_VERB", "Subject verb concord -- triggered"},
    {112, "G_PRONOUN", "Pronouns"},
    {113, "G_MODIF_NONST", "Nonstandard modifiers"},
    {114, "G_CLAUSE", "Clause"},
    {115, "G_USAGE_NONST", "Nonstandard usage"},
    {116, "G_CCW", "Commonly Confused Words"},
    {117, "G_NOUN_MODIF_ORDER", "Word order errors"},
    {118, "G_WORD_FORM", "Word form errors"},
    {161, nullptr, nullptr},
    {175, "GJP_SIM_WORDS_RL", "Similiar words r/l (JP ESL)"},
    {176, "GJP_MISTRANS1", "Mistranslations (JP ESL)"},
    {191, "G_SIMILAR_WORDS", "Similar words"},
    {192, "G_HOMOPHONE", "Sound-alike words"},
    {221, "G_ONE_WORDY", "Wordy expressions"},
    {222, "G_TWO_WORDY", "Wordy expressions"},
    {223, "G_REDUNDANT", "Redundant expressions"},
    {224, "G_INFORMAL_USAGE", "Informal expressions"},
    {225, "G_CLICHE", "Cliches"},
    {226, "G_OVERUSED_PHRASE", "Overused phrases"},
    {227, "G_STOCK_PHRASE", "Stock phrases"},
    {228, "G_WEAK_MODIFIER", "Weak modifiers"},
    {229, "G_VAGUE_QUANTIFIER", "Vague quantifiers"},
    {230, "G_UNNECES_PREP", "Unnecessary prepositions"},
    {231, "G_JARGON", "Jargon words or expressions"},
    {232, "G_WD_CHOICE", "Word choice"},
    {233, "G_ARCHAIC", "Archaic words or expressions"},
    {234, "G_SEXIST", "Sexist words or expressions"},
    {235, "G_GENDER_SPECIFIC", "Gender-specific words or expressions"},
    {236, "G_PASSIVE", "Passive-voice verbs"},
    {237, "G_CONTRACTION", "Contractions"},
    {238, "G_STYLE_SETTINGS", "Style Parameters"},
    {255, "G_SYSTEM_MESSAGES", "System messages"},
};

// The one record that differs from the 56-character layout.
const char kRecord161[] = "GESL_SIMWORDS       Similar words (ESL)\t\t          ";

bool IsAccepted(int result, std::initializer_list<int> accepted)
{
    for (int a : accepted)
        if (result == a) return true;
    return false;
}

// Writes through memcpy so the offset needs no int alignment; the bytes are in host order and
// width.
void PutInt(unsigned char* buffer, size_t offset, int value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

int GetInt(const unsigned char* buffer, size_t offset)
{
    int value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

// Engine buffers keep pointer-sized slots at fixed offsets; this and PutPointer copy host pointers
// in and out without alignment requirements.
void* GetPointer(const unsigned char* buffer, size_t offset)
{
    void* value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

void PutPointer(unsigned char* buffer, size_t offset, const void* value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

}  // namespace

// Only records the language and the code tables; nothing is allocated or loaded before Open.
CEnglishCorrector::CEnglishCorrector(int language)
{
    m_nLanguage = language;
    m_pDropCodes = kDropCodes;
    m_nDropCodes = sizeof kDropCodes / sizeof kDropCodes[0];
    m_pExtendCodes = kExtendCodes;
    m_nExtendCodes = sizeof kExtendCodes / sizeof kExtendCodes[0];
}

// Order matters: a running check is awaited before the engine is closed and ended, and the buffers
// are freed only afterwards, because Ginit was handed pointers into them. FreeBuffers and the free
// below may repeat what TermEngine already released; both accept null pointers.
CEnglishCorrector::~CEnglishCorrector()
{
    WaitForCheck();
    if (m_bOpen) (void)Close();
    // An engine a failed call left started is ended too.
    if (m_bEngineStarted) (void)TermEngine();
    FreeBuffers();
    std::free(m_pUserBuffer);
    m_pUserBuffer = nullptr;
    m_pEngine.reset();
}

// The base Open runs even for an unsupported language, and m_bOpen becomes true only when both it
// and InitEngine succeed; GC_LANG_DEFAULT gets the British dialect like GC_LANG_ANG.
bool CEnglishCorrector::Open()
{
    const bool opened = CGrammaticalCorrectorImpl::Open();
    int dialect;
    switch (m_nLanguage) {
    case GC_LANG_DEFAULT:
    case GC_LANG_ANG:
        dialect = kDialectBritish;
        break;
    case GC_LANG_AME:
        dialect = kDialectAmerican;
        break;
    case GC_LANG_ANG_IZE:
        dialect = kDialectBritishIze;
        break;
    // An unknown language sets CS_BAD_LANGUAGE and returns before any engine is loaded.
    default:
        m_nStatus = CS_BAD_LANGUAGE;
        m_bOpen = false;
        return false;
    }
    const bool engine = InitEngine(dialect);
    m_bOpen = opened && engine;
    return m_bOpen;
}

// Both the base Close and TermEngine always run; TermEngine's status replaces the base's, and the
// result is true only when both succeed.
bool CEnglishCorrector::Close()
{
    const bool closed = CGrammaticalCorrectorImpl::Close();
    return TermEngine() && closed;
}

// Linear lookup in {engine result, status} rows: the first match wins, and an absent result leaves
// CS_ENGINE_ERROR. With kGinitStatus, -41 gives 14 and -99 gives CS_ENGINE_ERROR.
void CEnglishCorrector::SetStatusFrom(int result, const int (*table)[2], size_t rows)
{
    m_nStatus = CS_ENGINE_ERROR;
    for (size_t i = 0; i < rows; ++i) {
        if (table[i][0] == result) {
            m_nStatus = table[i][1];
            return;
        }
    }
}

// Allocates zeroed memory: the init buffer, one main-file block whose pointer fills the first
// block-list slot, and in engine mode 1 the user buffer. Any failure frees what exists through
// FreeBuffers, sets CS_ENGINE_15 and returns false. The zeroing is needed, since FreeBuffers stops
// at the first null slot of the block list.
bool CEnglishCorrector::AllocBuffers()
{
    m_pInitBuffer = static_cast<unsigned char*>(std::calloc(1, kInitBufferSize));
    if (!m_pInitBuffer) {
        std::fputs("\nCOULD NOT ALLOCATE INITIALIZATION BUFFER.\n", stdout);
        m_nStatus = CS_ENGINE_15;
        return false;
    }
    void* block = std::calloc(1, kMainFileBlockSize);
    if (!block) {
        FreeBuffers();
        std::fputs("\nCOULD NOT ALLOCATE MAIN FILE INITIALIZATION BUFFER.\n", stdout);
        m_nStatus = CS_ENGINE_15;
        return false;
    }
    PutPointer(m_pInitBuffer, kInitBlockList, block);
    // InitEngine sets mode 1 before calling, so on that path the user buffer is always created,
    // and later calls use it without a null check.
    if (m_nEngineMode == 1) {
        m_pUserBuffer = static_cast<unsigned char*>(std::calloc(1, kUserBufferSize));
        if (!m_pUserBuffer) {
            FreeBuffers();
            std::fputs("\nCOULD NOT ALLOCATE USER BUFFER.\n", stdout);
            m_nStatus = CS_ENGINE_15;
            return false;
        }
    }
    m_nStatus = CS_OK;
    return true;
}

// Frees what hangs off the init buffer before the buffer itself: first the pointer at
// kInitFirstPointer, then each listed block together with the pointer stored at its start (such as
// the data-file name), stopping at the first null slot or after kInitMaxBlocks. Without an init
// buffer it returns at once, so repeated calls do nothing; the user buffer is left alone.
void CEnglishCorrector::FreeBuffers()
{
    if (!m_pInitBuffer) return;
    std::free(GetPointer(m_pInitBuffer, kInitFirstPointer));
    for (size_t i = 0; i < kInitMaxBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(GetPointer(m_pInitBuffer, kInitBlockList + i * sizeof(void*)));
        if (!block) break;
        std::free(GetPointer(block, 0));
        std::free(block);
    }
    std::free(m_pInitBuffer);
    m_pInitBuffer = nullptr;
}

// Frees every buffer and destroys the library wrapper without calling Gterm; it serves where the
// engine was never started or has just been ended.
void CEnglishCorrector::ReleaseEngine()
{
    FreeBuffers();
    std::free(m_pUserBuffer);
    m_pUserBuffer = nullptr;
    m_pEngine.reset();
}

// Starts from nothing: a still-started engine is ended and the earlier buffers and library are
// released before new buffers are allocated, filled and handed to Ginit. Results 0 and -12 both
// count as started. Any other result maps through kGinitStatus and closes the corrector, and the
// buffers and library then stay until the next InitEngine or the destructor releases them.
bool CEnglishCorrector::InitEngine(int dialectFlag)
{
    // What a failed earlier start left behind goes first.
    if (m_bEngineStarted) (void)TermEngine();
    ReleaseEngine();

    m_nEngineMode = 1;
    if (!AllocBuffers()) return false;

    unsigned char* user = m_pUserBuffer;
    user[0] = 7;
    PutInt(user, kUserDialect, dialectFlag);
    // Each row is {byte offset, int value}, written with PutInt into the user buffer.
    const int settings[][2] = {{8, 128}, {12, 2}, {16, 4}, {20, 4}, {24, 35}, {28, 3}, {32, 4}, {36, 2}, {52, 1}};
    for (const auto& s : settings) PutInt(user, static_cast<size_t>(s[0]), s[1]);
    m_pInitBuffer[kInitByte266] = 2;

    // The name is 12 characters long, so with its NUL it exactly fills the 13-byte m_szDataFile.
    std::strcpy(m_szDataFile, "gen3men0.dat");
    auto* block = static_cast<unsigned char*>(GetPointer(m_pInitBuffer, kInitBlockList));
    // The engine gets a heap copy whose pointer sits at the start of the first block; FreeBuffers
    // frees it through that slot.
    char* dataFile = static_cast<char*>(std::malloc(sizeof m_szDataFile));
    if (!dataFile) {
        m_nStatus = CS_ENGINE_15;
        ReleaseEngine();
        return false;
    }
    std::memcpy(dataFile, m_szDataFile, sizeof m_szDataFile);
    PutPointer(block, 0, dataFile);
    // The module folder and its NUL must fit the block.
    if (static_cast<size_t>(m_strModuleDir.GetLength()) + 1 > kBlockFolderRoom) {
        m_nStatus = CS_ENGINE_15;
        ReleaseEngine();
        return false;
    }
    std::memcpy(block + kBlockFolder, m_strModuleDir.c_str(), static_cast<size_t>(m_strModuleDir.GetLength()) + 1);
    PutPointer(m_pInitBuffer, kInitBlockListEnd, nullptr);
    m_pInitBuffer[kInitByte400] = 1;

    m_pEngine = std::make_unique<CEnglishEngineLib>();
    const int loaded = m_pEngine->Load(GetPluginPath("EnglishEngine"));
    if (loaded != 0) {
        // Load gives -1 when the library cannot be loaded; any other non-zero result means a
        // missing entry point.
        m_nStatus = loaded == -1 ? CS_ENGINE_DLL_MISSING : CS_ENGINE_ENTRY_MISSING;
        ReleaseEngine();
        return false;
    }
    const int r = m_pEngine->Calls().Ginit(m_nEngineMode, m_pInitBuffer, m_pUserBuffer);
    if (r == 0 || r == -12) {
        m_bEngineStarted = true;
        m_nStatus = CS_OK;
        return true;
    }
    SetStatusFrom(r, kGinitStatus, sizeof kGinitStatus / sizeof kGinitStatus[0]);
    m_bOpen = false;
    return false;
}

// -60 counts as a clean end, so an engine that was never started or never loaded just resets state
// and releases everything. Any other Gterm result still clears m_bOpen but keeps m_bEngineStarted
// and the buffers, so a later InitEngine or the destructor calls Gterm again.
bool CEnglishCorrector::TermEngine()
{
    int r = -60;  // never started: nothing to end
    if (m_pEngine && m_bEngineStarted) {
        int results[11] = {};
        r = m_pEngine->Calls().Gterm(1, 0, results, m_pUserBuffer);
    }
    m_bOpen = false;
    if (r == 0 || r == -60) {
        m_bEngineStarted = false;
        m_nStatus = CS_OK;
        ReleaseEngine();
        return true;
    }
    SetStatusFrom(r, kGtermStatus, sizeof kGtermStatus / sizeof kGtermStatus[0]);
    return false;
}

// Requires an open corrector. The trimmed text is copied with its NUL, so size counts the NUL. GCS
// is called from position onward, and n is how many bytes the piece took; the piece's range is
// recorded and its messages collected with its start as base. Result 0 counts a sentence, 1 ends
// after this piece, 3 goes on uncounted, and any other result maps through kGCSStatus and closes
// the corrector. For example, "Hi. Bye." has size 9: n = 4 with result 0 records 0..3, then n = 5
// with result 1 records 4..8 and stops.
bool CEnglishCorrector::Analyse(const char* text)
{
    if (!m_bOpen) {
        m_nStatus = CS_NOT_OPEN;
        return false;
    }
    try {
        m_strText = text ? text : "";
        m_aSentences.clear();
        m_strText.TrimLeft();
        m_strText.TrimRight();
        const int size = m_strText.GetLength() + 1;
        (void)ClearErrors();
        std::vector<char> copy(m_strText.c_str(), m_strText.c_str() + size);
        m_nSentences = 0;
        int position = 0;
        // The engine's length must move on inside the text: one of 0 would
        // never end, one past the size would read beyond it.
        while (position < size) {
            const int start = position;
            int n = 0;
            const int r = m_pEngine->Calls().GCS(copy.data(), size, 1, position, &n, m_pUserBuffer);
            if (n <= 0 || n > size - position) {
                m_nStatus = CS_ENGINE_ERROR;
                m_bOpen = false;
                return false;
            }
            AddSentenceRange(position, position + n - 1);
            position += n;
            if (r == 0) {
                ++m_nSentences;
            } else if (r == 1) {
                position = size;
            } else if (r != 3) {
                SetStatusFrom(r, kGCSStatus, sizeof kGCSStatus / sizeof kGCSStatus[0]);
                m_bOpen = false;
                return false;
            }
            CollectMessages(start);
        }
        CountWordsOf(m_strText);
        // Only GC_LANG_ANG gets the cross-check, not GC_LANG_DEFAULT, though both use the British
        // dialect.
        if (m_nLanguage == GC_LANG_ANG) (void)CrossCheck("ANG_IZE");
        m_nStatus = CS_OK;
        return true;
    } catch (const CxCriticalException&) {
        return false;
    }
}

// Walks the null-terminated message pointer list at kUserMessageList, at most kMaxMessages
// entries. Gmessage kind 1 fills request, including a pointer to the explanation; on an accepted
// result, the message's class, offset and length become an error placed from the sentence start.
// Kind 2 follows for every message asked, even after a kind-1 failure, and accepts -71 only for
// kind 1. Either failure stops the walk, and k advances only on success, so no message is asked
// twice.
void CEnglishCorrector::CollectMessages(int sentenceStart)
{
    unsigned char request[kRequestSize];
    const GmessageFunction Gmessage = m_pEngine->Calls().Gmessage;
    for (size_t k = 0; k < kMaxMessages;) {
        void* message = GetPointer(m_pUserBuffer, kUserMessageList + k * sizeof(void*));
        if (!message) break;
        std::memset(request, 0, sizeof request);
        request[0] = 14;
        bool stop = false;
        const int r1 = Gmessage(1, message, request, m_pUserBuffer);
        if (IsAccepted(r1, {0, -68, -69, -70, -71})) {
            char explanation[kExplanationRoom] = "";
            if (const char* source = static_cast<const char*>(GetPointer(request, kRequestExplanation)))
                ConvertExplanation(source, explanation);
            const auto* bytes = static_cast<const unsigned char*>(message);
            const int ruleClass = GetInt(bytes, kMessageClass);
            // The error text is a fixed header line, then the bracketed rule-class block from
            // RuleClassText, then the converted explanation.
            CString text = "\nCorrecteur : L&H\n";
            text += RuleClassText(ruleClass);
            text += explanation;
            text += "\n";
            // The engine's offset is taken as it comes; an absurd one wraps
            // rather than overflows.
            const int start = static_cast<int>(static_cast<unsigned>(sentenceStart) + static_cast<unsigned>(GetInt(bytes, kMessageOffset)));
            AddError(start, GetInt(bytes, kMessageLength), ruleClass, text);
            ++k;
        } else {
            stop = true;
        }
        // Releases what kind 1 placed in the request, for the message asked.
        const int r2 = Gmessage(2, message, request, m_pUserBuffer);
        if (!IsAccepted(r2, {0, -68, -69, -70})) stop = true;
        if (stop) break;
    }
}

// The target must hold kExplanationRoom bytes, as CollectMessages' buffer does; a 400-byte source
// yields its first 319 bytes and a NUL.
void CEnglishCorrector::ConvertExplanation(const char* source, char* target)
{
    int i = 0;
    for (; i < kExplanationRoom - 1 && source[i]; ++i) {
        const char c = source[i];
        target[i] = (c == 1 || c == '\r') ? '\n' : c;
    }
    target[i] = 0;
}

// The matching row's name is left-justified to 20 columns and its description to 36, giving 56
// characters plus the NUL in 57 bytes; snprintf cuts anything longer. Code 161 uses kRecord161
// instead, and an unknown code gives "Unknown Error". For example, code 4 gives G_DOUBLED_WORD
// padded to 20, then "Doubled word" padded to 36, inside brackets after the code line.
CString CEnglishCorrector::RuleClassText(int code)
{
    CString record = "Unknown Error";
    for (const SRuleClass& rule : kRuleClasses) {
        if (rule.code != code) continue;
        if (!rule.name) {
            record = kRecord161;
        } else {
            char line[57];
            std::snprintf(line, sizeof line, "%-20s%-36s", rule.name, rule.description);
            record = line;
        }
        break;
    }
    CString text;
    text.Format("Error n\xB0%d : \n[", code);
    return text + record + "]\n";
}
