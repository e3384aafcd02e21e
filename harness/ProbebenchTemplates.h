// The harness's dialog templates (dialog units), found by id; texts in code page 1252.
#pragma once

#include "CDialog.h"

// Navigation bar 600, expected-profile-updates view 300, profile-updates view
// 800, trace window 1000, relevant-exercise counts 200, parameters 700. Null
// for another id.
const DialogTemplate* ProbebenchTemplate(UINT id);

// Control ids.
constexpr UINT IDC_NAV_SUITE = 606;
constexpr UINT IDC_NAV_SAME = 608;
constexpr UINT IDC_NAV_OTHER = 614;
constexpr UINT IDC_NAV_CHOSEN = 607;
constexpr UINT IDC_NAV_STUDENT = 611;
constexpr UINT IDC_NAV_TESTWINDOWS = 613;
constexpr UINT IDC_NAV_PARAMETERS = 609;
constexpr UINT IDC_TRACE_LIST = 1001;
constexpr UINT IDC_PARMS_LIST = 2015;
constexpr UINT IDC_COUNTS_TEXT = 202;
constexpr UINT IDC_COUNTS_LIST = 201;
