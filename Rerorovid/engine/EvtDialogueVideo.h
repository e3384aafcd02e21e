// Dialogue, pronunciation, video and video-question events.
#pragma once

#include "Export.h"

#include "EvtItems.h"

namespace Evt {

// Named with DebutItem as its base in Derived, it adds four BYTE fields to the item fields.
class VELMORA_EXPORT DebutDialogue : public Derived<DebutDialogue, DebutItem> {
public:
    // Ids here come in groups by tens: 40 to 42, 50 to 52, 60 and 61, and 70 to 72. None is 0, the
    // id the two bases keep out of the factory map, and none repeats an id of another event
    // header.
    static constexpr WORD kType = 40;
    static constexpr const char* kClassName = "Evt::DebutDialogue";
    static const FieldDesc s_fields[];
    DebutDialogue();

    EvtVarSimple<BYTE> _bAffQetMO;
    EvtVarSimple<BYTE> _bAffReponses;
    EvtVarSimple<BYTE> _bModeCompre;
    EvtVarSimple<BYTE> _nbMauvRep;
};

// Built directly on Base, as are all six classes here that neither open nor validate an item.
class VELMORA_EXPORT QuestionDialogue : public Derived<QuestionDialogue, Base> {
public:
    static constexpr WORD kType = 41;
    static constexpr const char* kClassName = "Evt::QuestionDialogue";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _noQuestion;
    // A vector of DWORD values whose length comes from the loaded or parsed data; this class adds
    // no limit on it.
    EvtVarVecteur<EvtVarSimple<DWORD>> _vIdReponse;
    EvtVarSimple<BYTE> _idxBonneRep;
};

class VELMORA_EXPORT ReponseDialogue : public Derived<ReponseDialogue, Base> {
public:
    static constexpr WORD kType = 42;
    static constexpr const char* kClassName = "Evt::ReponseDialogue";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _reponse;
    EvtVarSimple<BYTE> _partie;
    EvtVarSimple<BYTE> _noteReco;
};

class VELMORA_EXPORT DebutPrononc : public Derived<DebutPrononc, DebutItem> {
public:
    static constexpr WORD kType = 50;
    static constexpr const char* kClassName = "Evt::DebutPrononc";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _voiceDisplayMode;
};

class VELMORA_EXPORT PrononcMot : public Derived<PrononcMot, Base> {
public:
    static constexpr WORD kType = 51;
    static constexpr const char* kClassName = "Evt::PrononcMot";
    static const FieldDesc s_fields[];
    // The only constructor in this header besides DebutDialogue's; it starts the three WORD fields
    // at their top value.
    PrononcMot();

    EvtVarSimple<WORD> _iSound;
    EvtVarSimple<WORD> _iWriting;
    EvtVarSimple<WORD> _iFN;
    EvtVarSimple<BYTE> _noteReco;
};

class VELMORA_EXPORT PrononcPhrase : public Derived<PrononcPhrase, Base> {
public:
    static constexpr WORD kType = 52;
    static constexpr const char* kClassName = "Evt::PrononcPhrase";
    static const FieldDesc s_fields[];

    EvtVarSimple<DWORD> _idLocution;
    EvtVarSimple<BYTE> _noteReco;
};

class VELMORA_EXPORT DebutVideo : public Derived<DebutVideo, DebutItem> {
public:
    static constexpr WORD kType = 60;
    static constexpr const char* kClassName = "Evt::DebutVideo";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _bAffSousTitres;
};

class VELMORA_EXPORT ParagrapheVideo : public Derived<ParagrapheVideo, Base> {
public:
    static constexpr WORD kType = 61;
    static constexpr const char* kClassName = "Evt::ParagrapheVideo";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _no;
};

// Adds nothing but its id to the DebutItem fields, hence its empty field table.
class VELMORA_EXPORT DebutVideoQCM : public Derived<DebutVideoQCM, DebutItem> {
public:
    static constexpr WORD kType = 70;
    static constexpr const char* kClassName = "Evt::DebutVideoQCM";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT QuestionVideoQCM : public Derived<QuestionVideoQCM, Base> {
public:
    static constexpr WORD kType = 71;
    static constexpr const char* kClassName = "Evt::QuestionVideoQCM";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _no;
    EvtVarSimple<BYTE> _nbBonnesReponses;
    // Unlike QuestionDialogue's vector of DWORDs, this one holds BYTEs, so each entry is 0 to 255.
    EvtVarVecteur<EvtVarSimple<BYTE>> _reponses;
};

// The only ValidItem class in this header.
class VELMORA_EXPORT ValidVideoQCM : public Derived<ValidVideoQCM, ValidItem> {
public:
    static constexpr WORD kType = 72;
    static constexpr const char* kClassName = "Evt::ValidVideoQCM";
    static const FieldDesc s_fields[];

    EvtVarVecteur<EvtVarSimple<BYTE>> _reponses;
};

}  // namespace Evt
