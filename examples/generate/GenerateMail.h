// The sample mailboxes of examples/mail.
#pragma once

#include "CString.h"

// root + "mail\\": the mailboxes of "pupil" and "tutor"; false when a step fails.
bool WriteSampleMail(const CString& root);
