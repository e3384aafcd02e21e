// General events and the library visits: report, timing, recognition error, end of
// item, position in the learning path, glossary and grammar consultations.
#pragma once

#include "Export.h"

#include "EvtItems.h"

namespace Evt {

// Built directly on Base, as are seven of the nine classes here; only DebutGlossaire and
// DebutGramConjPoint take DebutItem.
class VELMORA_EXPORT ReportInfo : public Derived<ReportInfo, Base> {
public:
    // The lowest ids of all the event headers, 1 to 31, below the 40 where the dialogue events
    // begin.
    static constexpr WORD kType = 1;
    static constexpr const char* kClassName = "Evt::ReportInfo";
    static const FieldDesc s_fields[];

    // Float values, unlike the two BYTE vectors after it; nothing here ties the three lengths
    // together.
    EvtVarVecteur<EvtVarSimple<float>> _noteVect;
    EvtVarVecteur<EvtVarSimple<BYTE>> _etatVect;
    EvtVarVecteur<EvtVarSimple<BYTE>> _nbCorrectionsVect;
};

class VELMORA_EXPORT Chrono : public Derived<Chrono, Base> {
public:
    static constexpr WORD kType = 2;
    static constexpr const char* kClassName = "Evt::Chrono";
    static const FieldDesc s_fields[];

    // Four DWORD values, each 0 to 4294967295; no unit is set in this class.
    EvtVarSimple<DWORD> _tempsMin;
    EvtVarSimple<DWORD> _tempsImparti;
    EvtVarSimple<DWORD> _tempsMax;
    EvtVarSimple<DWORD> _tempsEcoule;
};

class VELMORA_EXPORT RecoErreur : public Derived<RecoErreur, Base> {
public:
    static constexpr WORD kType = 3;
    static constexpr const char* kClassName = "Evt::RecoErreur";
    static const FieldDesc s_fields[];

    EvtVarSimple<DWORD> _codeErr;
};

// Adds no fields to Base; the type id 10 alone marks the event.
class VELMORA_EXPORT FinItem : public Derived<FinItem, Base> {
public:
    static constexpr WORD kType = 10;
    static constexpr const char* kClassName = "Evt::FinItem";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT CellPosition : public Derived<CellPosition, Base> {
public:
    static constexpr WORD kType = 15;
    static constexpr const char* kClassName = "Evt::CellPosition";
    static const FieldDesc s_fields[];

    // WORD indexes, 0 to 65535 each, and the only members here named with an m_ prefix.
    EvtVarSimple<WORD> m_IndexSubLearningPath;
    EvtVarSimple<WORD> m_IndexCellGroup;
    EvtVarSimple<WORD> m_IndexCell;
};

class VELMORA_EXPORT DebutGlossaire : public Derived<DebutGlossaire, DebutItem> {
public:
    static constexpr WORD kType = 20;
    static constexpr const char* kClassName = "Evt::DebutGlossaire";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT Glossaire : public Derived<Glossaire, Base> {
public:
    static constexpr WORD kType = 21;
    static constexpr const char* kClassName = "Evt::Glossaire";
    static const FieldDesc s_fields[];

    EvtVarSimple<WORD> _indexFN;
};

// Paired with GramConjPoint by the ids 30 and 31, as DebutGlossaire is with Glossaire by 20 and
// 21.
class VELMORA_EXPORT DebutGramConjPoint : public Derived<DebutGramConjPoint, DebutItem> {
public:
    static constexpr WORD kType = 30;
    static constexpr const char* kClassName = "Evt::DebutGramConjPoint";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT GramConjPoint : public Derived<GramConjPoint, Base> {
public:
    static constexpr WORD kType = 31;
    static constexpr const char* kClassName = "Evt::GramConjPoint";
    static const FieldDesc s_fields[];

    EvtVarSimple<WORD> _noPoint;
};

}  // namespace Evt
