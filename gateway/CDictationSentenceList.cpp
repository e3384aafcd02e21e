/*
 * Defines the defaulted lifetime; the owning base deletes every sentence when the list is
 * destroyed.
 */
#include "CDictationSentenceList.h"

CDictationSentenceList::CDictationSentenceList() = default;

CDictationSentenceList::~CDictationSentenceList() = default;
