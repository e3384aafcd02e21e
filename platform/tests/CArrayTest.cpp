/*
 * Exercises CArray two ways: pointer elements are edited by small scripted functions, each on a
 * fresh array, and the result is compared as event ids; CString elements are moved between arrays
 * with Add, Append, Copy and RemoveAll. Items copies an array into a std::vector so whole contents
 * compare with one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CArray.h"
#include "CString.h"

namespace {

struct Event {
    int id;
};

// Copies the array's begin-to-end range in order, so element order is checked as well as content.
template <typename T, typename A>
std::vector<T> Items(const CArray<T, A>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

}  // namespace

// Pointer elements passed by value, as the events of an activity are.
TEST(CArray, PointerElements)
{
    Event a{1}, b{2}, c{3};
    struct Case {
        const char* name;
        void (*edit)(CArray<Event*, Event*>&, Event*, Event*, Event*);
        std::vector<int> ids;  // 0: null
    };
    // Each script starts from an empty array. For example, InsertAt(2, a) on an empty array gives
    // null, null, a, and InsertAt(1, c, 2) on {a} gives a, c, c.
    const Case cases[] = {
        {"add", [](auto& x, Event* a, Event* b, Event*) { x.Add(a), x.Add(b); }, {1, 2}},
        {"insert in front", [](auto& x, Event* a, Event* b, Event* c) { x.Add(a), x.Add(b), x.InsertAt(0, c); },
         {3, 1, 2}},
        {"insert past the end grows with nulls", [](auto& x, Event* a, Event*, Event*) { x.InsertAt(2, a); },
         {0, 0, 1}},
        {"set at grow", [](auto& x, Event*, Event* b, Event*) { x.SetAtGrow(1, b); }, {0, 2}},
        {"set and remove", [](auto& x, Event* a, Event* b, Event* c) { x.Add(a), x.Add(b), x.SetAt(0, c), x.RemoveAt(1); },
         {3}},
        {"insert a count", [](auto& x, Event* a, Event*, Event* c) { x.Add(a), x.InsertAt(1, c, 2); }, {1, 3, 3}},
    };
    for (const Case& k : cases) {
        CArray<Event*, Event*> array;
        k.edit(array, &a, &b, &c);
        std::vector<int> ids;
        for (Event* e : array) ids.push_back(e ? e->id : 0);
        EXPECT_EQ(ids, k.ids) << k.name;
        EXPECT_EQ(array.GetSize(), static_cast<INT_PTR>(k.ids.size())) << k.name;
    }
}

// Class elements passed by const reference (the default argument type).
TEST(CArray, ValueElements)
{
    CArray<CString> first;
    EXPECT_EQ(first.Add(CString("one")), 0);
    EXPECT_EQ(first.Add("two"), 1);
    CArray<CString> second;
    second.Add("zero");
    // Append answers the index of the first element it adds, which is 1 here because second
    // already held one element.
    EXPECT_EQ(second.Append(first), 1);
    EXPECT_EQ(Items(second), (std::vector<CString>{"zero", "one", "two"}));
    first.Copy(second);
    EXPECT_EQ(Items(first), Items(second));
    EXPECT_EQ(first.GetUpperBound(), 2);
    first.RemoveAll();
    EXPECT_TRUE(first.IsEmpty());
}
