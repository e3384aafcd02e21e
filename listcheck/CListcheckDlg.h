// The checker's dialog as a model: its controls (ids, captions, shown and
// enabled states), the file list's items, the information text, the
// progress bar, the error list and its cursor, with the handlers of the
// dialog's events. Every member runs on the thread that dispatches the
// message queue given at construction (the user-interface thread). The long
// actions run on worker threads, one after the other, and post their
// changes to that queue; a window mirrors the model through the change
// handler and forwards the user's events to the handlers.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CNotifier.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "CXflList.h"
#include "MessageQueue.h"
#include "ThreadSafety.h"
#include "Types.h"

// Control ids; the load button is IDOK (1), the quit button IDCANCEL (2).
constexpr int IDC_FILELIST = 1000;
constexpr int IDC_INFO = 1003;
constexpr int IDC_VERIFY = 1004;
constexpr int IDC_PROGRESS = 1005;
constexpr int IDC_CORRECT = 1006;
constexpr int IDC_NEXTERROR = 1008;

struct CListcheckControl {
    int id;
    CString caption;
    bool visible;
    bool enabled;
};

struct CListcheckItem {
    CString text[4];  // CRC "%8X", size "%ld", path, state
    DWORD data = 0;   // the file's index in the list
    bool selected = false;
};

class CListcheckDlg {
public:
    static constexpr int kColumns = 4;

    // What changed, for a window that mirrors the model.
    enum class Change {
        control,    // index: the control's id
        items,      // the whole item list
        item,       // index: the item, column: the column
        selection,  // index: the item
        scrolled,   // index: the item scrolled into view
        info,       // the information text
        progress,   // range, position or visibility of the progress bar
        ended,      // the dialog ended (quit)
    };
    using ChangeHandler = std::function<void(Change what, int index, int column)>;

    explicit CListcheckDlg(CMessageQueue& queue);
    // Waits for the workers; what they posted and was not dispatched is dropped.
    ~CListcheckDlg();
    CListcheckDlg(const CListcheckDlg&) = delete;
    CListcheckDlg& operator=(const CListcheckDlg&) = delete;

    // --- Events --------------------------------------------------------------
    // Prepares the controls; with a file name, starts loading it at once.
    BOOL OnInitDialog(const CString& fileName = CString());
    void OnOK();              // load button: chooses a list, then loads it
    void OnVerify();          // verify button: every file
    void OnCorrect();         // correct button: stores the CRCs found
    void OnNextError();       // next-error button
    void OnDblClkFileList();  // verifies the selected items
    void OnDropFiles(const CStringArray& files);
    void OnCancel();          // quit button: ends the dialog
    // The user selects or deselects an item.
    void SelectItem(int item, bool selected);

    // --- What the window shows -------------------------------------------------
    const CListcheckControl& GetControl(int id) const;
    bool IsShown(int id) const { return GetControl(id).visible; }
    bool IsEnabled(int id) const { return GetControl(id).enabled; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CListcheckItem& GetItem(int item) const { return m_items[static_cast<size_t>(item)]; }
    CString GetItemText(int item, int column) const { return GetItem(item).text[column]; }
    const CString& GetInfoText() const { return m_info; }
    int GetProgressRange() const { return m_progressRange; }
    int GetProgressPos() const { return m_progressPos; }
    int GetScrolledItem() const { return m_scrolled; }  // -1: none yet
    bool AcceptsFiles() const { return m_acceptFiles; }
    bool HasEnded() const { return m_ended; }
    const std::vector<int>& GetErrorList() const { return m_errors; }
    int GetNextErrorCursor() const { return m_cursor; }
    // The last verification's log text (with LF) and result text, and the
    // log file written ("" when none).
    const CString& GetLogText() const { return m_logText; }
    const CString& GetResultText() const { return m_resultText; }
    const CString& GetLogPath() const { return m_logPath; }
    // Why the last list failed to load ("" after a load that succeeded).
    const std::string& GetLoadFailure() const { return m_loadFailure; }
    // The last correction could not be saved: the list file keeps its errors.
    bool SaveFailed() const { return m_saveFailed; }
    // Why the last correction's list could not be saved; empty when unknown.
    const std::string& GetSaveFailure() const { return m_saveFailure; }
    // The last correction's list is saved, but its folder could not be
    // flushed to disk: why; empty otherwise.
    const std::string& GetSaveWarning() const { return m_saveWarning; }
    // A worker runs, or what one posted is not dispatched yet.
    bool IsBusy() const { return m_running > 0; }
    // Dispatches the queue until no worker runs and nothing it posted waits.
    void RunUntilIdle();

    void SetChangeHandler(ChangeHandler handler) { m_onChange = std::move(handler); }
    // The clock of the log's first line (tests pin it).
    void SetClock(std::function<CTime()> clock) { m_clock = std::move(clock); }
    // Threads verifying files at once (0: one per processor).
    void SetVerifyThreads(unsigned threads) { m_verifyThreads = threads; }

private:
    // --- The user-interface side ---------------------------------------------
    CListcheckControl& Control(int id);
    void Show(int id, bool visible);
    void Enable(int id, bool enabled);
    void SetItemText(int item, int column, const CString& text);
    void EnsureVisible(int item);
    void Notify(Change what, int index = -1, int column = -1);
    // Disables load, verify, correct and quit and refuses dropped files.
    void LockButtons();
    // Runs body on a worker thread; the workers run one at a time.
    void StartWorker(std::function<void()> body);
    // Any thread: message runs on the user-interface thread while the dialog lives.
    void Post(std::function<void()> message);

    // --- The workers -------------------------------------------------------------
    void LoadWorker() REQUIRES(m_work);
    void NamedLoadWorker(const CString& fileName) REQUIRES(m_work);
    void VerifyWorker() REQUIRES(m_work);
    void VerifySelectionWorker(const std::vector<int>& items) REQUIRES(m_work);
    void CorrectWorker(const std::vector<int>& errors) REQUIRES(m_work);
    // The file's path as the list names it, resolved against the list's
    // folder; empty when the entry leaves its root (it is then not read).
    CString PathOf(DWORD index) const REQUIRES(m_work);
    // Writes the log as a new file in the temporary folder; "" when none could be made.
    static CString WriteLog(const CString& text);

    CMessageQueue& m_queue;
    std::shared_ptr<bool> m_alive;  // false once the dialog is gone

    std::vector<CListcheckControl> m_controls;
    std::vector<CListcheckItem> m_items;
    CString m_info;
    int m_progressRange = 0;
    int m_progressPos = 0;
    int m_scrolled = -1;
    bool m_acceptFiles = false;
    bool m_ended = false;
    CString m_fileName;        // the list to load or loaded
    std::vector<int> m_errors;  // item numbers of the files in error, in list order
    int m_cursor = 0;           // next-error cursor
    CString m_logText;
    CString m_resultText;
    CString m_logPath;
    std::string m_loadFailure;
    bool m_saveFailed = false;
    std::string m_saveFailure;
    std::string m_saveWarning;
    int m_running = 0;  // workers started and not yet reaped
    std::vector<std::thread> m_threads;
    ChangeHandler m_onChange;
    std::function<CTime()> m_clock;
    unsigned m_verifyThreads = 0;

    // The workers' side: held by each worker for its whole run.
    Mutex m_work;
    CXflList m_list GUARDED_BY(m_work);
    CString m_folder GUARDED_BY(m_work);    // of the last list loaded, with a backslash
    CString m_listPath GUARDED_BY(m_work);  // the list loaded
};
