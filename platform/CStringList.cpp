/*
 * Keeps a doubly linked list of heap-allocated nodes, each owned by the list and freed by
 * RemoveAt, RemoveAll or the destructor. A POSITION is a node pointer and stays valid until that
 * node is removed. Every insert and remove updates m_head, m_tail and m_count together.
 */
#include "CStringList.h"

#include <utility>

#include "CArchive.h"

IMPLEMENT_SERIAL(CStringList, CObject, 0)

CStringList::CStringList(const CStringList& other) : CObject(other) { AddTail(other); }

CStringList& CStringList::operator=(const CStringList& other)
{
    // Without the check, RemoveAll would empty the source before it was copied.
    if (this != &other) {
        RemoveAll();
        AddTail(other);
    }
    return *this;
}

CStringList::~CStringList() { RemoveAll(); }

POSITION CStringList::AddHead(const CString& s)
{
    CNode* n = new CNode{m_head, nullptr, s};
    if (m_head) m_head->prev = n;
    else m_tail = n;
    m_head = n;
    ++m_count;
    return n;
}

POSITION CStringList::AddTail(const CString& s) { return AddTail(CString(s)); }

POSITION CStringList::AddTail(CString&& s)
{
    CNode* n = new CNode{nullptr, m_tail, std::move(s)};
    if (m_tail) m_tail->next = n;
    else m_head = n;
    m_tail = n;
    ++m_count;
    return n;
}

void CStringList::AddTail(const CStringList& other)
{
    for (CNode* n = other.m_head; n; n = n->next) AddTail(n->data);
}

void CStringList::RemoveAll()
{
    while (m_head) {
        CNode* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    m_tail = nullptr;
    m_count = 0;
}

CString CStringList::RemoveHead()
{
    // The string is copied out before RemoveAt frees the node; the list must not be empty.
    CString s = m_head->data;
    RemoveAt(m_head);
    return s;
}

CString CStringList::RemoveTail()
{
    CString s = m_tail->data;
    RemoveAt(m_tail);
    return s;
}

CString& CStringList::GetNext(POSITION& pos)
{
    CNode* n = Node(pos);
    pos = n->next;
    return n->data;
}

const CString& CStringList::GetNext(POSITION& pos) const
{
    CNode* n = Node(pos);
    pos = n->next;
    return n->data;
}

CString& CStringList::GetPrev(POSITION& pos)
{
    CNode* n = Node(pos);
    pos = n->prev;
    return n->data;
}

const CString& CStringList::GetPrev(POSITION& pos) const
{
    CNode* n = Node(pos);
    pos = n->prev;
    return n->data;
}

void CStringList::RemoveAt(POSITION pos)
{
    CNode* n = Node(pos);
    // A missing neighbour means the node sat at an end, so the head or tail moves to the other
    // neighbour.
    if (n->prev) n->prev->next = n->next;
    else m_head = n->next;
    if (n->next) n->next->prev = n->prev;
    else m_tail = n->prev;
    delete n;
    --m_count;
}

POSITION CStringList::InsertBefore(POSITION pos, const CString& s)
{
    // A null position inserts at the head, just as InsertAfter with null appends at the tail.
    if (!pos) return AddHead(s);
    CNode* at = Node(pos);
    CNode* n = new CNode{at, at->prev, s};
    if (at->prev) at->prev->next = n;
    else m_head = n;
    at->prev = n;
    ++m_count;
    return n;
}

POSITION CStringList::InsertAfter(POSITION pos, const CString& s)
{
    if (!pos) return AddTail(s);
    CNode* at = Node(pos);
    CNode* n = new CNode{at->next, at, s};
    if (at->next) at->next->prev = n;
    else m_tail = n;
    at->next = n;
    ++m_count;
    return n;
}

POSITION CStringList::Find(const char* s, POSITION startAfter) const
{
    // Comparison goes through CString == const char*, where a null s matches only empty strings.
    for (CNode* n = startAfter ? Node(startAfter)->next : m_head; n; n = n->next)
        if (n->data == s) return n;
    return nullptr;
}

POSITION CStringList::FindIndex(INT_PTR index) const
{
    // Walks index links from the head, so the cost grows with the index.
    if (index < 0 || index >= m_count) return nullptr;
    CNode* n = m_head;
    while (index-- > 0) n = n->next;
    return n;
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_count));
        for (CNode* n = m_head; n; n = n->next) ar << n->data;
    } else {
        // Loading clears the list first, then appends each string in archive order.
        RemoveAll();
        const DWORD n = ar.ReadCheckedCount(1);  // each string takes at least its length byte
        for (DWORD i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            AddTail(std::move(s));
        }
    }
}
