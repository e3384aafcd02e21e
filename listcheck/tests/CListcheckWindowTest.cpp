// The checker's window on a private X server (ctest runs this program under
// xvfb-run): it shows the model's rows and button states.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "CListcheckWindow.h"
#include "ListcheckTestSupport.h"

namespace {

// Runs GTK's loop until the model is idle and no event waits.
void Settle(CListcheckDlg& dlg)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        if (!dlg.IsBusy()) break;
        g_usleep(2000);
    }
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Every row and every button as the window shows it and as the model has it.
void ExpectMirrors(const CListcheckWindow& window, const CListcheckDlg& dlg)
{
    ASSERT_EQ(window.ShownRowCount(), dlg.GetItemCount());
    for (int row = 0; row < dlg.GetItemCount(); ++row) {
        for (int column = 0; column < CListcheckDlg::kColumns; ++column)
            EXPECT_EQ(window.ShownText(row, column).str(), dlg.GetItemText(row, column).str())
                << "row " << row << ", column " << column;
        EXPECT_EQ(window.ShownRowSelected(row), dlg.GetItem(row).selected) << "row " << row;
    }
    for (const int id : {IDOK, IDC_VERIFY, IDC_CORRECT, IDC_NEXTERROR, IDCANCEL}) {
        EXPECT_EQ(window.ShownVisible(id), dlg.IsShown(id)) << "button " << id;
        EXPECT_EQ(window.ShownSensitive(id), dlg.IsEnabled(id)) << "button " << id;
    }
    EXPECT_EQ(window.ShownVisible(IDC_PROGRESS), dlg.IsShown(IDC_PROGRESS));
    EXPECT_EQ(window.ShownInfo().str(), dlg.GetInfoText().str());
}

}  // namespace

TEST(CListcheckWindow, MirrorsTheModel)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    TestFolder folder;
    TempFolderInstalled temp(folder);
    RecordingNotifier notifier;
    NotifierInstalled installed(&notifier);
    folder.Put("a.txt", "123456789");
    folder.Put("b.txt", "bbb");
    ListSpec spec;
    spec.flag = 1;
    spec.entries = {{"a.txt", 9, "a.txt"}, {"b.txt", 3, "", 0x42}, {"c.txt", 1, "", 0}};
    ASSERT_TRUE(WriteListWithPython(folder, "l.xfl", spec));

    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    CListcheckWindow window(dlg, queue);
    dlg.OnInitDialog(folder.Win("l.xfl"));
    window.Show();
    {
        SCOPED_TRACE("while the list loads");
        ExpectMirrors(window, dlg);
        EXPECT_FALSE(window.ShownSensitive(IDOK));
    }
    Settle(dlg);
    {
        SCOPED_TRACE("loaded");
        ASSERT_EQ(window.ShownRowCount(), 3);
        EXPECT_EQ(window.ShownText(1, 0).str(), "      42");
        EXPECT_EQ(window.ShownText(1, 2).str(), "b.txt");
        ExpectMirrors(window, dlg);
    }
    dlg.OnVerify();
    Settle(dlg);
    {
        SCOPED_TRACE("verified");
        EXPECT_EQ(window.ShownText(0, 3).str(), "Ok");
        EXPECT_EQ(window.ShownText(2, 3).str(), "Error");
        EXPECT_TRUE(window.ShownVisible(IDC_NEXTERROR));
        EXPECT_TRUE(window.ShownVisible(IDC_CORRECT));
        ExpectMirrors(window, dlg);
    }
    dlg.OnNextError();
    dlg.OnNextError();
    Settle(dlg);
    {
        SCOPED_TRACE("second error selected");
        EXPECT_TRUE(window.ShownRowSelected(2));
        ExpectMirrors(window, dlg);
    }
    dlg.OnCorrect();
    Settle(dlg);
    {
        SCOPED_TRACE("corrected");
        EXPECT_EQ(window.ShownText(1, 3).str(), "Corrected");
        ExpectMirrors(window, dlg);
    }
}
