/*
 * Tests CMapStringToString through its walk, where GetStartPosition and GetNextAssoc give the
 * iteration order. The tests expect that order to be insertion order, with a new value for an
 * existing key keeping its place. Filled builds a map of "kN" to "vN" pairs, and Pairs turns one
 * walk into a flat string that the cases compare whole. The cases cover removing entries during a
 * walk, editing, copying and clearing, and the archive form, where loading merges the stored pairs
 * into those already held.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CMapStringToString.h"

namespace {

// Keys k0..k(n-1) map to v0..v(n-1), so a key's value is "v" followed by the key without its first
// character; the walk test relies on this to check each pair.
CMapStringToString Filled(int n)
{
    CMapStringToString m;
    for (int i = 0; i < n; ++i) m.SetAt(("k" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str());
    return m;
}

// "key=value|" for each pair, in iteration order.
std::string Pairs(const CMapStringToString& m)
{
    std::string out;
    CString k, v;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        m.GetNextAssoc(pos, k, v);
        out += k.str() + "=" + v.str() + "|";
    }
    return out;
}

}  // namespace

// The common walk that removes the entry it has just been given: every key is
// visited once, whatever the count, and the map ends empty.
TEST(CMapStringToString, RemovingTheCurrentEntryWhileWalking)
{
    // With removeAll false only the entries met at even steps are removed. With 3 keys, steps 0
    // and 2 go and one key remains (3/2 = 1). With 501 keys, 251 go and 250 remain (501/2).
    struct Case { const char* name; int keys; bool removeAll; };
    const Case cases[] = {
        {"one key", 1, true},   {"two keys", 2, true},          {"three keys", 3, true},
        {"many keys", 500, true}, {"three keys, every other", 3, false}, {"many keys, every other", 501, false},
    };
    for (const Case& c : cases) {
        CMapStringToString m = Filled(c.keys);
        std::map<std::string, int> seen;
        int step = 0;
        CString k, v;
        // The key is removed only after GetNextAssoc has moved pos on. The test expects the walk
        // still to reach every remaining key exactly once.
        for (POSITION pos = m.GetStartPosition(); pos;) {
            m.GetNextAssoc(pos, k, v);
            ++seen[k.str()];
            EXPECT_EQ("v" + k.str().substr(1), v.str()) << c.name;
            if (c.removeAll || step % 2 == 0) {
                EXPECT_TRUE(m.RemoveKey(k)) << c.name;
            }
            ++step;
        }
        EXPECT_EQ(seen.size(), size_t(c.keys)) << c.name;
        for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << c.name << ": " << key;
        EXPECT_EQ(m.GetCount(), c.removeAll ? 0 : c.keys / 2) << c.name;
        // What is left still walks in order and is found by key.
        int left = 0;
        for (POSITION pos = m.GetStartPosition(); pos; ++left) m.GetNextAssoc(pos, k, v);
        EXPECT_EQ(left, m.GetCount()) << c.name;
        // Removing every other entry keeps step 1, which in insertion order is k1, so k1 must
        // still be found by Lookup.
        if (!c.removeAll && c.keys > 1) {
            EXPECT_TRUE(m.Lookup("k1", v)) << c.name;
        }
    }
}

TEST(CMapStringToString, InsertionOrderAndEdits)
{
    struct Case { const char* name; void (*edit)(CMapStringToString&); const char* want; };
    const Case cases[] = {
        {"insertion order", [](CMapStringToString&) {}, "k0=v0|k1=v1|k2=v2|"},
        {"a new value keeps the place", [](CMapStringToString& m) { m.SetAt("k0", "x"); }, "k0=x|k1=v1|k2=v2|"},
        {"removed then added goes last", [](CMapStringToString& m) { m.RemoveKey("k0"); m["k0"] = "y"; },
         "k1=v1|k2=v2|k0=y|"},
        {"remove middle and tail", [](CMapStringToString& m) { m.RemoveKey("k1"); m.RemoveKey("k2"); }, "k0=v0|"},
        {"missing key", [](CMapStringToString& m) { EXPECT_FALSE(m.RemoveKey("zz")); }, "k0=v0|k1=v1|k2=v2|"},
        {"remove all, add", [](CMapStringToString& m) { m.RemoveAll(); m.SetAt("", "e"); }, "=e|"},
        {"copy", [](CMapStringToString& m) { CMapStringToString c(m); m.RemoveAll(); m = c; c.RemoveAll(); },
         "k0=v0|k1=v1|k2=v2|"},
    };
    for (const Case& c : cases) {
        CMapStringToString m = Filled(3);
        // Each edit runs on a fresh three-pair map. In the "copy" case, assigning the copy must
        // rebuild the order, and clearing the copy afterwards must leave m intact.
        c.edit(m);
        EXPECT_EQ(Pairs(m), c.want) << c.name;
    }
}

// The archive form: a count, then each key and value in iteration order.
// Loading adds the stored pairs to those already held.
TEST(CMapStringToString, ArchiveForm)
{
    CMapStringToString m = Filled(2);
    m.RemoveKey("k0");
    m.SetAt("a", "");
    const Bytes bytes = Store(m);
    // k0 was removed and "a" was added last, so the stored pairs come in the order k1, then a.
    EXPECT_EQ(bytes, (Bytes{0x02, 0x00, 0x02, 'k', '1', 0x02, 'v', '1', 0x01, 'a', 0x00}));

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CMapStringToString back;
    back.SetAt("a", "old");
    back.SetAt("z", "kept");
    back.Serialize(ar);
    // Loading overwrites "a" with its stored empty value but keeps its first place, leaves "z" as
    // it is, and appends k1. That gives "a=|z=kept|k1=v1|".
    EXPECT_EQ(Pairs(back), "a=|z=kept|k1=v1|");
}
