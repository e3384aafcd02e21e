/*
 * Builds the field tables of the two bases, eight entries for DebutItem and one for ValidItem,
 * each ended by the {nullptr, nullptr} pair; unlike the event files, it makes no Register calls.
 */
#include "EvtItems.h"

namespace Evt {

const FieldDesc DebutItem::s_fields[] = {
    {FieldAt<&DebutItem::_noItem>, "_noItem"},
    {FieldAt<&DebutItem::_typeResource>, "_typeResource"},
    {FieldAt<&DebutItem::_bUseChrono>, "_bUseChrono"},
    {FieldAt<&DebutItem::_dureeChrono>, "_dureeChrono"},
    {FieldAt<&DebutItem::_bToolTip>, "_bToolTip"},
    {FieldAt<&DebutItem::_bTradPossible>, "_bTradPossible"},
    {FieldAt<&DebutItem::_bReco>, "_bReco"},
    {FieldAt<&DebutItem::_seuilReco>, "_seuilReco"},
    {nullptr, nullptr},
};

const FieldDesc ValidItem::s_fields[] = {
    {FieldAt<&ValidItem::_bSolution>, "_bSolution"},
    {nullptr, nullptr},
};

}  // namespace Evt
