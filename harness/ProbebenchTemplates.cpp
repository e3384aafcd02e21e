/*
 * Holds the six dialog templates of the harness as constant data and hands one out by its id. Each
 * template gives an id, a caption, a style and a rectangle in dialog units. It also lists its
 * controls, each with class, text, id, style and rectangle. The windows are built from them
 * through ProbebenchTemplate, so ids here must match those the dialog code looks up.
 */
#include "ProbebenchTemplates.h"

#include "CButton.h"
#include "CListCtrl.h"
#include "CNotifier.h"

namespace {

constexpr DWORD kFlat = BS_FLAT;

// The bar's five left buttons start disabled; only Test windows and Parameters are enabled as the
// template creates them.
const DialogTemplate kNavBar{
    600,
    "Rerorovid :",
    WS_POPUP,
    {0, 0, 173, 12},
    {
        {"BUTTON", "Suite", IDC_NAV_SUITE, kFlat | WS_DISABLED, {0, 0, 6, 12}},
        {"BUTTON", "M\xEAme activit\xE9", IDC_NAV_SAME, kFlat | BS_LEFT | WS_DISABLED, {7, 0, 13, 12}},
        {"BUTTON", "Autre activit\xE9", IDC_NAV_OTHER, kFlat | BS_LEFT | WS_DISABLED, {15, 0, 21, 12}},
        {"BUTTON", "Act. choisie", IDC_NAV_CHOSEN, kFlat | WS_DISABLED, {23, 0, 29, 12}},
        {"BUTTON", "Infos \xE9l\xE8ve", IDC_NAV_STUDENT, kFlat | WS_DISABLED, {31, 0, 73, 12}},
        {"BUTTON", "Fen\xEAtres de Test", IDC_NAV_TESTWINDOWS, kFlat, {75, 0, 136, 12}},
        {"BUTTON", "Param.", IDC_NAV_PARAMETERS, kFlat, {139, 0, 173, 12}},
    },
};

// Ids 301 to 303, 2003 to 2005 and 2014 belong to the expected-updates view. WS_GROUP on All
// starts the auto-radio group; on the check box it closes that group, so the box is not one of the
// radios.
const DialogTemplate kExpected{
    300,
    "Rerorovid : Modifications souhait\xE9" "es du profil.",
    WS_POPUP,
    {0, 0, 325, 241},
    {
        {"SysListView32", "", 303, LVS_REPORT, {0, 0, 323, 224}},
        {"BUTTON", "Export to text file", 301, BS_PUSHBUTTON, {0, 225, 57, 239}},
        {"BUTTON", "Reset List", 302, BS_PUSHBUTTON, {61, 225, 97, 239}},
        {"BUTTON", "&All", 2003, BS_AUTORADIOBUTTON | WS_GROUP, {100, 229, 123, 239}},
        {"BUTTON", "&Lexical", 2004, BS_AUTORADIOBUTTON, {125, 229, 163, 239}},
        {"BUTTON", "&Grammatical", 2005, BS_AUTORADIOBUTTON, {165, 229, 220, 239}},
        {"BUTTON", "Show test only", 2014, BS_AUTOCHECKBOX | WS_GROUP, {259, 229, 323, 239}},
    },
};

// Same layout as template 300, with the ids CProfileUpdatesView looks up: 801 to 803, 2000 to 2002
// and 2013.
const DialogTemplate kUpdates{
    800,
    "Rerorovid : Derni\xE8res modifications du profil.",
    WS_POPUP,
    {0, 0, 350, 242},
    {
        {"SysListView32", "", 803, LVS_REPORT, {1, 1, 350, 224}},
        {"BUTTON", "Export to text file", 801, BS_PUSHBUTTON, {1, 228, 59, 242}},
        {"BUTTON", "Reset List", 802, BS_PUSHBUTTON, {63, 228, 100, 242}},
        {"BUTTON", "&All", 2000, BS_AUTORADIOBUTTON | WS_GROUP, {119, 232, 142, 242}},
        {"BUTTON", "&Lexical", 2001, BS_AUTORADIOBUTTON, {144, 232, 182, 242}},
        {"BUTTON", "&Grammatical", 2002, BS_AUTORADIOBUTTON, {181, 232, 236, 242}},
        {"BUTTON", "Show test only", 2013, BS_AUTOCHECKBOX | WS_GROUP, {286, 232, 350, 242}},
    },
};

const DialogTemplate kTrace{
    1000,
    "Rerorovid Trace Window",
    WS_POPUP,
    {0, 0, 371, 201},
    {
        {"LISTBOX", "", IDC_TRACE_LIST, 0, {7, 7, 364, 194}},
    },
};

// LVS_EDITLABELS lets the value column of the parameter list be edited in place.
const DialogTemplate kParameters{
    700,
    "Rerorovid : Parameters",
    WS_POPUP,
    {0, 0, 291, 200},
    {
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, {7, 7, 57, 21}},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, {59, 7, 109, 21}},
        {"SysListView32", "", IDC_PARMS_LIST, LVS_REPORT | LVS_EDITLABELS, {7, 31, 284, 193}},
    },
};

const DialogTemplate kRelevantCounts{
    200,
    "Rerorovid Context info (only testable competences)",
    WS_POPUP,
    {0, 0, 331, 178},
    {
        {"STATIC", "", 202, 0, {0, 0, 331, 14}},
        {"SysListView32", "", 201, LVS_REPORT, {0, 20, 331, 177}},
    },
};

}  // namespace

const DialogTemplate* ProbebenchTemplate(UINT id)
{
    // A linear search over the six; the first template with a matching id wins.
    for (const DialogTemplate* t : {&kNavBar, &kExpected, &kUpdates, &kTrace, &kRelevantCounts, &kParameters})
        if (t->id == id) return t;
    return nullptr;
}
