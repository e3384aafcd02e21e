/*
 * Tests the list-checking dialog against trees of real files made in a test folder, with lists
 * written by a Python helper. Each test builds a Tree, which installs the temporary folder and a
 * recording notifier; the notifier keeps the boxes shown, the files opened and the requests of the
 * load dialog, and answers or holds that dialog. A test drives the dialog through its handlers,
 * then calls RunUntilIdle so the queued work ends before it checks items, buttons, texts, the log
 * file and the saved list. Buttons() and Column() turn the dialog's state into strings and vectors
 * that compare whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CListcheckDlg.h"
#include "FileAndSystemUtilities.h"
#include "FileFaults.h"
#include "ListcheckTestSupport.h"
#include "MessageQueue.h"
#include "TestFolder.h"

namespace {

// 31/01/2024 12:00:00 and 02/02/2024 08:30:05 UTC (the tests run with TZ=UTC).
constexpr unsigned kListDate = 1706702400;
// The fixed clock that tests install with SetClock, so the first line of each log is known in
// advance.
const CTime kNow(1706862605);

// A test tree: list\ holds the lists, data\ and other\ the files.
//   data\a.txt "123456789", data\b.bin 1 MiB, other\c.txt "ccc"
struct Tree {
    // Member order matters: temp and installed take the folder and the notifier declared above
    // them, so these must be built first.
    TestFolder folder;
    TempFolderInstalled temp{folder};
    RecordingNotifier notifier;
    NotifierInstalled installed{&notifier};

    Tree()
    {
        folder.MakeFolder("list");
        folder.MakeFolder("data");
        folder.MakeFolder("other");
        folder.Put("data/a.txt", "123456789");
        std::string big(1 << 20, '\0');
        // Fills the 1 MiB with a byte pattern that changes with the position instead of leaving it
        // all zeros.
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 3);
        folder.Put("data/b.bin", big);
        folder.Put("other/c.txt", "ccc");
    }

    // A list of the entries as list\name; relative or absolute paths.
    TestPath List(const std::string& name, std::vector<ListEntry> entries, bool relative)
    {
        ListLayout layout;
        layout.flag = relative ? 1 : 0;
        layout.date = kListDate;
        for (ListEntry& e : entries) {
            // Every entry must begin with a three-character prefix such as "..\"; e.g.
            // "..\data\a.txt" becomes "data\a.txt", then the absolute Windows path of that file in
            // the test folder.
            if (!relative) e.path = folder.Win(e.path.substr(3)).str();  // "..\data\a.txt" -> absolute
            layout.entries.push_back(e);
        }
        // A failed write only marks the test failed; the path is returned anyway, so the test goes
        // on and fails at the load.
        EXPECT_TRUE(WriteListWithPython(folder, "list/" + name, layout));
        return folder.Win("list\\" + name);
    }
};

std::vector<std::string> Column(const CListcheckDlg& dlg, int column)
{
    std::vector<std::string> out;
    // Per the tests below, column 0 holds the stored CRC, 1 the size, 2 the path as stored, and 3
    // the state ("Ok", "Error", "Corrected" and so on).
    for (int i = 0; i < dlg.GetItemCount(); ++i) out.push_back(dlg.GetItemText(i, column).str());
    return out;
}

// The buttons' states as "id:shown,enabled ...".
std::string Buttons(const CListcheckDlg& dlg)
{
    std::string out;
    // The expected strings list the ids in this loop's order; "s"/"h" mean shown or hidden,
    // "e"/"d" enabled or disabled.
    for (const int id : {IDOK, IDC_VERIFY, IDC_CORRECT, IDC_NEXTERROR, IDCANCEL, IDC_PROGRESS}) {
        const CListcheckControl& c = dlg.GetControl(id);
        out += std::to_string(id) + ":" + (c.visible ? "s" : "h") + (c.enabled ? "e" : "d") + " ";
    }
    return out;
}

std::string Hex8(DWORD v)
{
    char text[16];
    // Uppercase hex right-aligned in 8 places with spaces, as the dialog and the log show CRCs:
    // 0xABC gives "     ABC".
    std::snprintf(text, sizeof text, "%8X", v);
    return text;
}

DWORD CrcOfFile(const TestFolder& folder, const std::string& rel)
{
    CxCRC32 crc;
    // Offset 0 feeds the whole file; a file that cannot be read fails the test here rather than
    // giving a wrong CRC.
    EXPECT_TRUE(ComputeFileCrc(crc, folder.Win(rel), 0));
    return crc.m_dwCrc;
}

}  // namespace

// Started with a list: the buttons stay disabled until it shows; then the
// items, the information text and the states of the controls.
TEST(CListcheckDlg, StartsWithAList)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath list = t.List("two.xfl", {{"..\\data\\a.txt", 9, "data/a.txt"}, {"..\\other\\c.txt", 3, "", 0xABC}},
                                 true);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    // Loading is queued: until RunUntilIdle runs it, load, verify and quit stay disabled and no
    // item is shown.
    EXPECT_TRUE(dlg.OnInitDialog(list));
    EXPECT_EQ(Buttons(dlg), "1:sd 1004:sd 1006:hd 1008:he 2:sd 1005:he ");
    EXPECT_FALSE(dlg.AcceptsFiles());
    EXPECT_EQ(dlg.GetItemCount(), 0);
    dlg.RunUntilIdle();
    EXPECT_EQ(Buttons(dlg), "1:se 1004:se 1006:hd 1008:he 2:se 1005:he ");
    EXPECT_TRUE(dlg.AcceptsFiles());
    // Entries naming a file third take that file's CRC, while the others take the value given
    // last, here 0xABC.
    EXPECT_EQ(Column(dlg, 0), (std::vector<std::string>{"89A1897F", "     ABC"}));
    EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"9", "3"}));
    EXPECT_EQ(Column(dlg, 2), (std::vector<std::string>{"..\\data\\a.txt", "..\\other\\c.txt"}));
    EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"", ""}));
    // Each item's data is its index in the list.
    EXPECT_EQ(dlg.GetItem(1).data, 1u);
    EXPECT_EQ(dlg.GetInfoText().str(),
              "Name : Course files\nDate : 31/01/2024 12:00:00\nTotal size: 3145728 bytes (3 Mb)\nFile count : 2\n");
    EXPECT_EQ(dlg.GetControl(IDOK).caption.str(), "Load...");
    EXPECT_EQ(dlg.GetControl(IDC_NEXTERROR).caption.str(), "!");

    // A list that does not load: nothing shown, the items stay, verify stays disabled.
    t.folder.Put("list/bad.xfl", "XFL garbage");
    CStringArray dropped;
    dropped.Add(t.folder.Win("list\\bad.xfl"));
    // A failed load replaces nothing: the two old items stay, but verify is disabled and dropping
    // files still works.
    dlg.OnDropFiles(dropped);
    dlg.RunUntilIdle();
    EXPECT_EQ(Buttons(dlg), "1:se 1004:sd 1006:hd 1008:he 2:se 1005:he ");
    EXPECT_EQ(dlg.GetItemCount(), 2);
    EXPECT_TRUE(dlg.AcceptsFiles());
}

// Sizes of 2 GiB and more (the list keeps them unsigned) are shown as such
// in the information text, the size column and the log.
TEST(CListcheckDlg, LargeSizesShownUnsigned)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    ListLayout layout;
    layout.flag = 1;
    // 0xC0000000 is 3221225472 bytes, which is 3072 Mb at 1048576 bytes each; as a signed 32-bit
    // value it would be negative.
    layout.totalSize = 0xC0000000u;
    layout.entries = {{"..\\data\\a.txt", 0x80000000u, "", 1}, {"..\\other\\c.txt", 0xFFFFFFFFu, "", 2}};
    ASSERT_TRUE(WriteListWithPython(t.folder, "list/big.xfl", layout));
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    // Pins the log's first line; only the header lines are checked here.
    dlg.SetClock([] { return kNow; });
    dlg.OnInitDialog(t.folder.Win("list\\big.xfl"));
    dlg.RunUntilIdle();
    EXPECT_EQ(dlg.GetInfoText().str(),
              "Name : Course files\nDate : 31/01/2024 12:00:00\nTotal size: 3221225472 bytes (3072 Mb)\nFile count : 2\n");
    // 0x80000000 and 0xFFFFFFFF must print as 2147483648 and 4294967295, not as negative numbers.
    EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"2147483648", "4294967295"}));
    dlg.OnVerify();
    dlg.RunUntilIdle();
    EXPECT_NE(dlg.GetLogText().str().find("\nTotal size: 3221225472 bytes (3072 Mb)\n2 Files\n"), std::string::npos)
        << dlg.GetLogText().str();
}

// The load button: a cancelled dialog re-enables load and quit (and verify
// only with a list loaded); a chosen list loads. Drops: one file loads, two
// are ignored.
TEST(CListcheckDlg, LoadAndDrop)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath one = t.List("one.xfl", {{"..\\data\\a.txt", 9, "data/a.txt"}}, true);
    const TestPath two = t.List("two.xfl", {{"..\\data\\a.txt", 9, "data/a.txt"}, {"..\\other\\c.txt", 3, "", 1}}, true);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog();
    EXPECT_EQ(Buttons(dlg), "1:se 1004:sd 1006:he 1008:he 2:se 1005:he ");

    // The notifier has no answer queued, so the load dialog comes back cancelled; meanwhile every
    // button is disabled.
    dlg.OnOK();
    EXPECT_EQ(Buttons(dlg), "1:sd 1004:sd 1006:hd 1008:he 2:sd 1005:he ");
    dlg.RunUntilIdle();
    EXPECT_EQ(Buttons(dlg), "1:se 1004:sd 1006:hd 1008:he 2:se 1005:he ") << "cancelled with no list";
    ASSERT_EQ(t.notifier.Requests().size(), 1u);
    // With no list loaded the dialog opens in the program's folder, filtered to "*.xfl".
    EXPECT_EQ(t.notifier.Requests()[0], (GetModuleDir(nullptr) + "*.xfl").str()) << "the program's folder first";

    // The answer is used by the next load dialog, which then loads one.xfl.
    t.notifier.Answer(one.str());
    dlg.OnOK();
    dlg.RunUntilIdle();
    EXPECT_EQ(dlg.GetItemCount(), 1);
    EXPECT_EQ(Buttons(dlg), "1:se 1004:se 1006:hd 1008:he 2:se 1005:he ");

    dlg.OnOK();
    dlg.RunUntilIdle();
    // Once a list is loaded, the next load dialog opens in that list's folder.
    EXPECT_EQ(t.notifier.Requests().back(), t.folder.Win("list\\*.xfl").str()) << "the folder of the list loaded";
    EXPECT_EQ(Buttons(dlg), "1:se 1004:se 1006:hd 1008:he 2:se 1005:he ") << "cancelled with a list";
    EXPECT_EQ(dlg.GetItemCount(), 1);

    CStringArray both;
    both.Add(two);
    both.Add(one);
    dlg.OnDropFiles(both);
    // A drop of two files starts nothing, so the dialog is not busy and the one item of one.xfl
    // stays.
    EXPECT_FALSE(dlg.IsBusy()) << "two dropped files are ignored";
    dlg.RunUntilIdle();
    EXPECT_EQ(dlg.GetItemCount(), 1);

    CStringArray single;
    single.Add(two);
    dlg.OnDropFiles(single);
    // A single dropped file disables the buttons at once; its items appear only after the queue
    // runs.
    EXPECT_EQ(Buttons(dlg), "1:sd 1004:sd 1006:hd 1008:he 2:sd 1005:he ");
    dlg.RunUntilIdle();
    EXPECT_EQ(dlg.GetItemCount(), 2);
}

namespace {

struct VerifyCase {
    const char* name;
    bool relative;
    std::vector<ListEntry> entries;
    std::vector<std::string> states;
    std::string result;
    // "@" at the start stands for the test folder's Windows path; a "Crc=" value of Hex8(0) is
    // replaced by the CRC of other\c.txt found when the test runs.
    std::vector<std::string> logLines;  // behind the header; empty: no log
};

}  // namespace

// Verification on a test-made tree: states, the log's bytes, the result
// text, and the correct button only for a writable list.
TEST(CListcheckDlg, Verify)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    const std::vector<VerifyCase> cases = {
        {"relative, all good", true,
         {{"..\\data\\a.txt", 9, "data/a.txt"}, {"..\\data\\b.bin", 1 << 20, "data/b.bin"}},
         {"Ok", "Ok"}, "0 error found", {}},
        {"relative, one changed", true,
         {{"..\\data\\a.txt", 9, "", 0x12345}, {"..\\data\\b.bin", 1 << 20, "data/b.bin"}},
         {"Error", "Ok"}, "1 error found",
         {"@data\\a.txt: Crc=89A1897F instead of    12345"}},
        {"absolute, one changed and one missing", false,
         {{"..\\data\\a.txt", 9, "data/a.txt"}, {"..\\other\\c.txt", 3, "", 7}, {"..\\data\\gone.txt", 4, "", 0}},
         {"Ok", "Error", "Error"}, "2 errors found",
         {"@other\\c.txt: Crc=" + Hex8(0) + " instead of        7", "@data\\gone.txt: Cannot read the file"}},
        // A file that cannot be read is an error even where 0 is expected.
        {"relative, missing with 0 expected", true,
         {{"..\\data\\gone.txt", 4, "", 0}, {"..\\data\\a.txt", 9, "data/a.txt"}},
         {"Error", "Ok"}, "1 error found",
         {"@data\\gone.txt: Cannot read the file"}},
        {"relative, above the root", true,
         {{"..\\..\\..\\..\\..\\..\\..\\..\\x.txt", 1, "", 0}}, {"Error"}, "1 error found",
         {"..\\..\\..\\..\\..\\..\\..\\..\\x.txt: Cannot read the file"}},
        {"relative, a folder where a file is listed", true,
         {{"..\\data", 0, "", 0}}, {"Error"}, "1 error found", {"@data: Cannot read the file"}},
    };
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        const TestPath list = t.List("l.xfl", c.entries, c.relative);
        // The CRC found for c.txt.
        std::vector<std::string> lines = c.logLines;
        for (std::string& l : lines) {
            // e.g. "@data\a.txt" becomes the absolute Windows path of data\a.txt in this tree.
            if (l[0] == '@') l = t.folder.Win(l.substr(1)).str();
            const size_t found = l.find(Hex8(0));
            // Hex8(0) is "       0"; only its first occurrence, right after "Crc=", is replaced,
            // so " instead of        7" stays.
            if (found != std::string::npos) l.replace(found, 8, Hex8(CrcOfFile(t.folder, "other/c.txt")));
        }
        // Both passes share one tree: the writable pass runs first with 3 verify threads and
        // writes ~AT0.txt, so the read-only pass, with 1 thread, must take ~AT1.txt.
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(readOnly ? "read-only list" : "writable list");
            if (readOnly) t.folder.ReadOnly("list/l.xfl");
            t.notifier.Clear();
            CMessageQueue queue;
            CListcheckDlg dlg(queue);
            dlg.SetClock([] { return kNow; });
            dlg.SetVerifyThreads(readOnly ? 1 : 3);
            dlg.OnInitDialog(list);
            dlg.RunUntilIdle();
            dlg.OnVerify();
            // While the verification runs, every button is disabled.
            EXPECT_EQ(Buttons(dlg), "1:sd 1004:sd 1006:hd 1008:he 2:sd 1005:he ");
            dlg.RunUntilIdle();
            EXPECT_EQ(Column(dlg, 3), c.states);
            EXPECT_EQ(dlg.GetResultText().str(), c.result);
            const bool errors = !lines.empty();
            // With errors, next-error shows enabled, and correct shows only when the list file is
            // writable.
            const std::string shown = errors ? "1:se 1004:se " + std::string(readOnly ? "1006:hd" : "1006:se") +
                                                   " 1008:se 2:se 1005:he "
                                             : "1:se 1004:se 1006:hd 1008:he 2:se 1005:he ";
            EXPECT_EQ(Buttons(dlg), shown);
            std::vector<int> wantErrors;
            for (size_t i = 0; i < c.states.size(); ++i)
                if (c.states[i] == "Error") wantErrors.push_back(static_cast<int>(i));
            EXPECT_EQ(dlg.GetErrorList(), wantErrors);
            // With no error, no log path is set, the temp folder stays empty, and only the result
            // box is shown.
            if (!errors) {
                EXPECT_EQ(dlg.GetLogPath().str(), "");
                EXPECT_EQ(t.folder.List("temp"), std::vector<std::string>{});
                EXPECT_EQ(t.notifier.Shown(), std::vector<std::string>{"box: " + c.result});
                continue;
            }
            // The log: a new file each time, ~AT0.txt first, ~AT1.txt for the read-only pass.
            const std::string logName = readOnly ? "~AT1.txt" : "~AT0.txt";
            EXPECT_EQ(dlg.GetLogPath().str(), t.folder.Win("temp\\" + logName).str());
            // The log uses CRLF line ends and two-digit years in its dates, unlike the information
            // text.
            std::string want = "02/02/24 08:30:05\r\nLog for Course files\r\nDate: 31/01/24 12:00:00\r\n"
                               "Total size: 3145728 bytes (3 Mb)\r\n" +
                               std::to_string(c.entries.size()) + " Files\r\n";
            for (const std::string& l : lines) want += l + "\r\n";
            EXPECT_EQ(t.folder.Get("temp/" + logName), want);
            // The log is opened before the result box is shown, in this order.
            EXPECT_EQ(t.notifier.Shown(),
                      (std::vector<std::string>{"open: " + dlg.GetLogPath().str(), "box: " + c.result}));
        }
    }
}

// A relative entry that leaves its root is never read: not by Verify, the
// double-click or Correct. Each names a file that exists outside (other\c.txt,
// or the system's passwd file) and expects its CRC, so a read would show "Ok";
// it is "Error", logged as stored, and never corrected.
TEST(CListcheckDlg, EntriesLeavingTheirRootAreNotRead)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    DWORD passwd = 0;
    {
        CxCRC32 crc;
        // ComputeFileCrc does not reset the register, so it is set to 0 before the file is fed.
        crc.m_dwCrc = 0;
        ASSERT_TRUE(ComputeFileCrc(crc, "/etc/passwd", 0));
        passwd = crc.m_dwCrc;
    }
    struct Case {
        const char* name;
        // "@" takes the last component of the test folder's path, so that entry climbs out of the
        // tree and back into it.
        std::string stored;  // "@" stands for the name of the test folder
        bool outsidePasswd;  // expects the passwd file's CRC, else other\c.txt's
    };
    const Case cases[] = {
        {"a name, then two folders up", "a\\..\\..\\other\\c.txt", false},
        {"with slashes", "a/../../other/c.txt", false},
        {"two names, then three folders up", "a\\b\\..\\..\\..\\other\\c.txt", false},
        {"mixed separators", "a\\../..\\other/c.txt", false},
        {"leading up, then a climb behind a name", "..\\data\\..\\..\\@\\other\\c.txt", false},
        {"to the system's files", "a\\..\\..\\..\\..\\etc\\passwd", true},
        {"far above", "a\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        std::string stored = c.stored;
        const size_t at = stored.find('@');
        if (at != std::string::npos) {
            const std::string root = t.folder.Linux();
            stored.replace(at, 1, root.substr(root.rfind('/') + 1));
        }
        // The expected CRC equals the real file's, so any read would turn the entry "Ok" rather
        // than "Error".
        const DWORD outside = c.outsidePasswd ? passwd : CrcOfFile(t.folder, "other/c.txt");
        // Walked from list\, each stored path reaches a file that exists; e.g.
        // "a\..\..\other\c.txt" gives list\a, list, the tree, then other\c.txt, and
        // "..\data\..\..\@\other\c.txt" leaves the tree and comes back to the same file.
        const TestPath list =
            t.List("l.xfl", {{stored, 3, "", outside}, {"..\\data\\a.txt", 9, "data/a.txt"}}, true);
        CMessageQueue queue;
        CListcheckDlg dlg(queue);
        dlg.SetClock([] { return kNow; });
        dlg.OnInitDialog(list);
        dlg.RunUntilIdle();
        ASSERT_EQ(dlg.GetItemCount(), 2);

        dlg.OnVerify();
        dlg.RunUntilIdle();
        EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"Error", "Ok"}));
        EXPECT_EQ(dlg.GetErrorList(), std::vector<int>{0});
        EXPECT_EQ(dlg.GetResultText().str(), "1 error found");
        const std::string log = t.folder.Get("temp/~AT0.txt");
        // The stored path is logged verbatim with "Cannot read the file", and no "Crc=" appears at
        // all, so no CRC was computed for it.
        EXPECT_NE(log.find("\r\n2 Files\r\n" + stored + ": Cannot read the file\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Crc="), std::string::npos) << log;

        dlg.SelectItem(0, true);
        // The double-click check of the selected item also refuses it, and the state stays
        // "Error".
        dlg.OnDblClkFileList();
        dlg.RunUntilIdle();
        EXPECT_EQ(dlg.GetItemText(0, 3).str(), "Error");

        dlg.OnCorrect();
        dlg.RunUntilIdle();
        // Correct refuses it too: it stays in the error list, and the saved list keeps its CRC and
        // its path unchanged.
        EXPECT_EQ(dlg.GetItemText(0, 3).str(), "Not corrected");
        EXPECT_EQ(dlg.GetErrorList(), std::vector<int>{0});
        CXflList saved;
        ASSERT_TRUE(saved.Load(list));
        EXPECT_EQ(saved.m_crcs[0], outside);
        EXPECT_EQ(saved.m_paths[0].str(), stored);
    }
}

// The log takes the next free number when its name is taken, also by a folder.
TEST(CListcheckDlg, LogTakesTheNextFreeName)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath list = t.List("l.xfl", {{"..\\data\\a.txt", 9, "", 1}}, true);
    // ~AT0.txt is taken by a file and ~AT1.txt by a folder, so the log must skip to ~AT2.txt and
    // leave the old file as it was.
    t.folder.Put("temp/~AT0.txt", "old");
    t.folder.MakeFolder("temp/~AT1.txt");
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    dlg.OnVerify();
    dlg.RunUntilIdle();
    EXPECT_EQ(dlg.GetLogPath().str(), t.folder.Win("temp\\~AT2.txt").str());
    EXPECT_EQ(t.folder.Get("temp/~AT0.txt"), "old");

    // No temporary folder can be made: the message, then the result.
    t.folder.Put("nofolder", "");
    ::setenv("VELMORA_TEMP", t.folder.Linux("nofolder/temp").c_str(), 1);
    t.notifier.Clear();
    dlg.OnVerify();
    dlg.RunUntilIdle();
    // The failure box comes first, then the result box, and no log is opened.
    EXPECT_EQ(t.notifier.Shown(),
              (std::vector<std::string>{"box: Cannot create the error log file", "box: 1 error found"}));
}

// Correct: files repaired since stay errors ("Not corrected"), changed ones
// get their CRC stored ("Corrected") and leave the error list; the saved
// list holds them. A file that cannot be read is never corrected.
TEST(CListcheckDlg, Correct)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    t.folder.Put("data/d.txt", "ddd");
    t.folder.Put("data/e.txt", "eee");
    const DWORD crcD = CrcOfFile(t.folder, "data/d.txt");
    const TestPath list = t.List("l.xfl",
                                 {{"..\\data\\a.txt", 9, "data/a.txt"},
                                  {"..\\data\\d.txt", 3, "data/d.txt"},
                                  {"..\\data\\e.txt", 3, "", 5},
                                  {"..\\data\\gone.txt", 3, "", 0}},
                                 true);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    // d.txt changes after the list is loaded, so the verification that follows flags it, together
    // with e.txt (5 is stored) and gone.txt (missing).
    t.folder.Put("data/d.txt", "DDD");  // changed after the list was made
    dlg.OnVerify();
    dlg.RunUntilIdle();
    ASSERT_EQ(dlg.GetErrorList(), (std::vector<int>{1, 2, 3}));
    // Correct reads the files again: d.txt now matches its stored CRC, so it is "Not corrected"
    // and stays in the error list.
    t.folder.Put("data/d.txt", "ddd");  // repaired since the verification
    const DWORD crcE = CrcOfFile(t.folder, "data/e.txt");

    dlg.OnCorrect();
    // While Correct runs, next-error stays enabled and correct stays shown but disabled, like the
    // other buttons.
    EXPECT_EQ(Buttons(dlg), "1:sd 1004:sd 1006:sd 1008:se 2:sd 1005:he ");
    dlg.RunUntilIdle();
    EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"Ok", "Not corrected", "Corrected", "Not corrected"}));
    EXPECT_EQ(Column(dlg, 0)[2], Hex8(crcE));
    EXPECT_EQ(dlg.GetErrorList(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Buttons(dlg), "1:se 1004:se 1006:se 1008:se 2:se 1005:he ");

    CXflList saved;
    ASSERT_TRUE(saved.Load(list));
    EXPECT_EQ(saved.m_crcs[1], crcD);
    EXPECT_EQ(saved.m_crcs[2], crcE);
    // gone.txt cannot be read, so its stored 0 is kept.
    EXPECT_EQ(saved.m_crcs[3], 0u) << "an unreadable file is never corrected";

    // The missing file appears, empty (CRC 0, as listed), and d.txt changes again.
    t.folder.Put("data/gone.txt", "");
    t.folder.Put("data/d.txt", "dd2");
    dlg.OnVerify();
    dlg.RunUntilIdle();
    ASSERT_EQ(dlg.GetErrorList(), (std::vector<int>{1}));
    dlg.OnCorrect();
    dlg.RunUntilIdle();
    EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"Ok", "Corrected", "Ok", "Ok"}));
    EXPECT_TRUE(dlg.GetErrorList().empty());
    // With no error left, next-error is hidden and correct is shown but disabled.
    EXPECT_EQ(Buttons(dlg), "1:se 1004:se 1006:sd 1008:he 2:se 1005:he ");
}

// A failed save after Correct is reported and leaves the old list file whole.
TEST(CListcheckDlg, FailedSaveAfterCorrect)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath list = t.List("l.xfl", {{"..\\data\\a.txt", 9, "", 1}}, true);
    const std::string old = t.folder.Get("list/l.xfl");
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    dlg.OnVerify();
    dlg.RunUntilIdle();
    t.notifier.Clear();
    // Writes fail from then on, so the save fails partway while the list is written.
    FileFaults::FailWritesAfter(20);
    dlg.OnCorrect();
    dlg.RunUntilIdle();
    FileFaults::Off();
    EXPECT_EQ(t.notifier.Shown(), std::vector<std::string>{"box: Cannot save the list file"});
    EXPECT_EQ(t.folder.Get("list/l.xfl"), old);
    // The old list file stays whole, and no other file is left beside it in list\.
    EXPECT_EQ(t.folder.List("list"), std::vector<std::string>{"l.xfl"});
}

// Next error cycles through the errors, wraps, and hides itself on an empty list.
TEST(CListcheckDlg, NextError)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath list = t.List("l.xfl",
                                 {{"..\\data\\a.txt", 9, "", 1},
                                  {"..\\data\\b.bin", 1 << 20, "data/b.bin"},
                                  {"..\\other\\c.txt", 3, "", 2}},
                                 true);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    dlg.OnVerify();
    dlg.RunUntilIdle();
    ASSERT_EQ(dlg.GetErrorList(), (std::vector<int>{0, 2}));
    // Item 1 is selected first; each press moves the selection to a single error item instead.
    dlg.SelectItem(1, true);
    std::vector<std::string> walk;
    for (int press = 0; press < 5; ++press) {
        dlg.OnNextError();
        std::string selected;
        for (int i = 0; i < dlg.GetItemCount(); ++i)
            if (dlg.GetItem(i).selected) selected += std::to_string(i);
        walk.push_back(selected + "/" + std::to_string(dlg.GetScrolledItem()) + "/" +
                       std::to_string(dlg.GetNextErrorCursor()));
    }
    // Each entry reads "selected/scrolled/cursor". Errors are {0, 2}: a press selects error 0 and
    // sets the cursor to 1, the next selects error 2 and sets it to 2, and once the cursor reaches
    // the list's size the next press wraps back to error 0.
    EXPECT_EQ(walk, (std::vector<std::string>{"0/0/1", "2/2/2", "0/0/1", "2/2/2", "0/0/1"}));

    // Corrected to nothing: the next press hides the button.
    dlg.OnCorrect();
    dlg.RunUntilIdle();
    EXPECT_TRUE(dlg.GetErrorList().empty());
    EXPECT_FALSE(dlg.IsShown(IDC_NEXTERROR));
    dlg.OnNextError();
    EXPECT_FALSE(dlg.IsShown(IDC_NEXTERROR));
}

// The double-click verification: "OK" or "Error" on the selected items; and
// it waits for a worker that runs, rather than running beside it.
TEST(CListcheckDlg, VerifySelectionWaitsForTheRunningWorker)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    Tree t;
    const TestPath list = t.List("l.xfl",
                                 {{"..\\data\\a.txt", 9, "data/a.txt"},
                                  {"..\\other\\c.txt", 3, "", 2},
                                  {"..\\data\\b.bin", 1 << 20, "data/b.bin"}},
                                 true);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    std::vector<std::string> changes;
    // Records the state-column changes and each time load becomes enabled, in the order they
    // happen.
    dlg.SetChangeHandler([&](CListcheckDlg::Change what, int index, int column) {
        if (what == CListcheckDlg::Change::item && column == 3)
            changes.push_back(std::to_string(index) + "=" + dlg.GetItemText(index, 3).str());
        if (what == CListcheckDlg::Change::control && index == IDOK && dlg.IsEnabled(IDOK)) changes.push_back("load on");
    });
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    dlg.SelectItem(0, true);
    dlg.SelectItem(1, true);
    dlg.OnDblClkFileList();
    dlg.RunUntilIdle();
    // The double-click writes "OK" in capitals, unlike the "Ok" of a full verification, and item
    // 2, not selected, stays empty.
    EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"OK", "Error", ""}));
    EXPECT_EQ(dlg.GetScrolledItem(), 1);

    // The load dialog is held open: a double-click meanwhile waits for it.
    changes.clear();
    t.notifier.Hold(true);
    dlg.OnOK();
    // Waits until the load dialog, run by the worker, is open and held.
    t.notifier.WaitInDialog();
    dlg.SelectItem(0, false);
    dlg.SelectItem(1, false);
    dlg.SelectItem(2, true);
    dlg.OnDblClkFileList();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) queue.WaitAndDispatch(20);
    t.notifier.Hold(false);
    dlg.RunUntilIdle();
    // "load on" marks the cancelled load dialog; only after it does item 2 go to "In progress..."
    // and then "OK".
    EXPECT_EQ(changes, (std::vector<std::string>{"load on", "2=In progress...", "2=OK"}));
}
