// Events of the exercises 11 to 21, the card and the culture activity: cross-words,
// grammar exercise, word box, composition, from one text to another and the others.
#pragma once

#include "Export.h"

#include "EvtItems.h"

namespace Evt {

// Carries the most fields of this header: two BYTEs and five vectors on top of the DebutItem
// fields.
class VELMORA_EXPORT DebutExo11 : public Derived<DebutExo11, DebutItem> {
public:
    // Ids step by 10 from 150 to 250. A ValidItem class takes the id one above its starting class
    // (151, 161, 171), and the eight starting classes with no partner use only their round id.
    static constexpr WORD kType = 150;
    static constexpr const char* kClassName = "Evt::DebutExo11";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _audio;
    EvtVarSimple<BYTE> _tailleGrille;
    EvtVarVecteur<EvtVarString> _vChaine;
    // _vIdxFN holds WORDs, 0 to 65535 each, while the three vectors below hold BYTEs.
    EvtVarVecteur<EvtVarSimple<WORD>> _vIdxFN;
    EvtVarVecteur<EvtVarSimple<BYTE>> _vPosX;
    EvtVarVecteur<EvtVarSimple<BYTE>> _vPosY;
    // No code in this class ties the five vector lengths to each other or to _tailleGrille.
    EvtVarVecteur<EvtVarSimple<BYTE>> _vHorizontal;
};

class VELMORA_EXPORT ValidExo11 : public Derived<ValidExo11, ValidItem> {
public:
    static constexpr WORD kType = 151;
    static constexpr const char* kClassName = "Evt::ValidExo11";
    static const FieldDesc s_fields[];

    EvtVarVecteur<EvtVarString> _vChaine;
};

// Has no fields of its own; its validation partner ValidExo121315 carries four.
class VELMORA_EXPORT DebutExo121315 : public Derived<DebutExo121315, DebutItem> {
public:
    static constexpr WORD kType = 160;
    static constexpr const char* kClassName = "Evt::DebutExo121315";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT ValidExo121315 : public Derived<ValidExo121315, ValidItem> {
public:
    static constexpr WORD kType = 161;
    static constexpr const char* kClassName = "Evt::ValidExo121315";
    static const FieldDesc s_fields[];
    ValidExo121315();

    EvtVarString _phraseEleve;
    // The only signed field in this header, which is what lets the constructor store -1 in it.
    EvtVarSimple<short> _positionErreur;
    EvtVarSimple<BYTE> _idxPhrase;
    EvtVarSimple<BYTE> _noVariante;
};

// Paired with ValidExo14 by the ids 170 and 171.
class VELMORA_EXPORT DebutExo14 : public Derived<DebutExo14, DebutItem> {
public:
    static constexpr WORD kType = 170;
    static constexpr const char* kClassName = "Evt::DebutExo14";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT ValidExo14 : public Derived<ValidExo14, ValidItem> {
public:
    static constexpr WORD kType = 171;
    static constexpr const char* kClassName = "Evt::ValidExo14";
    static const FieldDesc s_fields[];

    // A single text field, like _phraseEleve in ValidExo121315 and unlike ValidExo11's vector of
    // strings.
    EvtVarString _Texte;
};

// This class and the seven after it add nothing to DebutItem but a distinct type id, so their
// field tables are empty.
class VELMORA_EXPORT DebutExo16 : public Derived<DebutExo16, DebutItem> {
public:
    static constexpr WORD kType = 180;
    static constexpr const char* kClassName = "Evt::DebutExo16";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutExo17 : public Derived<DebutExo17, DebutItem> {
public:
    static constexpr WORD kType = 190;
    static constexpr const char* kClassName = "Evt::DebutExo17";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutExo18 : public Derived<DebutExo18, DebutItem> {
public:
    static constexpr WORD kType = 200;
    static constexpr const char* kClassName = "Evt::DebutExo18";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutExo19 : public Derived<DebutExo19, DebutItem> {
public:
    static constexpr WORD kType = 210;
    static constexpr const char* kClassName = "Evt::DebutExo19";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutExo20 : public Derived<DebutExo20, DebutItem> {
public:
    static constexpr WORD kType = 220;
    static constexpr const char* kClassName = "Evt::DebutExo20";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutCarte : public Derived<DebutCarte, DebutItem> {
public:
    static constexpr WORD kType = 230;
    static constexpr const char* kClassName = "Evt::DebutCarte";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutCult : public Derived<DebutCult, DebutItem> {
public:
    static constexpr WORD kType = 240;
    static constexpr const char* kClassName = "Evt::DebutCult";
    static const FieldDesc s_fields[];
};

class VELMORA_EXPORT DebutExo21 : public Derived<DebutExo21, DebutItem> {
public:
    static constexpr WORD kType = 250;
    static constexpr const char* kClassName = "Evt::DebutExo21";
    static const FieldDesc s_fields[];
};

}  // namespace Evt
