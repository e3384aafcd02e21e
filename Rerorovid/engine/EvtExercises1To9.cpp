/*
 * Builds the field tables of the fourteen events for exercises 1 to 9, one starting class and one
 * validation class for each of exercises 1, 2, 3, 4, 5, 7 and 9, and registers all of them. Each
 * table lists only its own class's members, in declaration order, and ends with the {nullptr,
 * nullptr} pair. Four constructors set starting values: 255 in BYTE fields and -1 in the short and
 * char fields. The other fields keep their type defaults.
 */
#include "EvtExercises1To9.h"

namespace Evt {

const FieldDesc DebutExo1::s_fields[] = {
    {FieldAt<&DebutExo1::_sol>, "_sol"},
    {FieldAt<&DebutExo1::_mode>, "_mode"},
    {nullptr, nullptr},
};

DebutExo1::DebutExo1()
{
    // 255 is the largest BYTE value; _sol is left as its own type builds it.
    _mode.Set(255);
}

const FieldDesc ValidExo1::s_fields[] = {
    {FieldAt<&ValidExo1::_reponse>, "_reponse"},
    {nullptr, nullptr},
};

const FieldDesc DebutExo2::s_fields[] = {
    {FieldAt<&DebutExo2::_empl>, "_empl"},
    {nullptr, nullptr},
};

// Same member name and type as DebutExo2's _empl. DebutExo3 and ValidExo3 below repeat that layout
// under the ids 100 and 101.
const FieldDesc ValidExo2::s_fields[] = {
    {FieldAt<&ValidExo2::_empl>, "_empl"},
    {nullptr, nullptr},
};

const FieldDesc DebutExo3::s_fields[] = {
    {FieldAt<&DebutExo3::_empl>, "_empl"},
    {nullptr, nullptr},
};

const FieldDesc ValidExo3::s_fields[] = {
    {FieldAt<&ValidExo3::_empl>, "_empl"},
    {nullptr, nullptr},
};

const FieldDesc DebutExo4::s_fields[] = {
    {FieldAt<&DebutExo4::_nbLettre>, "_nbLettre"},
    {nullptr, nullptr},
};

const FieldDesc ValidExo4::s_fields[] = {
    {FieldAt<&ValidExo4::_carac>, "_carac"},
    {FieldAt<&ValidExo4::_bLettreCorrecte>, "_bLettreCorrecte"},
    {nullptr, nullptr},
};

const FieldDesc DebutExo5::s_fields[] = {
    {FieldAt<&DebutExo5::_bModeDifficile>, "_bModeDifficile"},
    {FieldAt<&DebutExo5::_nbPhrase>, "_nbPhrase"},
    {nullptr, nullptr},
};

const FieldDesc ValidExo5::s_fields[] = {
    {FieldAt<&ValidExo5::_reponse>, "_reponse"},
    {FieldAt<&ValidExo5::_ok>, "_ok"},
    {FieldAt<&ValidExo5::_idxPhrase>, "_idxPhrase"},
    {FieldAt<&ValidExo5::_noVariante>, "_noVariante"},
    {FieldAt<&ValidExo5::_positionErreur>, "_positionErreur"},
    {nullptr, nullptr},
};

ValidExo5::ValidExo5()
{
    // Two of the five fields get starting values here; _reponse, _ok and _noVariante keep their
    // defaults.
    _idxPhrase.Set(255);
    _positionErreur.Set(-1);
}

const FieldDesc DebutExo7::s_fields[] = {
    {FieldAt<&DebutExo7::_ordre>, "_ordre"},
    {nullptr, nullptr},
};

const FieldDesc ValidExo7::s_fields[] = {
    {FieldAt<&ValidExo7::_selection>, "_selection"},
    {nullptr, nullptr},
};

ValidExo7::ValidExo7()
{
    _selection.Set(-1);
}

const FieldDesc DebutExo9::s_fields[] = {
    {FieldAt<&DebutExo9::_bAffMot>, "_bAffMot"},
    {FieldAt<&DebutExo9::_reponses>, "_reponses"},
    {FieldAt<&DebutExo9::_nbDistracteurs>, "_nbDistracteurs"},
    {nullptr, nullptr},
};

const FieldDesc ValidExo9::s_fields[] = {
    {FieldAt<&ValidExo9::_selection>, "_selection"},
    {nullptr, nullptr},
};

// Same start as ValidExo7: _selection, a char, begins at -1.
ValidExo9::ValidExo9()
{
    _selection.Set(-1);
}

namespace {

// Every class of this file is filed under its type id when the library loads.
[[maybe_unused]] const bool g_registered[] = {
    Register<DebutExo1>(),
    Register<ValidExo1>(),
    Register<DebutExo2>(),
    Register<ValidExo2>(),
    Register<DebutExo3>(),
    Register<ValidExo3>(),
    Register<DebutExo4>(),
    Register<ValidExo4>(),
    Register<DebutExo5>(),
    Register<ValidExo5>(),
    Register<DebutExo7>(),
    Register<ValidExo7>(),
    Register<DebutExo9>(),
    Register<ValidExo9>(),
};

}  // namespace

}  // namespace Evt
