// Doubly linked list of CString, walked by positions; archived as a count
// and the strings.
#pragma once

#include "Export.h"

#include "CArrayBase.h"
#include "CString.h"

using POSITION = void*;

class VELMORA_EXPORT CStringList : public CObject {
    DECLARE_SERIAL(CStringList)
public:
    CStringList() = default;
    CStringList(const CStringList& other);
    CStringList& operator=(const CStringList& other);
    ~CStringList() override;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Head and tail must exist.
    CString& GetHead() { return m_head->data; }
    const CString& GetHead() const { return m_head->data; }
    CString& GetTail() { return m_tail->data; }
    const CString& GetTail() const { return m_tail->data; }
    CString RemoveHead();
    CString RemoveTail();

    POSITION AddHead(const CString& s);
    POSITION AddTail(const CString& s);
    POSITION AddTail(CString&& s);
    void AddTail(const CStringList& other);
    void RemoveAll();

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // The element at pos; pos moves to the next (previous) one, null after the last.
    CString& GetNext(POSITION& pos);
    const CString& GetNext(POSITION& pos) const;
    CString& GetPrev(POSITION& pos);
    const CString& GetPrev(POSITION& pos) const;
    CString& GetAt(POSITION pos) { return Node(pos)->data; }
    const CString& GetAt(POSITION pos) const { return Node(pos)->data; }
    void SetAt(POSITION pos, const CString& s) { Node(pos)->data = s; }
    void RemoveAt(POSITION pos);
    POSITION InsertBefore(POSITION pos, const CString& s);
    POSITION InsertAfter(POSITION pos, const CString& s);

    // Exact comparison; the search starts after startAfter (null: at the head).
    POSITION Find(const char* s, POSITION startAfter = nullptr) const;
    // Position of the index-th element (from 0), null when out of range.
    POSITION FindIndex(INT_PTR index) const;

    void Serialize(CArchive& ar) override;

private:
    struct CNode {
        CNode* next;
        CNode* prev;
        CString data;
    };
    static CNode* Node(POSITION pos) { return static_cast<CNode*>(pos); }

    CNode* m_head = nullptr;
    CNode* m_tail = nullptr;
    INT_PTR m_count = 0;
};
