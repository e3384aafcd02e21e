/*
 * Sets a per-thread flag for each scope's lifetime, restoring the prior value so nesting unwinds.
 */
#include "NoFollowScope.h"

namespace {

thread_local bool t_noFollow = false;

}  // namespace

NoFollowScope::NoFollowScope() : m_previous(t_noFollow) { t_noFollow = true; }

NoFollowScope::~NoFollowScope() { t_noFollow = m_previous; }

bool NoFollowScope::Active() { return t_noFollow; }
