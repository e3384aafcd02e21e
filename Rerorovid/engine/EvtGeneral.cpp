/*
 * Builds the field tables of the nine general events and registers them all. None of these classes
 * has a constructor, so each field keeps the default of its own type. FinItem, DebutGlossaire and
 * DebutGramConjPoint declare no members, and their tables hold only the {nullptr, nullptr} pair.
 */
#include "EvtGeneral.h"

namespace Evt {

// Three vectors in declaration order, one of floats and two of BYTEs.
const FieldDesc ReportInfo::s_fields[] = {
    {FieldAt<&ReportInfo::_noteVect>, "_noteVect"},
    {FieldAt<&ReportInfo::_etatVect>, "_etatVect"},
    {FieldAt<&ReportInfo::_nbCorrectionsVect>, "_nbCorrectionsVect"},
    {nullptr, nullptr},
};

const FieldDesc Chrono::s_fields[] = {
    {FieldAt<&Chrono::_tempsMin>, "_tempsMin"},
    {FieldAt<&Chrono::_tempsImparti>, "_tempsImparti"},
    {FieldAt<&Chrono::_tempsMax>, "_tempsMax"},
    {FieldAt<&Chrono::_tempsEcoule>, "_tempsEcoule"},
    {nullptr, nullptr},
};

const FieldDesc RecoErreur::s_fields[] = {
    {FieldAt<&RecoErreur::_codeErr>, "_codeErr"},
    {nullptr, nullptr},
};

const FieldDesc FinItem::s_fields[] = {
    {nullptr, nullptr},
};

// The text names keep the m_ prefix of these members, unlike the underscore names elsewhere; each
// string repeats its member as written.
const FieldDesc CellPosition::s_fields[] = {
    {FieldAt<&CellPosition::m_IndexSubLearningPath>, "m_IndexSubLearningPath"},
    {FieldAt<&CellPosition::m_IndexCellGroup>, "m_IndexCellGroup"},
    {FieldAt<&CellPosition::m_IndexCell>, "m_IndexCell"},
    {nullptr, nullptr},
};

const FieldDesc DebutGlossaire::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc Glossaire::s_fields[] = {
    {FieldAt<&Glossaire::_indexFN>, "_indexFN"},
    {nullptr, nullptr},
};

const FieldDesc DebutGramConjPoint::s_fields[] = {
    {nullptr, nullptr},
};

const FieldDesc GramConjPoint::s_fields[] = {
    {FieldAt<&GramConjPoint::_noPoint>, "_noPoint"},
    {nullptr, nullptr},
};

namespace {

// Every class of this file is filed under its type id when the library loads.
[[maybe_unused]] const bool g_registered[] = {
    Register<ReportInfo>(),
    Register<Chrono>(),
    Register<RecoErreur>(),
    Register<FinItem>(),
    Register<CellPosition>(),
    Register<DebutGlossaire>(),
    Register<Glossaire>(),
    Register<DebutGramConjPoint>(),
    Register<GramConjPoint>(),
};

}  // namespace

}  // namespace Evt
