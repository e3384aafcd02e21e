/*
 * The model of the checker's dialog, with no window behind it: a table of controls (id, text,
 * shown, enabled), the rows of the file list, and workers on threads that load, verify and correct
 * an .xfl list. Worker bodies run one at a time under m_work and change no dialog state
 * themselves: they Post closures to the message queue, and those closures, run by the thread that
 * dispatches it, update controls and rows and call Notify so the change handler sees each step.
 * StartWorker counts running workers, and each worker's last post joins its thread and lowers the
 * count, which is what RunUntilIdle waits for. Verification reads files on several threads through
 * ParallelCrcs but reports them in list order.
 */
#include "CListcheckDlg.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <utility>

#include "CStdioFile.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"

namespace {

constexpr const char* kCaption = "Listcheck";
// Items added by one posted message while a list loads.
constexpr DWORD kItemsPerMessage = 256;

// "%8X" pads with spaces, not zeros: 0x1A2B shows as "    1A2B".
CString Hex(DWORD crc)
{
    CString s;
    s.Format("%8X", crc);
    return s;
}

// Sizes are unsigned: 2 GiB and more are not shown negative.
CString Number(DWORD n)
{
    CString s;
    s.Format("%lu", n);
    return s;
}

// The CRC of a listed file; false when it was not read whole. An empty path
// (an entry refused by PathOf) is not read at all.
bool CrcOfListedFile(const CString& path, DWORD& crc)
{
    // Zeroed first, so a refused empty path leaves 0 rather than the caller's old value.
    crc = 0;
    if (path.IsEmpty()) return false;
    CxCRC32 reg;
    reg.m_dwCrc = 0;
    const bool read = ComputeFileCrc(reg, path, 0);
    // Copied even when the read failed; callers compare it only when read is true.
    crc = reg.m_dwCrc;
    return read;
}

// The CRCs of a list's files computed by several threads at once; the
// results are taken in list order as they arrive.
class ParallelCrcs {
public:
    struct Result {
        DWORD crc = 0;
        bool read = false;  // the whole file was read
    };

    // Results and done flags get one slot per path before any thread starts, so Take and Run never
    // index past them.
    ParallelCrcs(std::vector<CString> paths, unsigned threads) : m_paths(std::move(paths)), m_results(m_paths.size())
    {
        // At least one element, so an empty list still gets a valid array.
        m_done.reset(new std::atomic<bool>[m_paths.size() ? m_paths.size() : 1]);
        for (size_t i = 0; i < m_paths.size(); ++i) m_done[i] = false;
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        // Zero asks for the hardware's thread count, then the count is capped by the number of
        // paths: 8 threads on 3 paths start 3; 0 paths start 1, which finds no index and returns.
        threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(m_paths.size(), 1)));
        // m_threads is declared last, so m_next, m_lock and m_arrived exist before any thread
        // runs.
        for (unsigned t = 0; t < threads; ++t) m_threads.emplace_back([this] { Run(); });
    }
    ~ParallelCrcs()
    {
        // Threads not yet given an index stop at their next fetch; one reading a file finishes it
        // before the join.
        m_next = m_paths.size();
        for (std::thread& t : m_threads) t.join();
    }
    ParallelCrcs(const ParallelCrcs&) = delete;
    ParallelCrcs& operator=(const ParallelCrcs&) = delete;

    // The result of file i, once computed.
    Result Take(size_t i) EXCLUDES(m_lock)
    {
        // Waits on m_arrived until file i is stored; i must be below the path count.
        MutexLock lock(m_lock);
        while (!m_done[i]) m_lock.Wait(m_arrived);
        return m_results[i];
    }

private:
    void Run() EXCLUDES(m_lock)
    {
        for (;;) {
            // The atomic increment hands each index to exactly one thread.
            const size_t i = m_next++;
            if (i >= m_paths.size()) return;
            DWORD crc = 0;
            const bool read = CrcOfListedFile(m_paths[i], crc);
            // The file is read outside the lock; only storing the result takes it, so files are
            // read at once.
            MutexLock lock(m_lock);
            m_results[i] = {crc, read};
            m_done[i] = true;
            // All waiters wake, since each Take waits for its own index.
            m_arrived.notify_all();
        }
    }

    const std::vector<CString> m_paths;
    std::vector<Result> m_results;  // written under m_lock, each once
    std::unique_ptr<std::atomic<bool>[]> m_done;
    std::atomic<size_t> m_next{0};
    Mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::thread> m_threads;
};

}  // namespace

// m_alive is shared with every posted message; m_clock gives the time written at the head of the
// log.
CListcheckDlg::CListcheckDlg(CMessageQueue& queue)
    : m_queue(queue), m_alive(std::make_shared<bool>(true)), m_clock([] { return CTime::GetCurrentTime(); })
{
    // Every control starts shown and enabled; OnInitDialog hides or disables what needs a loaded
    // list.
    m_controls = {
        {IDC_NEXTERROR, "!", true, true},
        {IDC_CORRECT, "Correct", true, true},
        {IDOK, "Load...", true, true},
        {IDCANCEL, "Quit", true, true},
        {IDC_VERIFY, "Verify", true, true},
        {IDC_PROGRESS, "", true, true},
        {IDC_INFO, "", true, true},
        {IDC_FILELIST, "", true, true},
    };
}

CListcheckDlg::~CListcheckDlg()
{
    // Threads are joined before m_alive is cleared, so messages still queued afterwards find false
    // and do nothing.
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    *m_alive = false;
}

// --- The user-interface side -------------------------------------------------

const CListcheckControl& CListcheckDlg::GetControl(int id) const
{
    for (const CListcheckControl& c : m_controls)
        if (c.id == id) return c;
    // An unknown id falls back to the last control, the file list, instead of failing.
    return m_controls.back();
}

CListcheckControl& CListcheckDlg::Control(int id)
{
    // The cast is valid because m_controls itself is not const.
    return const_cast<CListcheckControl&>(static_cast<const CListcheckDlg*>(this)->GetControl(id));
}

void CListcheckDlg::Notify(Change what, int index, int column)
{
    if (m_onChange) m_onChange(what, index, column);
}

void CListcheckDlg::Show(int id, bool visible)
{
    Control(id).visible = visible;
    Notify(Change::control, id);
}

void CListcheckDlg::Enable(int id, bool enabled)
{
    Control(id).enabled = enabled;
    Notify(Change::control, id);
}

void CListcheckDlg::SetItemText(int item, int column, const CString& text)
{
    // An item out of range is ignored and nothing is notified.
    if (item < 0 || item >= GetItemCount()) return;
    m_items[static_cast<size_t>(item)].text[column] = text;
    Notify(Change::item, item, column);
}

void CListcheckDlg::EnsureVisible(int item)
{
    m_scrolled = item;
    Notify(Change::scrolled, item);
}

void CListcheckDlg::SelectItem(int item, bool selected)
{
    if (item < 0 || item >= GetItemCount()) return;
    m_items[static_cast<size_t>(item)].selected = selected;
    Notify(Change::selection, item);
}

void CListcheckDlg::LockButtons()
{
    // Locks the dialog while a worker runs; that worker's last post enables the buttons and drops
    // again.
    Enable(IDOK, false);
    Enable(IDC_VERIFY, false);
    Enable(IDC_CORRECT, false);
    Enable(IDCANCEL, false);
    m_acceptFiles = false;
}

void CListcheckDlg::Post(std::function<void()> message)
{
    // The flag is captured by value, so a message dispatched after the dialog is gone is dropped.
    m_queue.Post([alive = m_alive, message = std::move(message)] {
        if (*alive) message();
    });
}

void CListcheckDlg::StartWorker(std::function<void()> body)
{
    // Counted on the calling thread before the thread exists, so RunUntilIdle cannot see zero
    // before the worker starts.
    ++m_running;
    m_threads.emplace_back([this, body = std::move(body)] {
        {
            // Serializes bodies: a worker started while another runs, as a double click does,
            // waits here.
            MutexLock work(m_work);
            body();
        }
        const std::thread::id self = std::this_thread::get_id();
        // A thread cannot join itself: the dispatching thread finds it by id, joins it and lowers
        // the count, posted after every message the body posted.
        Post([this, self] {
            for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
                if (it->get_id() != self) continue;
                it->join();
                m_threads.erase(it);
                break;
            }
            --m_running;
        });
    });
}

void CListcheckDlg::RunUntilIdle()
{
    // Pending messages first, then waits in 100 ms steps while workers run, then the last ones
    // posted.
    m_queue.DispatchPending();
    while (m_running > 0) m_queue.WaitAndDispatch(100);
    m_queue.DispatchPending();
}

BOOL CListcheckDlg::OnInitDialog(const CString& fileName)
{
    Show(IDC_PROGRESS, false);
    Show(IDC_CORRECT, false);
    Show(IDC_NEXTERROR, false);
    Enable(IDC_VERIFY, false);
    m_acceptFiles = true;
    m_cursor = 0;
    m_fileName = fileName;
    if (!fileName.IsEmpty()) {
        LockButtons();
        // The body takes m_work inside StartWorker, which the analysis cannot follow through the
        // lambda.
        StartWorker([this, fileName]() NO_THREAD_SAFETY_ANALYSIS { NamedLoadWorker(fileName); });
    }
    return TRUE;
}

void CListcheckDlg::OnOK()
{
    if (!IsEnabled(IDOK)) return;
    LockButtons();
    StartWorker([this]() NO_THREAD_SAFETY_ANALYSIS { LoadWorker(); });
}

void CListcheckDlg::OnVerify()
{
    if (!IsEnabled(IDC_VERIFY)) return;
    LockButtons();
    StartWorker([this]() NO_THREAD_SAFETY_ANALYSIS { VerifyWorker(); });
}

void CListcheckDlg::OnCorrect()
{
    if (!IsEnabled(IDC_CORRECT) || !IsShown(IDC_CORRECT)) return;
    LockButtons();
    // A copy: the worker keeps this snapshot while corrected items are removed from m_errors.
    std::vector<int> errors = m_errors;
    StartWorker([this, errors]() NO_THREAD_SAFETY_ANALYSIS { CorrectWorker(errors); });
}

void CListcheckDlg::OnNextError()
{
    if (m_errors.empty()) {
        Show(IDC_NEXTERROR, false);
        return;
    }
    // Wraps after the last error: with errors {4, 9} the cursor selects 4, 9, then 4 again.
    if (m_cursor >= static_cast<int>(m_errors.size()) || m_cursor < 0) m_cursor = 0;
    // Every selection is cleared first, so only the current error is selected.
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[static_cast<size_t>(i)].selected) SelectItem(i, false);
    const int item = m_errors[static_cast<size_t>(m_cursor)];
    SelectItem(item, true);
    EnsureVisible(item);
    ++m_cursor;
}

void CListcheckDlg::OnDblClkFileList()
{
    std::vector<int> selected;
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[static_cast<size_t>(i)].selected) selected.push_back(i);
    if (selected.empty()) return;
    // No buttons change; the worker waits for the one running.
    StartWorker([this, selected]() NO_THREAD_SAFETY_ANALYSIS { VerifySelectionWorker(selected); });
}

void CListcheckDlg::OnDropFiles(const CStringArray& files)
{
    // Only a single dropped file is taken, and none while a worker holds the buttons.
    if (!m_acceptFiles || files.GetSize() != 1) return;
    m_fileName = files[0];
    LockButtons();
    const CString fileName = m_fileName;
    StartWorker([this, fileName]() NO_THREAD_SAFETY_ANALYSIS { NamedLoadWorker(fileName); });
}

void CListcheckDlg::OnCancel()
{
    if (!IsEnabled(IDCANCEL)) return;
    // Only marks the end and notifies; closing is left to the change handler.
    m_ended = true;
    Notify(Change::ended);
}

// --- The workers -----------------------------------------------------------------

CString CListcheckDlg::PathOf(DWORD index) const
{
    const CString& stored = m_list.m_paths[index];
    // Absolute lists use stored paths as they are; relative ones are resolved against m_folder,
    // the list's folder.
    if (!m_list.m_relative) return stored;
    // Refused (empty): leading "..\" that climb above the drive, or a ".."
    // behind a name that climbs above where the leading ones led.
    CString resolved;
    if (!ResolveRelativePath(m_folder, stored, resolved)) return CString();
    return resolved;
}

void CListcheckDlg::LoadWorker()
{
    // The first browse starts in the program's folder.
    if (m_folder.IsEmpty()) m_folder = GetModuleDir(nullptr);
    CString path, title;
    if (BrowseOpenFile(path, title, "xfl", m_folder + "*.xfl", 6, "")) {
        // m_fileName is set on the dispatching thread; the load itself goes on here.
        Post([this, path] { m_fileName = path; });
        NamedLoadWorker(path);
        return;
    }
    // Browsing was cancelled: Verify comes back only if a list was loaded before.
    const bool loaded = m_list.GetCount() > 0;
    Post([this, loaded] {
        Enable(IDOK, true);
        Enable(IDCANCEL, true);
        if (loaded) Enable(IDC_VERIFY, true);
        m_acceptFiles = true;
    });
}

void CListcheckDlg::NamedLoadWorker(const CString& fileName)
{
    Post([this] { Show(IDC_NEXTERROR, false); });
    // Cleared so the reason taken is this load's; it is read on this thread and carried in the
    // message, where RunCommand reads it.
    ClearFailureCause();
    const bool loaded = m_list.Load(fileName);
    Post([this, failure = loaded ? std::string() : GetFailureCause().reason] { m_loadFailure = failure; });
    if (loaded) {
        // PathOf resolves against m_folder and CorrectWorker saves to m_listPath.
        m_folder = GetFileDir(fileName);
        m_listPath = fileName;
        const DWORD n = m_list.GetCount();
        CString info;
        // The shift gives whole MiB: 5,242,880 bytes shows as 5 Mb.
        info.Format("Name : %s\nDate : %s\nTotal size: %lu bytes (%lu Mb)\nFile count : %ld\n", m_list.m_name.c_str(),
                    m_list.m_date.Format("%d/%m/%Y %H:%M:%S").c_str(), m_list.m_totalSize, m_list.m_totalSize >> 20,
                    n);
        Post([this, info, n] {
            m_info = info;
            Notify(Change::info);
            m_items.clear();
            m_items.reserve(n);
            m_scrolled = -1;
            Notify(Change::items);
            m_progressRange = static_cast<int>(n);
            m_progressPos = 0;
            Show(IDC_PROGRESS, true);
            Notify(Change::progress);
        });
        // Rows go in batches of 256: 600 files post batches at 0, 256 and 512, and progress shows
        // each batch's first index.
        for (DWORD first = 0; first < n; first += kItemsPerMessage) {
            std::vector<CListcheckItem> items;
            for (DWORD i = first; i < n && i < first + kItemsPerMessage; ++i) {
                CListcheckItem item;
                item.text[0] = Hex(m_list.m_crcs[i]);
                item.text[1] = Number(m_list.m_sizes[i]);
                item.text[2] = m_list.m_paths[i];
                item.data = i;
                items.push_back(std::move(item));
            }
            Post([this, items = std::move(items), first] {
                m_items.insert(m_items.end(), items.begin(), items.end());
                m_progressPos = static_cast<int>(first);
                Notify(Change::items);
                Notify(Change::progress);
            });
        }
        Post([this] {
            Show(IDC_PROGRESS, false);
            Enable(IDC_VERIFY, true);
        });
    }
    // Posted whether or not the load succeeded.
    Post([this] {
        Enable(IDOK, true);
        Enable(IDCANCEL, true);
        m_acceptFiles = true;
    });
}

void CListcheckDlg::VerifyWorker()
{
    const DWORD n = m_list.GetCount();
    CString log;
    log.Format("%s\nLog for %s\nDate: %s\nTotal size: %lu bytes (%lu Mb)\n%ld Files\n",
               m_clock().Format("%d/%m/%y %H:%M:%S").c_str(), m_list.m_name.c_str(),
               m_list.m_date.Format("%d/%m/%y %H:%M:%S").c_str(), m_list.m_totalSize, m_list.m_totalSize >> 20, n);
    // Results of an earlier verification are cleared: status column and error list.
    Post([this, n] {
        m_errors.clear();
        for (int i = 0; i < GetItemCount(); ++i) SetItemText(i, 3, "");
        m_progressRange = static_cast<int>(n);
        m_progressPos = 0;
        Show(IDC_PROGRESS, true);
        Notify(Change::progress);
    });

    std::vector<CString> paths;
    paths.reserve(n);
    // Resolved before the threads start; refused entries stay empty and are not read.
    for (DWORD i = 0; i < n; ++i) paths.push_back(PathOf(i));
    DWORD errors = 0;
    {
        // Scoped so the destructor joins the reading threads before the summary is built.
        ParallelCrcs crcs(paths, m_verifyThreads);
        // Taken in list order, so log lines and posts follow the list whichever thread finishes
        // first.
        for (DWORD i = 0; i < n; ++i) {
            const ParallelCrcs::Result r = crcs.Take(i);
            const DWORD expected = m_list.m_crcs[i];
            const bool ok = r.read && r.crc == expected;
            if (!ok) {
                CString line;
                // A relative path that leaves its root is not read, and is logged as stored.
                const CString& shown = paths[i].IsEmpty() ? m_list.m_paths[i] : paths[i];
                if (!r.read) line.Format("%s: Cannot read the file\n", shown.c_str());
                else line.Format("%s: Crc=%8X instead of %8X\n", shown.c_str(), r.crc, expected);
                log += line;
                ++errors;
            }
            const int item = static_cast<int>(i);
            Post([this, item, ok] {
                m_progressPos = item;
                Notify(Change::progress);
                SetItemText(item, 3, "In progress...");
                SetItemText(item, 3, ok ? "Ok" : "Error");
                if (ok) return;
                EnsureVisible(item);
                // Errors are appended in list order, which CorrectWorker walks backwards.
                m_errors.push_back(item);
                Show(IDC_NEXTERROR, true);
            });
        }
    }

    CString result;
    // Fewer than two takes the singular: "0 error found", "1 error found", "2 errors found".
    result.Format(errors < 2 ? "%ld error found" : "%ld errors found", errors);
    CString logPath;
    bool correctable = false;
    if (errors) {
        logPath = WriteLog(log);
        // Correction is offered only when the list file is not read-only.
        correctable = !IsReadOnly(m_listPath);
    }
    Post([this, log, result, logPath, errors, correctable] {
        Show(IDC_PROGRESS, false);
        // No log text is kept when every file matched.
        m_logText = errors ? log : CString();
        m_resultText = result;
        m_logPath = logPath;
        if (errors) {
            if (!logPath.IsEmpty()) GetNotifier().OpenDocument(logPath);
            else GetNotifier().MessageBox("Cannot create the error log file", kCaption, MB_OK);
            if (correctable) {
                Enable(IDC_CORRECT, true);
                Show(IDC_CORRECT, true);
            }
        }
        Enable(IDOK, true);
        Enable(IDC_VERIFY, true);
        Enable(IDCANCEL, true);
        m_cursor = 0;
        m_acceptFiles = true;
        // The result box comes last, once the buttons are back.
        GetNotifier().MessageBox(result, kCaption, MB_OK);
    });
}

CString CListcheckDlg::WriteLog(const CString& text)
{
    const CString folder = GetTempDir();
    if (folder.IsEmpty()) return CString();
    const CString first = GetUniqueFileName("txt");
    const CString prefix = folder + "~AT";
    LONG number = 0;
    // A first name of the form prefix plus digits seeds the counter: "~AT41.txt" gives 41, so a
    // retry tries "~AT42.txt"; any other first name starts at 0.
    if (first.Left(prefix.GetLength()) == prefix) number = std::atol(first.Mid(prefix.GetLength()).c_str());
    CString name = first;
    // Another process may take the name between the look and the create: the next number then.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        CStdioFile file;
        CFileException error;
        // modeCreateNew fails when the name exists, so another process's file is never
        // overwritten.
        if (file.Open(name, CFile::modeCreateNew | CFile::modeWrite | CFile::typeText, &error)) {
            try {
                file.WriteString(text);
                file.Close();
                return name;
            } catch (const CException&) {
                // The log this call made goes with its failure.
                file.Abort();
                static_cast<void>(DeleteFile(name));
                return CString();
            }
        }
        // Only an existing name is retried, up to 1000 names; any other error gives up.
        if (error.m_lOsError != static_cast<LONG>(ERROR_FILE_EXISTS)) return CString();
        name.Format("%s%ld.txt", prefix.c_str(), ++number);
    }
    return CString();
}

void CListcheckDlg::VerifySelectionWorker(const std::vector<int>& items)
{
    for (const int item : items) {
        // Items past the end of the list are skipped.
        if (item < 0 || static_cast<DWORD>(item) >= m_list.GetCount()) continue;
        Post([this, item] { SetItemText(item, 3, "In progress..."); });
        DWORD crc = 0;
        const bool ok = CrcOfListedFile(PathOf(static_cast<DWORD>(item)), crc) &&
                        crc == m_list.m_crcs[static_cast<DWORD>(item)];
        Post([this, item, ok] {
            SetItemText(item, 3, ok ? "OK" : "Error");
            if (!ok) EnsureVisible(item);
        });
    }
}

void CListcheckDlg::CorrectWorker(const std::vector<int>& errors)
{
    // Each item is checked again; its row shows progress and is scrolled to.
    for (auto it = errors.rbegin(); it != errors.rend(); ++it) {
        const int item = *it;
        if (item < 0 || static_cast<DWORD>(item) >= m_list.GetCount()) continue;
        const DWORD i = static_cast<DWORD>(item);
        Post([this, item] {
            SetItemText(item, 3, "In progress...");
            EnsureVisible(item);
        });
        DWORD crc = 0;
        // A file that cannot be read whole is never corrected.
        if (!CrcOfListedFile(PathOf(i), crc) || crc == m_list.m_crcs[i]) {
            Post([this, item] { SetItemText(item, 3, "Not corrected"); });
            continue;
        }
        // Only the list in memory changes here; Save below writes it.
        m_list.m_crcs[i] = crc;
        const CString text = Hex(crc);
        Post([this, item, text] {
            SetItemText(item, 0, text);
            SetItemText(item, 3, "Corrected");
            // Corrected items leave m_errors on the dispatching thread, which owns it.
            m_errors.erase(std::remove(m_errors.begin(), m_errors.end(), item), m_errors.end());
        });
    }
    // Cleared so a failure reason taken below belongs to this save; the list is saved even when
    // nothing was corrected.
    ClearFailureCause();
    std::string unflushed;
    const bool saved = m_list.Save(m_listPath, &unflushed);
    Post([this, saved, unflushed, failure = saved ? std::string() : GetFailureCause().reason] {
        m_saveFailed = !saved;
        m_saveFailure = failure;
        m_saveWarning = unflushed;
        if (!saved) GetNotifier().MessageBox("Cannot save the list file", kCaption, MB_OK | MB_ICONERROR);
        if (!unflushed.empty())
            GetNotifier().MessageBox(("The list file is saved, but its folder cannot be flushed to disk: " + unflushed).c_str(),
                                     kCaption, MB_OK | MB_ICONWARNING);
        // Correct and the next-error button stay available only while errors remain.
        const bool remaining = !m_errors.empty();
        Enable(IDC_CORRECT, remaining);
        Enable(IDOK, true);
        Enable(IDC_VERIFY, true);
        Enable(IDCANCEL, true);
        Show(IDC_NEXTERROR, remaining);
        m_acceptFiles = true;
    });
}
