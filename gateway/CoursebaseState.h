// Coursebase's process-wide state: the discipline table and the three course
// roots, made when the library is loaded. Every export holds m_lock for its
// whole call; the classification object is GetClassificationObject().
#pragma once

#include "CDiscipline.h"
#include "CDisciplineKey.h"
#include "CKeyedObArray.h"
#include "CString.h"
#include "ThreadSafety.h"
#include "Types.h"

struct CCoursebaseState {
    // The discipline of the id (the table's look-up: binary when its sorted
    // flag is set, else the first match), or null.
    CDiscipline* Find(DWORD id) const REQUIRES(m_lock) { return m_Disciplines.Find(id); }
    // The same for a key; null for a null key.
    CDiscipline* Find(const CDisciplineKey* key) const REQUIRES(m_lock)
    {
        return key ? Find(key->m_dwDisciplineId) : nullptr;
    }

    mutable Mutex m_lock;
    // In the order of the sections; each id once.
    CKeyedObArray<DWORD, CDiscipline> m_Disciplines GUARDED_BY(m_lock);
    CString m_strLocalRoot GUARDED_BY(m_lock);
    CString m_strUNCRoot GUARDED_BY(m_lock);
    CString m_strURLRoot GUARDED_BY(m_lock);
};

CCoursebaseState& GetCoursebaseState();
