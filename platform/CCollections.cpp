// Run-time classes and archive forms of the platform collections.
#include "CArchive.h"
#include "CMapPtrToPtr.h"
#include "CMapStringToString.h"
#include "CObArray.h"
#include "CPtrArray.h"
#include "CStringArray.h"

// CStringArray, CObArray and CMapStringToString are registered with schema 0 and have Serialize
// bodies below. CPtrArray and CMapPtrToPtr get only run-time class information.
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

void CStringArray::Serialize(CArchive& ar)
{
    // Storing writes the count and then each element in order, and loading reads them back in that
    // same order. Loading first empties the array, so it replaces the contents rather than adding
    // to them.
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_items.size()));
        for (const CString& s : m_items) ar << s;
    } else {
        RemoveAll();
        // The argument 1 is the fewest bytes one archived string can take, its length byte. The
        // count read is checked against that bound.
        const DWORD n = ar.ReadCheckedCount(1);  // each string takes at least its length byte
        for (DWORD i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            m_items.push_back(std::move(s));
        }
    }
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_items.size()));
        // Each pointer goes through the archive's object operators, which write a tag per object
        // (at least 2 bytes, as the loading side assumes).
        for (CObject* o : m_items) ar << o;
    } else {
        RemoveAll();
        const DWORD n = ar.ReadCheckedCount(2);  // each object takes at least its tag
        for (DWORD i = 0; i < n; ++i) {
            CObject* o = nullptr;
            ar >> o;
            m_items.push_back(o);
        }
    }
}

CMapStringToString::CMapStringToString(const CMapStringToString& other) : CObject(other)
{
    // The copy walks the other map's list from its head, so it keeps the same insertion order.
    for (const CAssoc* a = other.m_head; a; a = a->next) SetAt(a->key, a->value);
}

CMapStringToString& CMapStringToString::operator=(const CMapStringToString& other)
{
    // Without this guard, RemoveAll would empty the source before it is read.
    if (this != &other) {
        RemoveAll();
        for (const CAssoc* a = other.m_head; a; a = a->next) SetAt(a->key, a->value);
    }
    return *this;
}

CMapStringToString::~CMapStringToString() { RemoveAll(); }

bool CMapStringToString::Lookup(const char* key, CString& value) const
{
    // A null key is looked up as the empty string, in the same way as in operator[] and RemoveKey.
    auto it = m_index.find(key ? key : "");
    if (it == m_index.end()) return false;
    value = it->second->value;
    return true;
}

CString& CMapStringToString::operator[](const char* key)
{
    const std::string_view k(key ? key : "");
    auto it = m_index.find(k);
    if (it != m_index.end()) return it->second->value;
    // A missing key gets a new node appended after the current tail. The index key is a view into
    // this node's own key string, so the node must outlive its index entry.
    CAssoc* a = new CAssoc{nullptr, m_tail, CString(k), CString()};
    try {
        m_index.emplace(std::string_view(a->key.str()), a);
    } catch (...) {
        delete a;
        throw;
    }
    if (m_tail) m_tail->next = a;
    else m_head = a;
    m_tail = a;
    return a->value;
}

bool CMapStringToString::RemoveKey(const char* key)
{
    auto it = m_index.find(key ? key : "");
    if (it == m_index.end()) return false;
    CAssoc* a = it->second;
    // The index entry goes before the node is deleted, because its key is a view into the node's
    // string.
    m_index.erase(it);
    if (a->prev) a->prev->next = a->next;
    else m_head = a->next;
    if (a->next) a->next->prev = a->prev;
    else m_tail = a->prev;
    delete a;
    return true;
}

void CMapStringToString::RemoveAll()
{
    // The index is cleared before any node is freed, for the same reason.
    m_index.clear();
    while (m_head) {
        CAssoc* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    m_tail = nullptr;
}

void CMapStringToString::GetNextAssoc(POSITION& pos, CString& key, CString& value) const
{
    // A POSITION is a node pointer, and pos must be a non-null position of this map. The last
    // node's null next ends the walk.
    const CAssoc* a = static_cast<const CAssoc*>(pos);
    key = a->key;
    value = a->value;
    pos = a->next;
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The index holds one entry per node, so its size is the length of the list.
        ar.WriteCount(static_cast<DWORD>(m_index.size()));
        for (const CAssoc* a = m_head; a; a = a->next) ar << a->key << a->value;
    } else {
        const DWORD n = ar.ReadCheckedCount(2);  // a key and a value, a length byte each
        for (DWORD i = 0; i < n; ++i) {
            CString k, v;
            ar >> k >> v;
            SetAt(k, v);
        }
    }
}
