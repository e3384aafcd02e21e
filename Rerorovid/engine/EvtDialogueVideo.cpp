/*
 * Builds the field tables of the dialogue, pronunciation, video and video-question events, and
 * registers their eleven classes. Each table pairs FieldAt for one member pointer with that
 * member's name as text, follows the declaration order of the members, and ends with a {nullptr,
 * nullptr} pair. Two constructors set starting values; every other field keeps the default of its
 * own type.
 */
#include "EvtDialogueVideo.h"

namespace Evt {

// The text names are written by hand, so renaming a member means changing its string here as well.
const FieldDesc DebutDialogue::s_fields[] = {
    {FieldAt<&DebutDialogue::_bAffQetMO>, "_bAffQetMO"},
    {FieldAt<&DebutDialogue::_bAffReponses>, "_bAffReponses"},
    {FieldAt<&DebutDialogue::_bModeCompre>, "_bModeCompre"},
    {FieldAt<&DebutDialogue::_nbMauvRep>, "_nbMauvRep"},
    {nullptr, nullptr},
};

DebutDialogue::DebutDialogue()
{
    // Only these two fields start at 1; _bModeCompre and _nbMauvRep keep the default that
    // EvtVarSimple gives them.
    _bAffQetMO.Set(1);
    _bAffReponses.Set(1);
}

const FieldDesc QuestionDialogue::s_fields[] = {
    {FieldAt<&QuestionDialogue::_noQuestion>, "_noQuestion"},
    {FieldAt<&QuestionDialogue::_vIdReponse>, "_vIdReponse"},
    {FieldAt<&QuestionDialogue::_idxBonneRep>, "_idxBonneRep"},
    {nullptr, nullptr},
};

const FieldDesc ReponseDialogue::s_fields[] = {
    {FieldAt<&ReponseDialogue::_reponse>, "_reponse"},
    {FieldAt<&ReponseDialogue::_partie>, "_partie"},
    {FieldAt<&ReponseDialogue::_noteReco>, "_noteReco"},
    {nullptr, nullptr},
};

const FieldDesc DebutPrononc::s_fields[] = {
    {FieldAt<&DebutPrononc::_voiceDisplayMode>, "_voiceDisplayMode"},
    {nullptr, nullptr},
};

const FieldDesc PrononcMot::s_fields[] = {
    {FieldAt<&PrononcMot::_iSound>, "_iSound"},
    {FieldAt<&PrononcMot::_iWriting>, "_iWriting"},
    {FieldAt<&PrononcMot::_iFN>, "_iFN"},
    {FieldAt<&PrononcMot::_noteReco>, "_noteReco"},
    {nullptr, nullptr},
};

PrononcMot::PrononcMot()
{
    // 65535 is the largest value a WORD holds. All three WORD fields start there, while the BYTE
    // _noteReco keeps its default.
    _iSound.Set(65535);
    _iWriting.Set(65535);
    _iFN.Set(65535);
}

const FieldDesc PrononcPhrase::s_fields[] = {
    {FieldAt<&PrononcPhrase::_idLocution>, "_idLocution"},
    {FieldAt<&PrononcPhrase::_noteReco>, "_noteReco"},
    {nullptr, nullptr},
};

const FieldDesc DebutVideo::s_fields[] = {
    {FieldAt<&DebutVideo::_bAffSousTitres>, "_bAffSousTitres"},
    {nullptr, nullptr},
};

const FieldDesc ParagrapheVideo::s_fields[] = {
    {FieldAt<&ParagrapheVideo::_no>, "_no"},
    {nullptr, nullptr},
};

// DebutVideoQCM declares no members of its own, so its table holds only the closing pair.
const FieldDesc DebutVideoQCM::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc QuestionVideoQCM::s_fields[] = {
    {FieldAt<&QuestionVideoQCM::_no>, "_no"},
    {FieldAt<&QuestionVideoQCM::_nbBonnesReponses>, "_nbBonnesReponses"},
    {FieldAt<&QuestionVideoQCM::_reponses>, "_reponses"},
    {nullptr, nullptr},
};

const FieldDesc ValidVideoQCM::s_fields[] = {
    {FieldAt<&ValidVideoQCM::_reponses>, "_reponses"},
    {nullptr, nullptr},
};

namespace {

// Every class of this file is filed under its type id when the library loads.
[[maybe_unused]] const bool g_registered[] = {
    Register<DebutDialogue>(),
    Register<QuestionDialogue>(),
    Register<ReponseDialogue>(),
    Register<DebutPrononc>(),
    Register<PrononcMot>(),
    Register<PrononcPhrase>(),
    Register<DebutVideo>(),
    Register<ParagrapheVideo>(),
    Register<DebutVideoQCM>(),
    Register<QuestionVideoQCM>(),
    Register<ValidVideoQCM>(),
};

}  // namespace

}  // namespace Evt
