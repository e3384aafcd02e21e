/*
 * Defines the defaulted lifetime; the owning base deletes every media item with the list.
 */
#include "CMedia1005List.h"

CMedia1005List::CMedia1005List() = default;

CMedia1005List::~CMedia1005List() = default;
