// The two intermediate bases of the events: DebutItem opens an activity item,
// ValidItem carries one validated answer. Their type id is 0 and they are not
// filed in the factory map, so a record of type 0 is never rebuilt.
#pragma once

#include "Export.h"

#include "EvtBase.h"

namespace Evt {

class VELMORA_EXPORT DebutItem : public Derived<DebutItem, Base> {
public:
    static constexpr WORD kType = 0;
    static constexpr const char* kClassName = "Evt::DebutItem";
    static const FieldDesc s_fields[];

    EvtVarSimple<DWORD> _noItem;
    EvtVarSimple<WORD> _typeResource;
    EvtVarSimple<BYTE> _bUseChrono;
    EvtVarSimple<BYTE> _dureeChrono;
    EvtVarSimple<BYTE> _bToolTip;
    EvtVarSimple<BYTE> _bTradPossible;
    EvtVarSimple<BYTE> _bReco;
    EvtVarSimple<BYTE> _seuilReco;
};

class VELMORA_EXPORT ValidItem : public Derived<ValidItem, Base> {
public:
    static constexpr WORD kType = 0;
    static constexpr const char* kClassName = "Evt::ValidItem";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _bSolution;
};

}  // namespace Evt
