/*
 * Instantiates the vector field for the six element kinds the header declares exported.
 */
#include "EvtVarVecteur.h"

template class EvtVarVecteur<EvtVarSimple<float>>;
template class EvtVarVecteur<EvtVarSimple<BYTE>>;
template class EvtVarVecteur<EvtVarSimple<DWORD>>;
template class EvtVarVecteur<EvtVarSimple<char>>;
template class EvtVarVecteur<EvtVarSimple<WORD>>;
template class EvtVarVecteur<EvtVarString>;
