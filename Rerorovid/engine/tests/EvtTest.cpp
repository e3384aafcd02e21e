// The activity events: the catalogue of registered classes, their binary and
// text records, the two readers and the dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "Evt.h"

namespace {

using EventPtr = std::unique_ptr<Evt::Base>;

// Gives the bytes Store writes for the whole event: a 6-byte header (2-byte type, then 4-byte
// payload size, as Header builds them) and then the payload.
Bytes StoreEvent(const Evt::Base& event)
{
    return Store([&](CArchive& ar) { event.Store(ar); });
}

// Gives a field a value of its kind that no default has.
void FillField(EvtVarBase& field, int seed)
{
    // b is seed + 1, so the first field (seed 0) already holds 1 rather than the 0 of a default;
    // the char case stores -b, so seed 0 gives -1.
    const BYTE b = static_cast<BYTE>(seed + 1);
    // The casts are tried in order until one fits the field's dynamic type; simple kinds add the
    // seed so that fields of one kind differ, e.g. a DWORD field at seed 2 gets 0x01020306;
    // strings get seed % 5 + 1 'a's, 1 to 5 and never empty; each vector kind is grown with
    // SetCount and one element changed, so both count and contents differ from a new, empty
    // vector.
    if (auto* f = dynamic_cast<EvtVarSimple<DWORD>*>(&field)) f->Set(0x01020304u + static_cast<DWORD>(seed));
    else if (auto* f = dynamic_cast<EvtVarSimple<WORD>*>(&field)) f->Set(static_cast<WORD>(0x0102 + seed));
    else if (auto* f = dynamic_cast<EvtVarSimple<short>*>(&field)) f->Set(static_cast<short>(-3 - seed));
    else if (auto* f = dynamic_cast<EvtVarSimple<BYTE>*>(&field)) f->Set(b);
    else if (auto* f = dynamic_cast<EvtVarSimple<char>*>(&field)) f->Set(static_cast<char>(-b));
    else if (auto* f = dynamic_cast<EvtVarSimple<float>*>(&field)) f->Set(0.25f * static_cast<float>(seed + 1));
    else if (auto* f = dynamic_cast<EvtVarString*>(&field)) f->GetRef() = CString(std::string(static_cast<size_t>(seed % 5 + 1), 'a'));
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarSimple<DWORD>>*>(&field)) f->SetCount(2, EvtVarSimple<DWORD>()), f->At(1).Set(7);
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarSimple<WORD>>*>(&field)) f->SetCount(3, EvtVarSimple<WORD>()), f->At(2).Set(9);
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarSimple<BYTE>>*>(&field)) f->SetCount(2, EvtVarSimple<BYTE>()), f->At(0).Set(b);
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarSimple<char>>*>(&field)) f->SetCount(2, EvtVarSimple<char>()), f->At(0).Set(-1);
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarSimple<float>>*>(&field)) f->SetCount(1, EvtVarSimple<float>()), f->At(0).Set(2.5f);
    else if (auto* f = dynamic_cast<EvtVarVecteur<EvtVarString>*>(&field)) {
        // Two elements, the second empty, so a zero-length string inside a vector is stored and
        // read back as well.
        EvtVarString s;
        s.GetRef() = "xy";
        f->Add(s);
        f->Add(EvtVarString());
    } else {
        // A field type that none of the branches above handles fails the test, instead of leaving
        // that field at its default unnoticed.
        ADD_FAILURE() << "a field of no known kind";
    }
}

void FillTable(Evt::Base& event, const Evt::FieldDesc* fields, int& seed)
{
    // The table ends at the first entry with a null accessor; each accessor gives that field of
    // the event. The seed is passed by reference, so numbering runs on from one table to the next.
    for (const Evt::FieldDesc* d = fields; d->field; ++d) FillField(d->field(event), seed++);
}

// One class of the catalogue.
struct ClassCase {
    // The id that Create takes.
    WORD type;
    const char* name;
    int payload;  // of a new event
    // Gives every field of an event of this class a value that no new event holds.
    std::function<void(Evt::Base&)> fill;
};

template <class Cls>
ClassCase Row(int payload)
{
    // Reads the class's static kType, kClassName and s_fields.
    return {Cls::kType, Cls::kClassName, payload, [](Evt::Base& event) {
                int seed = 0;
                // is_base_of_v is checked at compile time, so a class gets the DebutItem or
                // ValidItem table only when it derives from that base; the shared seed keeps the
                // values distinct across tables.
                if constexpr (std::is_base_of_v<Evt::DebutItem, Cls>) FillTable(event, Evt::DebutItem::s_fields, seed);
                if constexpr (std::is_base_of_v<Evt::ValidItem, Cls>) FillTable(event, Evt::ValidItem::s_fields, seed);
                FillTable(event, Cls::s_fields, seed);
            }};
}

const std::vector<ClassCase>& Catalogue()
{
    using namespace Evt;
    // Built on first use; payload is the size of a new event as Create gives it, which the
    // Catalogue test checks against GetSize and against the stored length.
    static const std::vector<ClassCase> rows = {
        Row<ReportInfo>(16), Row<Chrono>(20), Row<RecoErreur>(8), Row<FinItem>(4), Row<CellPosition>(10),
        Row<DebutGlossaire>(16), Row<Glossaire>(6), Row<DebutGramConjPoint>(16), Row<GramConjPoint>(6),
        Row<DebutDialogue>(20), Row<QuestionDialogue>(10), Row<ReponseDialogue>(7), Row<DebutPrononc>(17),
        Row<PrononcMot>(11), Row<PrononcPhrase>(9), Row<DebutVideo>(17), Row<ParagrapheVideo>(5),
        Row<DebutVideoQCM>(16), Row<QuestionVideoQCM>(10), Row<ValidVideoQCM>(9),
        Row<DebutExo1>(21), Row<ValidExo1>(9), Row<DebutExo2>(20), Row<ValidExo2>(9), Row<DebutExo3>(20),
        Row<ValidExo3>(9), Row<DebutExo4>(17), Row<ValidExo4>(8), Row<DebutExo5>(18), Row<ValidExo5>(12),
        Row<DebutExo7>(20), Row<ValidExo7>(6), Row<DebutExo9>(22), Row<ValidExo9>(6),
        Row<DebutExo11>(38), Row<ValidExo11>(9), Row<DebutExo121315>(16), Row<ValidExo121315>(11),
        Row<DebutExo14>(16), Row<ValidExo14>(7), Row<DebutExo16>(16), Row<DebutExo17>(16), Row<DebutExo18>(16),
        Row<DebutExo19>(16), Row<DebutExo20>(16), Row<DebutCarte>(16), Row<DebutCult>(16), Row<DebutExo21>(16),
    };
    return rows;
}

// Gives the event read from the start of the bytes, or null; the caller owns it.
Evt::Base* ReadOne(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    return Evt::Base::ReadFromArchive(ar);
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Little-endian: Le32(86400), with 86400 being 0x00015180, gives {0x80, 0x51, 0x01, 0x00}, the
// timestamp bytes of the FinItem record in ExactRecords.
Bytes Le16(unsigned v) { return {BYTE(v), BYTE(v >> 8)}; }
Bytes Le32(unsigned v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// A record header with any payload size.
Bytes Header(WORD type, int size)
{
    // The int size is cast to unsigned, so a negative size such as -5 goes into the header as the
    // 32-bit pattern 0xFFFFFFFB.
    Bytes b = Le16(type);
    Append(b, Le32(static_cast<unsigned>(size)));
    return b;
}

EventPtr FinItemAt(DWORD time)
{
    // Id 10 is FinItem, whose payload is only the 4-byte timestamp.
    EventPtr e(Evt::Base::Create(10));
    e->_timestamp = CTime::FromStored32(time);
    return e;
}

}  // namespace

// Every registered class: made by its id with its payload size, named in its
// dump; filled, it stores, reads back, copies and stores again the same bytes.
TEST(Evt, Catalogue)
{
    // Any class added to or removed from the registry has to be added to or removed from the
    // catalogue as well.
    ASSERT_EQ(Catalogue().size(), 48u);
    for (const ClassCase& c : Catalogue()) {
        const std::string name = c.name;
        EventPtr event(Evt::Base::Create(c.type));
        ASSERT_NE(event, nullptr) << name;
        EXPECT_EQ(event->GetType(), c.type) << name;
        EXPECT_EQ(event->GetSize(), c.payload) << name;
        // rfind with position 0 checks that the dump begins with the class name, a colon and the
        // timestamp line; without the name, the dump begins at the timestamp.
        EXPECT_EQ(std::string(event->ToString(true)).rfind(name + ":\n_timestamp = ", 0), 0u) << name;
        EXPECT_EQ(std::string(event->ToString(false)).rfind("_timestamp = ", 0), 0u) << name;
        const Bytes fresh = StoreEvent(*event);
        // A new event stores the 6-byte header and exactly the payload that GetSize reports.
        ASSERT_EQ(fresh.size(), 6u + static_cast<size_t>(c.payload)) << name;
        EXPECT_EQ(Bytes(fresh.begin(), fresh.begin() + 6), Header(c.type, c.payload)) << name;

        // A timestamp that no new event has, so that the filled record cannot match a fresh one by
        // chance.
        event->_timestamp = CTime::FromStored32(0xF0000001u);
        c.fill(*event);
        const Bytes filled = StoreEvent(*event);
        // Filling grows strings and vectors, so the length is checked against the GetSize after
        // filling, not against the payload of a new event.
        EXPECT_EQ(filled.size(), 6u + static_cast<size_t>(event->GetSize())) << name;
        EventPtr back(ReadOne(filled));
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->GetType(), c.type) << name;
        // The event read must store the same bytes and give the same dump, which holds only if
        // Load reads back every field that Store wrote.
        EXPECT_EQ(StoreEvent(*back), filled) << name;
        EXPECT_STREQ(back->ToString(true), event->ToString(true)) << name;

        // The class's own Assign copies the timestamp and every field.
        EventPtr copy(Evt::Base::Create(c.type));
        copy->Assign(*back);  // Evt::Base's: the timestamp only
        EXPECT_EQ(copy->_timestamp, back->_timestamp) << name;
        // The copy keeps a new event's fields, so its bytes are certain to differ only when
        // filling changed the payload size, making the records differ in length.
        if (c.payload != event->GetSize()) {
            EXPECT_NE(StoreEvent(*copy), filled) << name;
        }
    }
    // Ids that are not registered make Create give null.
    for (WORD id : {0, 4, 999, 65535}) EXPECT_EQ(Evt::Base::Create(id), nullptr) << id;
}

// The defaults the factories give, as stored and dumped.
TEST(Evt, Defaults)
{
    struct Case {
        WORD type;
        const char* dumpHas;
        size_t offset;  // in the stored record
        Bytes bytes;
    };
    // Offsets count from the start of the record, after the 6 header bytes and 4 timestamp bytes,
    // so offset 10 is the first byte of the first field. Defaults of -1, 255 or 65535 are stored
    // as 0xFF bytes, e.g. type 51's three 65535 values as six 0xFF.
    const Case cases[] = {
        {40, "_bAffQetMO = 1\n_bAffReponses = 1\n_bModeCompre = 0\n", 22, {1, 1, 0, 0}},
        {51, "_iSound = 65535\n_iWriting = 65535\n_iFN = 65535\n_noteReco = 0\n", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {80, "_sol = {vide}\n_mode = 255\n", 22, {0, 0, 0, 0, 0xFF}},
        {121, "_ok = 0\n_idxPhrase = 255\n_noVariante = 0\n_positionErreur = -1\n", 11, {0, 0, 0, 0xFF, 0, 0xFF, 0xFF}},
        {131, "_bSolution = 0\n_selection = -1\n", 10, {0, 0xFF}},
        {141, "_selection = -1\n", 11, {0xFF}},
        {161, "_phraseEleve = \"\"\n_positionErreur = -1\n_idxPhrase = 0\n", 11, {0, 0, 0xFF, 0xFF, 0, 0}},
        {110, "_noItem = 0\n_typeResource = 0\n_bUseChrono = 0\n_dureeChrono = 0\n_bToolTip = 0\n"
              "_bTradPossible = 0\n_bReco = 0\n_seuilReco = 0\n_nbLettre = 0\n", 10, Bytes(13, 0)},
    };
    for (const Case& c : cases) {
        EventPtr event(Evt::Base::Create(c.type));
        ASSERT_NE(event, nullptr) << c.type;
        const std::string dump(event->ToString(true));
        EXPECT_NE(dump.find(c.dumpHas), std::string::npos) << c.type << "\n" << dump;
        const Bytes stored = StoreEvent(*event);
        // Checks the length first, so the slice below never runs past the stored bytes.
        ASSERT_GE(stored.size(), c.offset + c.bytes.size()) << c.type;
        EXPECT_EQ(Bytes(stored.begin() + static_cast<long>(c.offset), stored.begin() + static_cast<long>(c.offset + c.bytes.size())), c.bytes) << c.type;
    }
    // The timestamp of a new event is now.
    EventPtr event(Evt::Base::Create(10));
    // Allows five seconds between the time the factory took and this check.
    EXPECT_LE(std::abs((CTime::GetCurrentTime() - event->_timestamp).GetTotalSeconds()), 5);
}

// Exact records and payload sizes of filled events.
TEST(Evt, ExactRecords)
{
    auto make = [](WORD type, const std::function<void(Evt::Base&)>& fill) {
        EventPtr e(Evt::Base::Create(type));
        // A fixed time, so the timestamp bytes of every record are known.
        e->_timestamp = CTime::FromStored32(86400);
        fill(*e);
        return e;
    };
    auto text = [](const char* s) {
        EvtVarString f;
        f.GetRef() = s;
        return f;
    };
    auto none = [](Evt::Base&) {};
    struct Case {
        const char* name;
        EventPtr event;
        int payload;
        Bytes record;  // the whole record when given
    };
    // Payloads add up from the sizes of new events: a new DebutExo1 is 21 and three chars make 24;
    // ValidExo11's 9 plus "ab" (2-byte length and 2 bytes) and "c" (2 and 1) gives 16;
    // ReportInfo's 16 plus two floats (8) and a byte (1) gives 25; QuestionDialogue's 10 plus
    // three DWORDs gives 22.
    Case cases[] = {
        {"FinItem at 86400", make(10, none), 4, {0x0A, 0, 0x04, 0, 0, 0, 0x80, 0x51, 0x01, 0}},
        {"new DebutExo4", make(110, none), 17,
         {110, 0, 17, 0, 0, 0, 0x80, 0x51, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"new DebutExo121315", make(160, none), 16, {}},
        {"DebutExo1 with three answers", make(80, [](Evt::Base& e) {
             auto& sol = static_cast<Evt::DebutExo1&>(e)._sol;
             // The chars added hold default values; only their count changes the size.
             sol.SetCount(3, EvtVarSimple<char>());
         }), 24, {}},
        {"ValidExo5 abc", make(121, [&](Evt::Base& e) { static_cast<Evt::ValidExo5&>(e)._reponse.Set(text("abc")); }), 15, {}},
        {"ValidExo121315 abc", make(161, [&](Evt::Base& e) { static_cast<Evt::ValidExo121315&>(e)._phraseEleve.Set(text("abc")); }), 14, {}},
        {"ValidExo11 ab, c", make(151, [&](Evt::Base& e) {
             auto& v = static_cast<Evt::ValidExo11&>(e)._vChaine;
             v.Add(text("ab"));
             v.Add(text("c"));
         }), 16, {}},
        {"ReportInfo {0.5, 1}, {2}, {}", make(1, [](Evt::Base& e) {
             auto& r = static_cast<Evt::ReportInfo&>(e);
             EvtVarSimple<float> f;
             f.Set(0.5f);
             r._noteVect.Add(f);
             f.Set(1);
             r._noteVect.Add(f);
             EvtVarSimple<BYTE> b;
             b.Set(2);
             r._etatVect.Add(b);
         }), 25, {}},
        {"Chrono", make(2, none), 20, {}},
        {"CellPosition", make(15, none), 10, {}},
        {"QuestionDialogue with three answers", make(41, [](Evt::Base& e) {
             static_cast<Evt::QuestionDialogue&>(e)._vIdReponse.SetCount(3, EvtVarSimple<DWORD>());
         }), 22, {}},
    };
    for (const Case& c : cases) {
        // GetSize counts only the payload; the stored record adds the 6-byte header to it.
        EXPECT_EQ(c.event->GetSize(), c.payload) << c.name;
        const Bytes stored = StoreEvent(*c.event);
        EXPECT_EQ(stored.size(), 6u + static_cast<size_t>(c.payload)) << c.name;
        // An empty record means that only the sizes are checked.
        if (!c.record.empty()) {
            EXPECT_EQ(stored, c.record) << c.name;
        }
    }
}

// Records in one stream: shorter and longer payloads than the class knows and
// unregistered ids, each followed by a record read right.
TEST(Evt, StreamOfRecords)
{
    // Every case's record is followed by this FinItem at time 777; reading it afterwards shows
    // that the reader stopped at the declared end of the payload, whatever it made of the first
    // record.
    const Bytes next = StoreEvent(*FinItemAt(777));
    // A Chrono record whose header claims payloadSize bytes: the timestamp, then fieldsStored
    // DWORDs 10, 11, ..., then 0xEE filler. E.g. chrono(10, 1) is 4 + 4 bytes plus 2 filler bytes,
    // which ends inside the second field.
    auto chrono = [](int payloadSize, int fieldsStored) {
        Bytes b = Header(2, payloadSize);
        Append(b, Le32(86400));
        for (int i = 0; i < fieldsStored; ++i) Append(b, Le32(static_cast<unsigned>(10 + i)));
        while (b.size() < 6u + static_cast<size_t>(payloadSize)) b.push_back(0xEE);
        return b;
    };
    struct Case {
        const char* name;
        Bytes record;
        const char* dump;  // of the event read, or null for none
    };
    // A payload that ends between fields leaves the fields after it at their defaults (payloads 8
    // and 4); one that ends inside a field gives null (6 and 10). A longer payload is read, and
    // its extra bytes are skipped.
    const Case cases[] = {
        {"Chrono payload 8", chrono(8, 1),
         "_tempsMin = 10\n_tempsImparti = 0\n_tempsMax = 0\n_tempsEcoule = 0\n"},
        {"Chrono payload 20", chrono(20, 4),
         "_tempsMin = 10\n_tempsImparti = 11\n_tempsMax = 12\n_tempsEcoule = 13\n"},
        {"Chrono payload 24, 4 bytes skipped", chrono(24, 4),
         "_tempsMin = 10\n_tempsImparti = 11\n_tempsMax = 12\n_tempsEcoule = 13\n"},
        {"Chrono payload 4", chrono(4, 0), "_tempsMin = 0\n"},
        {"id 999", [] { Bytes b = Header(999, 9); Append(b, Bytes(9, 0x55)); return b; }(), nullptr},
        {"id 0", [] { Bytes b = Header(0, 16); Append(b, Bytes(16, 0x55)); return b; }(), nullptr},
        {"id 4", [] { Bytes b = Header(4, 4); Append(b, Bytes(4, 0x55)); return b; }(), nullptr},
        {"payload below 4", [] { Bytes b = Header(10, 3); Append(b, Bytes(3, 0x55)); return b; }(), nullptr},
        {"payload 0", Header(10, 0), nullptr},
        {"ends inside a field", chrono(6, 0), nullptr},
        {"Chrono payload 10", chrono(10, 1), nullptr},
        {"string past the payload",
         [] {
             // A ValidExo14 payload of 8 bytes: the timestamp, one byte, a string length of 100
             // and one character, so the string runs past the payload.
             Bytes b = Header(171, 8);
             Append(b, Le32(86400));
             b.push_back(1);
             Append(b, Le16(100));
             b.push_back('x');
             return b;
         }(),
         nullptr},
        {"vector count 0xFFFFFFFF",
         [] {
             // A ReportInfo whose first vector claims 0xFFFFFFFF elements inside a 16-byte
             // payload.
             Bytes b = Header(1, 16);
             Append(b, Le32(86400));
             Append(b, Le32(0xFFFFFFFF));
             Append(b, Bytes(8, 0));
             return b;
         }(),
         nullptr},
        {"a 70,000-byte string", [] {
             EventPtr e(Evt::Base::Create(171));
             // Store cuts the 70,000-character text to 65535 bytes, so this record is over 60000
             // bytes long and reads back as an event.
             static_cast<Evt::ValidExo14&>(*e)._Texte.GetRef() = CString(std::string(70000, 'z'));
             return StoreEvent(*e);
         }(), nullptr},
        {"a string with a zero byte", [] {
             EventPtr e(Evt::Base::Create(171));
             // The expected part of the dump stops at the zero byte, so nothing after it is
             // checked.
             static_cast<Evt::ValidExo14&>(*e)._Texte.GetRef() = CString(std::string("a\0b", 3));
             return StoreEvent(*e);
         }(), "_Texte = \"a"},
    };
    for (const Case& c : cases) {
        Bytes stream = c.record;
        Append(stream, next);
        CMemFile file(stream);
        CArchive ar(&file, CArchive::load);
        size_t largest = 0;
        EventPtr first;
        // A 256 KiB bound covers the cut 65535-byte string but not an allocation made from a count
        // of 0xFFFFFFFF.
        largest = LargestAllocationDuring([&] { first.reset(Evt::Base::ReadFromArchive(ar)); });
        EXPECT_LT(largest, 256u * 1024) << c.name;
        // Only the 70,000-character case makes a record over 60000 bytes.
        const bool big = c.record.size() > 60000;
        if (c.dump) {
            ASSERT_NE(first, nullptr) << c.name;
            EXPECT_NE(std::string(first->ToString(false)).find(c.dump), std::string::npos) << c.name;
        } else if (!big) {
            EXPECT_EQ(first, nullptr) << c.name;
        } else {
            ASSERT_NE(first, nullptr) << c.name;
            // 4 timestamp bytes, a 1-byte field, a 2-byte length and 65535 text bytes.
            EXPECT_EQ(first->GetSize(), 4 + 1 + 2 + 65535) << c.name;
        }
        EventPtr second(Evt::Base::ReadFromArchive(ar));
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(second->GetType(), 10) << c.name;
        EXPECT_EQ(second->_timestamp.GetTime(), 777) << c.name;
        // Nothing is left after the FinItem, so no case read into the next record or past it.
        EXPECT_EQ(ar.GetBytesLeft(), 0u) << c.name;
    }
}

// Records that the bytes cannot hold give null without a large allocation.
TEST(Evt, DamagedBinaryRecords)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Sizes that the bytes cannot hold must be refused before any allocation; -5 is stored as
    // 0xFFFFFFFB, and the cut header has only 3 of its 6 bytes.
    const Case cases[] = {
        {"payload 0x7FFFFFFF with 10 bytes left", [] { Bytes b = Header(10, 0x7FFFFFFF); Append(b, Bytes(10, 0)); return b; }()},
        {"negative payload", [] { Bytes b = Header(10, -5); Append(b, Bytes(10, 0)); return b; }()},
        {"unregistered id beyond the bytes", [] { Bytes b = Header(999, 0x7FFFFFF0); Append(b, Bytes(10, 0)); return b; }()},
        {"header cut", {10, 0, 4}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        EventPtr event;
        const size_t largest = LargestAllocationDuring([&] { event.reset(ReadOne(c.bytes)); });
        EXPECT_EQ(event, nullptr) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
    }
}

// Text records: the event, its fields and where the cursor stands.
TEST(Evt, TextRecords)
{
    const std::string digits23(23, '1');
    struct Case {
        const char* name;
        std::string text;
        int type;         // of the event read, -1 for null
        const char* dumpHas;
        size_t cursor;    // characters passed
    };
    // Fields end with ';' and a record with 0x7F. The lenient reader leaves a field that fails at
    // its default and passes the record end: "3;86400;" is 8 characters, the 23 digits and ';' are
    // 24, 0x7F is 1, 33 in all. _codeErr stays 0, because a value over 20 characters is refused.
    const Case cases[] = {
        {"FinItem", std::string("10;86400;\x7f", 10), 10, "_timestamp", 10},
        {"RecoErreur with a 23-digit code", "3;86400;" + digits23 + ";\x7f", 3, "_codeErr = 0\n", 33},
        {"DebutExo4", "110;86400;5;4;0;0;0;0;0;0;7;\x7f", 110,
         "_noItem = 5\n_typeResource = 4\n_bUseChrono = 0\n_dureeChrono = 0\n_bToolTip = 0\n_bTradPossible = 0\n"
         "_bReco = 0\n_seuilReco = 0\n_nbLettre = 7\n", 29},
        {"DebutExo1", "80;86400;5;2;0;0;0;0;0;0;3;1;0;2;255;\x7f", 80, "_sol = {1, 0, 2}\n_mode = 255\n", 38},
        {"ValidExo11", "151;86400;1;2;2;ab;1;c;\x7f", 151, "_bSolution = 1\n_vChaine = {\"ab\", \"c\"}\n", 24},
        {"two records: the first read", "10;5;\x7f" "10;6;\x7f", 10, "_timestamp", 6},
        {"unregistered id skipped", "999;5;1;2;\x7f" "10;6;\x7f", -1, nullptr, 11},
        {"no record end", "10;86400;", 10, "_timestamp", 9},
        {"fields missing", "110;86400;5;\x7f", 110, "_noItem = 5\n_typeResource = 0\n", 13},
        {"field that fails leaves the later ones", "110;86400;5;x;3;\x7f", 110, "_noItem = 5\n_typeResource = 0\n_bUseChrono = 0\n", 17},
        {"vector count -1", "1;86400;-1;\x7f", 1, "_noteVect = {vide}\n", 12},
        {"vector count beyond the text", "1;86400;3000;1;\x7f", 1, "_noteVect = {vide}\n", 16},
        {"string length past the NUL", "171;86400;0;50;abc", 171, "_Texte = \"\"\n", 18},
        {"string ending at the NUL", "171;86400;0;3;abc", 171, "_Texte = \"abc\"\n", 17},
        {"type id that does not read", "x;86400;\x7f", -1, nullptr, 0},
        {"type id with the record end first", "1\x7f;", -1, nullptr, 0},
        {"timestamp that does not read", "10;x;\x7f", -1, nullptr, 3},
        {"empty text", "", -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        // A private copy, so that a read past the NUL is caught.
        std::unique_ptr<char[]> buffer(new char[c.text.size() + 1]);
        std::memcpy(buffer.get(), c.text.c_str(), c.text.size() + 1);
        const char* cursor = buffer.get();
        EventPtr event;
        const size_t largest = LargestAllocationDuring([&] { event.reset(Evt::Base::ReadFromText(&cursor)); });
        EXPECT_LT(largest, 64u * 1024) << c.name;
        // The cursor is checked even when the result is null: an unregistered id still passes its
        // record (11), a type id that does not read stays at 0, and a bad timestamp leaves it at
        // 3, after the type and its ';'.
        EXPECT_EQ(static_cast<size_t>(cursor - buffer.get()), c.cursor) << c.name;
        if (c.type < 0) {
            EXPECT_EQ(event, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(event, nullptr) << c.name;
        EXPECT_EQ(event->GetType(), c.type) << c.name;
        const std::string dump(event->ToString(false));
        EXPECT_NE(dump.find(c.dumpHas), std::string::npos) << c.name << "\n" << dump;
    }
    // The FinItem's timestamp, and the cursor on the NUL.
    const char text[] = "10;86400;\x7f";
    const char* cursor = text;
    EventPtr fin(Evt::Base::ReadFromText(&cursor));
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->_timestamp.GetTime(), 86400);
    // The cursor stands on the NUL that follows the 0x7F.
    EXPECT_EQ(*cursor, '\0');
}

// A recorded activity read whole: a record that lacks fields, holds one that
// does not read, or is cut by the end of the text is refused with its reason,
// the cursor left on it; the lenient reader above would give an event.
TEST(Evt, WholeTextRecords)
{
    struct Case {
        const char* name;
        std::string text;
        int type;            // of the event read, -1 for a refusal
        const char* reason;  // a refusal's
        size_t cursor;       // characters passed
    };
    // A QuestionDialogue (id 41) record with all its fields before the record end; the cases below
    // cut it at several places.
    const std::string item = "41;1700000060;2;2;206917;206921;0;";
    // A refusal never moves the cursor and always sets a reason. Success empties the reason and
    // passes the record end; a field the class does not know is passed with it (the FinItem with 5
    // ends at 12).
    const Case cases[] = {
        {"FinItem", "10;86400;\x7f", 10, "", 10},
        {"all its fields", item + "\x7f", 41, "", item.size() + 1},
        {"a field more than the class knows", "10;86400;5;\x7f", 10, "", 12},
        {"two records: the first read", "10;5;\x7f" "10;6;\x7f", 10, "", 6},
        {"DebutExo1 with its vector", "80;86400;5;2;0;0;0;0;0;0;3;1;0;2;255;\x7f", 80, "", 38},
        {"cut after 3 of its fields", "41;1700000060;2;2;206917;\x7f", -1,
         "it has fewer fields than an event of type 41, or one that is not a number", 0},
        {"a field that is not a number", "41;1700000060;2;x;206917;206921;0;\x7f", -1,
         "it has fewer fields than an event of type 41, or one that is not a number", 0},
        {"the text ends inside a number", "41;1700000060;2;2;206917;20692", -1,
         "it is cut short (the file ends inside it)", 0},
        {"the text ends before the record end", item, -1, "it is cut short (the file ends inside it)", 0},
        {"the text ends inside the type", "4", -1, "it is cut short (the file ends inside it)", 0},
        {"unregistered type", "999;5;1;2;\x7f", -1, "its type 999 is not an event type", 0},
        {"type that is not a number", "x;86400;\x7f", -1, "its type is not a number", 0},
        {"no record at all", "garbage", -1, "its type is not a number", 0},
        {"time that is not a number", "10;x;\x7f", -1, "its time is not a number", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> buffer(new char[c.text.size() + 1]);
        std::memcpy(buffer.get(), c.text.c_str(), c.text.size() + 1);
        const char* cursor = buffer.get();
        // A starting value of "unset" shows that both outcomes write the reason.
        std::string why = "unset";
        EventPtr event(Evt::Base::ReadWholeFromText(&cursor, &why));
        EXPECT_EQ(static_cast<size_t>(cursor - buffer.get()), c.cursor) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        if (c.type < 0) {
            EXPECT_EQ(event, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(event, nullptr) << c.name;
        EXPECT_EQ(event->GetType(), c.type) << c.name;
    }
}

// Dumps in local time.
TEST(Evt, Dumps)
{
    // TZ is saved so that it can be restored, since the dumps print local time: with Europe/Paris,
    // time 86400 prints as 01/02/70 01:00:00, one hour after UTC midnight.
    const char* const oldTz = std::getenv("TZ");
    const std::string keep = oldTz ? oldTz : "";
    setenv("TZ", "Europe/Paris", 1);
    EventPtr reco(Evt::Base::Create(3));
    reco->_timestamp = CTime::FromStored32(86400);
    static_cast<Evt::RecoErreur&>(*reco)._codeErr.Set(12);
    EventPtr report(Evt::Base::Create(1));
    report->_timestamp = CTime::FromStored32(86400);
    {
        auto& r = static_cast<Evt::ReportInfo&>(*report);
        EvtVarSimple<float> f;
        f.Set(0.5f);
        r._noteVect.Add(f);
        f.Set(1);
        r._noteVect.Add(f);
        EvtVarSimple<BYTE> b;
        b.Set(2);
        r._etatVect.Add(b);
    }
    EventPtr big(Evt::Base::Create(52));
    big->_timestamp = CTime::FromStored32(86400 + 3600 * 24 * 200);  // summer time
    // 4294967295 in a DWORD field dumps as -1.
    static_cast<Evt::PrononcPhrase&>(*big)._idLocution.Set(4294967295u);
    struct Case {
        const char* name;
        const Evt::Base& event;
        bool withName;
        const char* dump;
    };
    const Case cases[] = {
        {"RecoErreur", *reco, true, "Evt::RecoErreur:\n_timestamp = 01/02/70 01:00:00\n_codeErr = 12\n"},
        {"RecoErreur without its name", *reco, false, "_timestamp = 01/02/70 01:00:00\n_codeErr = 12\n"},
        {"ReportInfo", *report, true,
         "Evt::ReportInfo:\n_timestamp = 01/02/70 01:00:00\n_noteVect = {0.500000, 1.000000}\n_etatVect = {2}\n"
         "_nbCorrectionsVect = {vide}\n"},
        {"ulong 4294967295", *big, true,
         "Evt::PrononcPhrase:\n_timestamp = 07/21/70 01:00:00\n_idLocution = -1\n_noteReco = 0\n"},
    };
    // The exact text: the name line appears only with withName, floats print with six decimals,
    // and an empty vector prints as {vide}.
    for (const Case& c : cases) EXPECT_STREQ(c.event.ToString(c.withName), c.dump) << c.name;
    // Puts TZ back, or removes it if it was not set before.
    if (oldTz) setenv("TZ", keep.c_str(), 1);
    else unsetenv("TZ");
}

// Assignment between events of one class, and from any event.
TEST(Evt, Assign)
{
    EventPtr a(Evt::Base::Create(2));
    a->_timestamp = CTime::FromStored32(1234);
    static_cast<Evt::Chrono&>(*a)._tempsMax.Set(99);
    Evt::Chrono b;
    // Chrono's own Assign copies the timestamp and every field, so both events store the same
    // bytes.
    b.Assign(static_cast<const Evt::Chrono&>(*a));
    EXPECT_EQ(StoreEvent(b), StoreEvent(*a));

    // A DebutItem class: its own Assign copies the DebutItem fields too.
    Evt::DebutExo1 d1;
    d1._timestamp = CTime::FromStored32(5);
    d1._noItem.Set(42);
    d1._sol.SetCount(2, EvtVarSimple<char>());
    Evt::DebutExo1 d2;
    d2.Assign(d1);
    EXPECT_EQ(StoreEvent(d2), StoreEvent(d1));
    // The intermediate base's Assign copies its own part only.
    Evt::DebutExo1 d3;
    // Called through the DebutItem type, Assign copies _noItem but leaves the vector empty.
    d3.Assign(static_cast<const Evt::DebutItem&>(d1));
    EXPECT_EQ(d3._noItem.Get(), 42u);
    EXPECT_EQ(d3._sol.GetCount(), 0);
    // From another class: the timestamp only.
    Evt::Chrono c;
    c.Assign(static_cast<const Evt::Base&>(d1));
    // Base's Assign copies only the timestamp, so _tempsMax keeps its default of 0.
    EXPECT_EQ(c._timestamp.GetTime(), 5);
    EXPECT_EQ(c._tempsMax.Get(), 0u);
}
