// The library's side of the mail log (Postbridge.h has the export).
#pragma once

// This module's settings of the log, made when the library loads.
void SetUpMailLog();
