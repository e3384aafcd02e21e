/*
 * Builds the field tables of the fourteen events for exercises 11 to 21, the card and the culture
 * activity, and registers every one of them. Only DebutExo11, ValidExo11, ValidExo121315 and
 * ValidExo14 list members. The ten other tables hold just the closing {nullptr, nullptr} pair.
 * ValidExo121315 is the one class here with a constructor.
 */
#include "EvtExercises11To21.h"

namespace Evt {

// Seven entries in declaration order: two BYTE values, then five vectors.
const FieldDesc DebutExo11::s_fields[] = {
    {FieldAt<&DebutExo11::_audio>, "_audio"},
    {FieldAt<&DebutExo11::_tailleGrille>, "_tailleGrille"},
    {FieldAt<&DebutExo11::_vChaine>, "_vChaine"},
    {FieldAt<&DebutExo11::_vIdxFN>, "_vIdxFN"},
    {FieldAt<&DebutExo11::_vPosX>, "_vPosX"},
    {FieldAt<&DebutExo11::_vPosY>, "_vPosY"},
    {FieldAt<&DebutExo11::_vHorizontal>, "_vHorizontal"},
    {nullptr, nullptr},
};

// A single vector of strings, the same type as DebutExo11's _vChaine.
const FieldDesc ValidExo11::s_fields[] = {
    {FieldAt<&ValidExo11::_vChaine>, "_vChaine"},
    {nullptr, nullptr},
};

const FieldDesc DebutExo121315::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc ValidExo121315::s_fields[] = {
    {FieldAt<&ValidExo121315::_phraseEleve>, "_phraseEleve"},
    {FieldAt<&ValidExo121315::_positionErreur>, "_positionErreur"},
    {FieldAt<&ValidExo121315::_idxPhrase>, "_idxPhrase"},
    {FieldAt<&ValidExo121315::_noVariante>, "_noVariante"},
    {nullptr, nullptr},
};

ValidExo121315::ValidExo121315()
{
    // -1 fits because _positionErreur is a short; _phraseEleve, _idxPhrase and _noVariante keep
    // their type defaults.
    _positionErreur.Set(-1);
}

const FieldDesc DebutExo14::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc ValidExo14::s_fields[] = {
    {FieldAt<&ValidExo14::_Texte>, "_Texte"},
    {nullptr, nullptr},
};

// From here on, each class adds only an id to the DebutItem fields.
const FieldDesc DebutExo16::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutExo17::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutExo18::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutExo19::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutExo20::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutCarte::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutCult::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc DebutExo21::s_fields[] = {
    {nullptr, nullptr},
};

namespace {

// Every class of this file is filed under its type id when the library loads.
[[maybe_unused]] const bool g_registered[] = {
    Register<DebutExo11>(),
    Register<ValidExo11>(),
    Register<DebutExo121315>(),
    Register<ValidExo121315>(),
    Register<DebutExo14>(),
    Register<ValidExo14>(),
    Register<DebutExo16>(),
    Register<DebutExo17>(),
    Register<DebutExo18>(),
    Register<DebutExo19>(),
    Register<DebutExo20>(),
    Register<DebutCarte>(),
    Register<DebutCult>(),
    Register<DebutExo21>(),
};

}  // namespace

}  // namespace Evt
