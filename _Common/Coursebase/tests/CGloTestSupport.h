// Helpers of the glossary tests: records and small glossaries built in code.
#pragma once

#include <string>
#include <vector>

#include "CGloV6Impl.h"
#include "LanguageTable.h"

namespace glotest {

inline BYTE Lang(const char* code) { return GetLanguageFromCode(code); }

inline CxWString W(const char* text1252)
{
    CxWString s;
    s.SetMultiByte(text1252, 1252);
    return s;
}

inline std::string N(const CxWString& s) { return s.ToMultiByte(1252).c_str(); }

// A kind-1 FN whose writing id and sound id are its own id.
inline CGloFN Fn(WORD id, BYTE level = 0, std::vector<DWORD> categories = {}, std::vector<DWORD> families = {})
{
    CGloFN fn(id);
    fn.m_wWritingId = id;
    fn.m_wSoundId = id;
    fn.m_bKind = 1;
    fn.m_bLevel = level;
    fn.m_GramCategories = std::move(categories);
    fn.m_SemFamilies = std::move(families);
    return fn;
}

// Kind-1 FNs 1..n with the given writings (code page 1252).
inline void AddWords(CGloV6Impl& g, const std::vector<const char*>& writings)
{
    WORD id = static_cast<WORD>(g.m_FNs.size());
    for (const char* text : writings) {
        ++id;
        g.m_FNs.insert(Fn(id));
        CGloWriting w(id);
        w.m_strText = W(text);
        g.m_Writings.insert(w);
    }
}

inline CGloLink Link(DWORD from, DWORD to, WORD fn)
{
    CGloLink link(from, to);
    link.m_wFNId = fn;
    link.m_bFNFlag = 1;
    return link;
}

inline CGloComment Comment(WORD fn, LONG kind, const char* text)
{
    CGloComment c(fn);
    c.m_nKind = kind;
    c.m_strText = W(text);
    return c;
}

// The sorted list as "id id id".
inline std::string SortedIds(const CGloV6Impl& g)
{
    std::string out;
    for (const CGloSortedFN& s : g.m_SortedFNs) out += (out.empty() ? "" : " ") + std::to_string(s.m_wFNId);
    return out;
}

}  // namespace glotest
