// Events of the exercises 1 to 9: word association, putting back in order,
// fill-in text, hangman, dictation, right word, picture/word association.
#pragma once

#include "Export.h"

#include "EvtItems.h"

namespace Evt {

// Named with DebutItem as its base. Its own fields are a char vector and a BYTE that the
// constructor starts at 255.
class VELMORA_EXPORT DebutExo1 : public Derived<DebutExo1, DebutItem> {
public:
    // Ids run from 80 to 140 in steps of 10 for the starting classes, and each ValidItem class
    // takes the next id up (81, 91, up to 141).
    static constexpr WORD kType = 80;
    static constexpr const char* kClassName = "Evt::DebutExo1";
    static const FieldDesc s_fields[];
    DebutExo1();

    EvtVarVecteur<EvtVarSimple<char>> _sol;
    EvtVarSimple<BYTE> _mode;
};

class VELMORA_EXPORT ValidExo1 : public Derived<ValidExo1, ValidItem> {
public:
    static constexpr WORD kType = 81;
    static constexpr const char* kClassName = "Evt::ValidExo1";
    static const FieldDesc s_fields[];

    // Same type as DebutExo1::_sol, a vector of char values.
    EvtVarVecteur<EvtVarSimple<char>> _reponse;
};

class VELMORA_EXPORT DebutExo2 : public Derived<DebutExo2, DebutItem> {
public:
    static constexpr WORD kType = 90;
    static constexpr const char* kClassName = "Evt::DebutExo2";
    static const FieldDesc s_fields[];

    // DebutExo2, ValidExo2, DebutExo3 and ValidExo3 share this one layout, a BYTE vector named
    // _empl, so only the class and its type id tell them apart.
    EvtVarVecteur<EvtVarSimple<BYTE>> _empl;
};

class VELMORA_EXPORT ValidExo2 : public Derived<ValidExo2, ValidItem> {
public:
    static constexpr WORD kType = 91;
    static constexpr const char* kClassName = "Evt::ValidExo2";
    static const FieldDesc s_fields[];

    EvtVarVecteur<EvtVarSimple<BYTE>> _empl;
};

class VELMORA_EXPORT DebutExo3 : public Derived<DebutExo3, DebutItem> {
public:
    static constexpr WORD kType = 100;
    static constexpr const char* kClassName = "Evt::DebutExo3";
    static const FieldDesc s_fields[];

    EvtVarVecteur<EvtVarSimple<BYTE>> _empl;
};

class VELMORA_EXPORT ValidExo3 : public Derived<ValidExo3, ValidItem> {
public:
    static constexpr WORD kType = 101;
    static constexpr const char* kClassName = "Evt::ValidExo3";
    static const FieldDesc s_fields[];

    EvtVarVecteur<EvtVarSimple<BYTE>> _empl;
};

class VELMORA_EXPORT DebutExo4 : public Derived<DebutExo4, DebutItem> {
public:
    static constexpr WORD kType = 110;
    static constexpr const char* kClassName = "Evt::DebutExo4";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _nbLettre;
};

class VELMORA_EXPORT ValidExo4 : public Derived<ValidExo4, ValidItem> {
public:
    static constexpr WORD kType = 111;
    static constexpr const char* kClassName = "Evt::ValidExo4";
    static const FieldDesc s_fields[];

    // A text field rather than a single char, next to a BYTE.
    EvtVarString _carac;
    EvtVarSimple<BYTE> _bLettreCorrecte;
};

class VELMORA_EXPORT DebutExo5 : public Derived<DebutExo5, DebutItem> {
public:
    static constexpr WORD kType = 120;
    static constexpr const char* kClassName = "Evt::DebutExo5";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _bModeDifficile;
    // Both fields are BYTEs, so each holds 0 to 255.
    EvtVarSimple<BYTE> _nbPhrase;
};

class VELMORA_EXPORT ValidExo5 : public Derived<ValidExo5, ValidItem> {
public:
    static constexpr WORD kType = 121;
    static constexpr const char* kClassName = "Evt::ValidExo5";
    static const FieldDesc s_fields[];
    ValidExo5();

    EvtVarString _reponse;
    EvtVarSimple<BYTE> _ok;
    // A BYTE that the constructor starts at its top value 255, while _positionErreur below, a
    // short, starts at -1.
    EvtVarSimple<BYTE> _idxPhrase;
    EvtVarSimple<BYTE> _noVariante;
    EvtVarSimple<short> _positionErreur;
};

class VELMORA_EXPORT DebutExo7 : public Derived<DebutExo7, DebutItem> {
public:
    static constexpr WORD kType = 130;
    static constexpr const char* kClassName = "Evt::DebutExo7";
    static const FieldDesc s_fields[];

    // A BYTE vector whose length comes from the data; this class puts no bound on it.
    EvtVarVecteur<EvtVarSimple<BYTE>> _ordre;
};

class VELMORA_EXPORT ValidExo7 : public Derived<ValidExo7, ValidItem> {
public:
    static constexpr WORD kType = 131;
    static constexpr const char* kClassName = "Evt::ValidExo7";
    static const FieldDesc s_fields[];
    ValidExo7();

    // A single char that the constructor starts at -1; ValidExo9 declares the same field with the
    // same start.
    EvtVarSimple<char> _selection;
};

class VELMORA_EXPORT DebutExo9 : public Derived<DebutExo9, DebutItem> {
public:
    static constexpr WORD kType = 140;
    static constexpr const char* kClassName = "Evt::DebutExo9";
    static const FieldDesc s_fields[];

    EvtVarSimple<BYTE> _bAffMot;
    EvtVarVecteur<EvtVarSimple<BYTE>> _reponses;
    // A BYTE kept apart from _reponses; nothing in this class ties it to the vector's length.
    EvtVarSimple<BYTE> _nbDistracteurs;
};

// Built like ValidExo7: one char field, a constructor, and an id one above its starting class.
class VELMORA_EXPORT ValidExo9 : public Derived<ValidExo9, ValidItem> {
public:
    static constexpr WORD kType = 141;
    static constexpr const char* kClassName = "Evt::ValidExo9";
    static const FieldDesc s_fields[];
    ValidExo9();

    EvtVarSimple<char> _selection;
};

}  // namespace Evt
