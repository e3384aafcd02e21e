/*
 * Defines the defaulted lifetime; the owning base deletes every media reference with the list.
 */
#include "CMediaRefList.h"

CMediaRefList::CMediaRefList() = default;

CMediaRefList::~CMediaRefList() = default;
