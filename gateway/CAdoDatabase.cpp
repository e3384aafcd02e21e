/*
 * Wraps one database connection behind a class that reports failures through return values, the
 * error log and m_nError rather than exceptions. Open connects, loads the names of the user tables
 * and makes sure t_Identifiers exists, and most methods refuse work while no connection is open.
 * Recordsets live in CAdoRecordset holders: those handed to callers stay listed in m_Recordsets
 * until CloseRecordset or Close, while those used inside a single call are never listed and are
 * freed by Discard. Records move to and from rows through ExchangeRecord, and new row identifiers
 * come from per-table counters in t_Identifiers that AddRecord draws on through AllocateId.
 */
#include "CAdoDatabase.h"

#include <new>
#include <unordered_set>
#include <utility>

#include "CAdoRecord.h"
#include "CDbRecordset.h"
#include "CodePage.h"
#include "CxThreadLog.h"
#include "SystemMessages.h"

namespace {

// Error-log numbers of the operations.
enum : LONG {
    // These reach LogErrorCode, LogErrorText and ReportComError as they stand, so each failure
    // site can be told apart in the log; most operations have one for a closed connection or bad
    // argument, one for allocation and one for a failure of the database layer.
    kOpenConnect = 795,
    kOpenIdentifiers = 796,
    kCloseFailed = 797,
    kCloseOther = 798,
    kCloseRecordset = 988,
    kExecuteClosed = 887,
    kExecuteFailed = 885,
    kOpenSetClosed = 804,
    kOpenSetAlloc = 801,
    kOpenSetFailed = 802,
    kCloseSetUnknown = 814,
    kTablesClosed = 844,
    kTablesFailed = 843,
    kLoadClosed = 800,
    kLoadAlloc = 797,
    kLoadFailed = 798,
    kLoadRecordClosed = 823,
    kLoadRecordAlloc = 819,
    kLoadRecordFailed = 820,
    kSaveClosed = 832,
    kSaveAlloc = 828,
    kSaveOpenFailed = 829,
    kSaveFailed = 831,
    kUpdateClosed = 810,
    kUpdateUnknown = 809,
    kUpdateNoRow = 805,
    kUpdateFailed = 808,
    kMoveClosed = 813,
    kMoveUnknown = 812,
    kMoveFailed = 811,
    kAddClosed = 818,
    kAddAlloc = 815,
    kAddOpenFailed = 816,
    kAddFailed = 817,
    kSelectClosed = 827,
    kSelectAlloc = 824,
    kSelectOpenFailed = 825,
    kSelectFailed = 826,
    kCountClosed = 836,
    kCountFailed = 837,
    kAllocateClosed = 835,
    kAllocateAlloc = 833,
    kAllocateOpenFailed = 821,
    kAllocateFailed = 834,
    kPeekClosed = 939,
    kPeekAlloc = 937,
    kPeekFailed = 938,
    kSetNextClosed = 883,
    kSetNextAlloc = 881,
    kSetNextOpenFailed = 830,
    kSetNextFailed = 882,
    kAddIdClosed = 941,
    kAddIdFailed = 940,
    kCreateClosed = 840,
    kCreateFailed = 839,
};

// Open runs this when the table is missing; f_IdTable is the key the statements below look up, so
// each table number has at most one counter row.
constexpr const WCHAR* kCreateIdentifiers =
    u"CREATE TABLE t_Identifiers (f_IdTable INTEGER CONSTRAINT x PRIMARY KEY, f_NextId INTEGER, f_Comment TEXT(128))";
// The parameters are table number, next identifier and comment, in column order.
constexpr const WCHAR* kInsertIdentifier = u"INSERT INTO t_Identifiers VALUES (?,?,?)";
constexpr const WCHAR* kSelectIdentifier = u"SELECT * FROM t_Identifiers WHERE f_IdTable = ?";
// The database does the increment itself rather than a read followed by a write, and AllocateId
// relies on that inside its transaction.
constexpr const WCHAR* kIncrementIdentifier =
    u"UPDATE t_Identifiers SET f_NextId = f_NextId + 1 WHERE f_IdTable = ?";
constexpr LONG kNextIdColumn = 1;  // f_NextId in "SELECT *"

// The failure being handled, as the layer's error.
CDbError CurrentError()
{
    // Call this only inside a catch block. The bare rethrow recovers the exception in flight (with
    // none active it would call std::terminate), so catch (...) handlers can still log the layer's
    // error; allocation failure maps to DB_E_OUTOFMEMORY and anything else to DB_E_FAIL.
    try {
        throw;
    } catch (const CDbError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return CDbError(DB_E_OUTOFMEMORY);
    } catch (...) {
        return CDbError(DB_E_FAIL);
    }
}

// The text of a value (a name of the schema rowset).
CxWString TextOf(const CDbVariant& value)
{
    CDbVariant text;
    // Values that are not already strings are converted; a failed conversion surfaces as a
    // CDbError carrying its HRESULT, and the callers' handlers report it.
    if (value.Type() == DBVT_BSTR) text = value;
    else if (const HRESULT hr = value.ChangeType(DBVT_BSTR, &text); hr < 0) throw CDbError(hr);
    return CxWString(text.GetText().c_str());
}

// The 8-bit text of a diagnostic, up to its first NUL.
CString Narrow(const std::u16string& text) { return CxWString(text.c_str()).ToMultiByte(CP_ACP); }

// Table numbers and identifiers are bound as 32-bit signed parameters.
CDbVariant Number(DWORD value) { return CDbVariant::I4(static_cast<std::int32_t>(value)); }

// Runs f when the scope ends.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    // This runs on every exit from the scope, including early returns and exceptions, which is how
    // LoadRecord and the others free their unlisted recordset on every path; copying is deleted so
    // the action runs once.
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

}  // namespace

CAdoDatabase::CAdoDatabase() = default;

CAdoDatabase::~CAdoDatabase()
{
    // Close is skipped when no connection was made, and its result is ignored because a destructor
    // cannot report it.
    if (m_pConnection) static_cast<void>(Close());
    // Holders still listed, for example because Close returned early or threw, are freed here.
    for (DWORD i = 0; i < m_Recordsets.GetSize(); ++i) delete m_Recordsets[i];
    m_Recordsets.RemoveAll();
}

bool CAdoDatabase::Open(const char* connect, const char* user, const char* password, bool readOnly,
                        bool createMissing)
{
    m_nError = 0;
    // Any earlier connection is closed and dropped first, so a second Open starts from fresh state
    // even if that Close did not succeed.
    static_cast<void>(Close());
    m_pConnection.reset();
    m_bOpen = 0;
    try {
        m_pConnection = std::make_unique<CDbConnection>();
        m_pConnection->SetMode(readOnly ? DB_MODE_READ : DB_MODE_READWRITE);
        m_pConnection->SetCreateMissing(createMissing);
        // Null arguments are passed on as empty strings.
        m_pConnection->Open(connect ? connect : "", user ? user : "", password ? password : "");
    } catch (const CDbError& e) {
        m_pConnection.reset();
        ReportComError(kOpenConnect, e);
        m_nError = 2;
        return false;
    } catch (...) {
        m_pConnection.reset();
        LogErrorText(kOpenIdentifiers, "Erreur OpenDataBase()!");
        m_nError = 2;
        return false;
    }
    // The flag is set before LoadTableNames, which refuses to run otherwise.
    m_bOpen = 1;
    if (!LoadTableNames()) {
        static_cast<void>(Close());
        return false;
    }
    unsigned index;
    // The look-up ignores case and uses the names LoadTableNames just read.
    if (!m_TableNames.FindNoCase(CxWString(t_Identifiers), &index)) {
        // A read-only database cannot take it: the failure is logged and
        // ignored. A database made by this open that lacks it is not whole.
        try {
            m_pConnection->Execute(kCreateIdentifiers);
            // A seed row for table number 0 is inserted together with the table.
            m_pConnection->Execute(kInsertIdentifier,
                                   {CDbVariant::I4(0), CDbVariant::I4(3), CDbVariant::Text(u"Version Number")});
        } catch (...) {
            ReportComError(kOpenIdentifiers, CurrentError());
            // Only an Open that may create a missing database treats this as fatal; otherwise the
            // connection stays open without the table.
            if (createMissing) {
                m_nError = 2;
                static_cast<void>(Close());
                return false;
            }
        }
    }
    return true;
}

bool CAdoDatabase::Close()
{
    // When nothing is open there is nothing to do, so Open, the destructor and callers can all
    // call Close repeatedly.
    if (!m_bOpen || !m_pConnection) return true;
    try {
        // Every holder goes, also when the connection is no longer open.
        for (DWORD i = 0; i < m_Recordsets.GetSize(); ++i) {
            CAdoRecordset* holder = m_Recordsets[i];
            try {
                // A holder whose recordset cannot be closed is still deleted; the error is only
                // logged, so one bad recordset does not keep the rest alive.
                if (holder->m_pRecordset && holder->m_pRecordset->IsOpen()) holder->m_pRecordset->Close();
            } catch (...) {
                ReportComError(kCloseRecordset, CurrentError());
            }
            delete holder;
        }
        m_Recordsets.RemoveAll();
        // The connection is closed only while its state is still open. If this throws,
        // m_pConnection and m_bOpen are kept, so the object still counts as open.
        if (m_pConnection->State() == DB_STATE_OPEN) m_pConnection->Close();
    } catch (const CDbError& e) {
        ReportComError(kCloseFailed, e);
        return false;
    } catch (...) {
        LogErrorText(kCloseOther, "Erreur CloseDataBase ()");
        return false;
    }
    m_pConnection.reset();
    m_bOpen = 0;
    return true;
}

bool CAdoDatabase::Execute(const WCHAR* statement) { return Execute(statement, {}); }

// Runs a statement that returns no rows, with values bound to its ? markers in order.
bool CAdoDatabase::Execute(const WCHAR* statement, const std::vector<CDbVariant>& values)
{
    m_nError = 0;
    // A null statement is treated like a closed connection and sets m_nError to 4.
    if (!m_bOpen || !m_pConnection || !statement) {
        LogErrorCode(kExecuteClosed);
        m_nError = 4;
        return false;
    }
    try {
        m_pConnection->Execute(statement, values);
        return true;
    } catch (...) {
        ReportComError(kExecuteFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Every method that needs a recordset goes through here. Allocation failures log allocNumber and
// set m_nError to 1, and open failures log errorNumber and set it to 2. With registered true the
// holder is listed before opening and is owned through m_Recordsets; otherwise the caller must
// pass it to Discard.
CAdoRecordset* CAdoDatabase::OpenSet(const WCHAR* statement, const std::vector<CDbVariant>& values, bool registered,
                                     LONG allocNumber, LONG errorNumber)
{
    CAdoRecordset* holder = nullptr;
    try {
        holder = new CAdoRecordset;
        holder->m_pRecordset = std::make_unique<CDbRecordset>();
        // If Add itself throws, the holder is not yet listed and the handler deletes it.
        if (registered) m_Recordsets.Add(holder);
    } catch (...) {
        delete holder;
        LogErrorCode(static_cast<DWORD>(allocNumber));
        m_nError = 1;
        return nullptr;
    }
    try {
        holder->m_pRecordset->Open(statement, *m_pConnection, values);
    } catch (...) {
        ReportComError(errorNumber, CurrentError());
        m_nError = 2;
        // A registered holder stays listed until Close.
        if (!registered) delete holder;
        return nullptr;
    }
    return holder;
}

// Frees a holder that must not be in m_Recordsets, since it is not removed from the list; close
// errors are logged under number, and the holder is deleted regardless.
void CAdoDatabase::Discard(CAdoRecordset* recordset, LONG number)
{
    try {
        if (recordset->m_pRecordset && recordset->m_pRecordset->IsOpen()) recordset->m_pRecordset->Close();
    } catch (...) {
        ReportComError(number, CurrentError());
    }
    delete recordset;
}

// A linear search of m_Recordsets by pointer; index receives the position only when the holder is
// found.
bool CAdoDatabase::IsRegistered(const CAdoRecordset* recordset, DWORD* index) const
{
    for (DWORD i = 0; i < m_Recordsets.GetSize(); ++i) {
        if (m_Recordsets[i] != recordset) continue;
        if (index) *index = i;
        return true;
    }
    return false;
}

CAdoRecordset* CAdoDatabase::OpenRecordset(const WCHAR* statement) { return OpenRecordset(statement, {}); }

// Returns a listed recordset positioned on its first row. An empty result is closed instead of
// returned, with m_nError 6, so a null result with 6 means no rows rather than a failure.
CAdoRecordset* CAdoDatabase::OpenRecordset(const WCHAR* statement, const std::vector<CDbVariant>& values)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !statement) {
        LogErrorCode(kOpenSetClosed);
        m_nError = 4;
        return nullptr;
    }
    CAdoRecordset* holder = OpenSet(statement, values, true, kOpenSetAlloc, kOpenSetFailed);
    if (!holder) return nullptr;
    try {
        if (holder->m_pRecordset->IsBOF() && holder->m_pRecordset->IsEOF()) {
            m_nError = 6;
            CloseRecordset(holder);
            return nullptr;
        }
    } catch (...) {
        ReportComError(kOpenSetFailed, CurrentError());
        CloseRecordset(holder);
        m_nError = 2;
        return nullptr;
    }
    return holder;
}

// Only holders listed in m_Recordsets are closed and freed; an unknown pointer is logged and left
// alone, and nothing happens while the database is closed.
void CAdoDatabase::CloseRecordset(CAdoRecordset* recordset)
{
    if (!m_bOpen || !recordset) return;
    DWORD index;
    if (!IsRegistered(recordset, &index)) {
        LogErrorCode(kCloseSetUnknown);
        m_nError = 6;
        return;
    }
    try {
        if (recordset->m_pRecordset && recordset->m_pRecordset->IsOpen()) recordset->m_pRecordset->Close();
    } catch (...) {
        ReportComError(kCloseSetUnknown, CurrentError());
        m_nError = 2;
    }
    // The holder is removed and freed even when closing it threw, so the pointer is invalid after
    // any call that gets this far.
    m_Recordsets.RemoveAt(index);
    delete recordset;
}

// Rebuilds m_TableNames from the provider's table schema, keeping only rows whose TABLE_TYPE is
// TABLE in any case, so other types such as views are left out.
bool CAdoDatabase::LoadTableNames()
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection) {
        LogErrorCode(kTablesClosed);
        m_nError = 4;
        return false;
    }
    m_TableNames.RemoveAll();
    std::unique_ptr<CDbRecordset> schema;
    try {
        schema = m_pConnection->OpenSchemaTables();
        for (; !schema->IsEOF(); schema->MoveNext()) {
            const CxWString name = TextOf(schema->GetCollect(u"TABLE_NAME"));
            const CxWString type = TextOf(schema->GetCollect(u"TABLE_TYPE"));
            // Each name is stored after a conversion to code page 1252 and back.
            if (type.CompareNoCase(u"TABLE") == 0) m_TableNames.AddCopy(CxWString(name.ToMultiByte(1252), 1252));
        }
        schema->Close();
        return true;
    } catch (...) {
        ReportComError(kTablesFailed, CurrentError());
        m_nError = 2;
        try {
            // The schema rowset is also closed on the failure path; errors from that close are
            // swallowed because the first error is already reported.
            if (schema && schema->IsOpen()) schema->Close();
        } catch (...) {
        }
        return false;
    }
}

// Formats a layer error into m_strError as [source] [description] {system message} and logs it
// under number; it also keeps the description as UTF-8 in m_strErrorDescription and the dispatch
// code in m_wErrorCode.
void CAdoDatabase::ReportComError(LONG number, const CDbError& error)
{
    try {
        const DWORD hr = static_cast<DWORD>(error.Error());
        // HRESULTs from 0x80040200 to 0x8004FFFF carry a dispatch code, the low word minus 0x200:
        // for example, 0x80040205 gives 5. Every other HRESULT sets m_wErrorCode to 0.
        const bool dispatch = hr >= 0x80040200u && hr <= 0x8004FFFFu;
        const WORD dispatchCode = dispatch ? static_cast<WORD>((hr & 0xFFFF) - 0x200) : 0;
        CString message = FormatSystemMessage(hr);
        // Trailing CR and LF are stripped so the message fits on one log line.
        while (!message.IsEmpty() && (message.Right(1) == "\n" || message.Right(1) == "\r"))
            message = message.Left(message.GetLength() - 1);
        if (message.IsEmpty()) {
            // With no system text, the example above gives IDispatch error #5, and any other code
            // is shown in hex.
            if (dispatchCode != 0) message.Format("IDispatch error #%d", static_cast<int>(dispatchCode));
            else message.Format("Unknown error 0x%0lX", hr);
        }
        m_wErrorCode = dispatchCode;
        m_strErrorDescription = CxWString(error.Description().c_str()).ToMultiByte(CP_UTF8).c_str();
        m_strError.Format("[%s] [%s] {%s}", Narrow(error.Source()).c_str(), Narrow(error.Description()).c_str(),
                          message.c_str());
        LogErrorText(static_cast<DWORD>(number), m_strError.c_str());
    } catch (...) {
        // Out of memory while reporting: the error code stands alone.
        LogErrorCode(static_cast<DWORD>(number));
    }
}

// --- Record objects -----------------------------------------------------------------

CAdoRecordset* CAdoDatabase::OpenAndLoad(const WCHAR* statement, CAdoRecord* record)
{
    // Works like OpenRecordset but also fills record from the first row when record is not null; a
    // failed exchange closes the recordset and returns null.
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !statement) {
        LogErrorCode(kLoadClosed);
        m_nError = 4;
        return nullptr;
    }
    CAdoRecordset* holder = OpenSet(statement, {}, true, kLoadAlloc, kLoadFailed);
    if (!holder) return nullptr;
    try {
        if (holder->m_pRecordset->IsBOF() && holder->m_pRecordset->IsEOF()) {
            m_nError = 6;
            CloseRecordset(holder);
            return nullptr;
        }
        if (record && !ExchangeRecord(holder, record, false)) {
            CloseRecordset(holder);
            return nullptr;
        }
    } catch (...) {
        ReportComError(kLoadFailed, CurrentError());
        CloseRecordset(holder);
        m_nError = 2;
        return nullptr;
    }
    return holder;
}

// Reads exactly one row into record through an unlisted recordset. Zero rows set m_nError 6 and
// more than one set 5, and the ScopeExit discards the recordset on every path.
bool CAdoDatabase::LoadRecord(const WCHAR* statement, CAdoRecord* record)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !statement || !record) {
        LogErrorCode(kLoadRecordClosed);
        m_nError = 4;
        return false;
    }
    CAdoRecordset* recordset = OpenSet(statement, {}, false, kLoadRecordAlloc, kLoadRecordFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kLoadRecordFailed); });
    LONG count = 0;
    // CountRows walks to the end and back to the first row, so the exchange below reads that row.
    if (!CountRows(recordset, &count)) return false;
    if (count != 1) {
        m_nError = count == 0 ? 6 : 5;
        return false;
    }
    try {
        return ExchangeRecord(recordset, record, false);
    } catch (...) {
        ReportComError(kLoadRecordFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Writes record into the single row that statement selects, then stores it with Update; the
// row-count rules are the same as in LoadRecord.
bool CAdoDatabase::SaveRecord(const WCHAR* statement, CAdoRecord* record)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !statement || !record) {
        LogErrorCode(kSaveClosed);
        m_nError = 4;
        return false;
    }
    CAdoRecordset* recordset = OpenSet(statement, {}, false, kSaveAlloc, kSaveOpenFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kSaveFailed); });
    LONG count = 0;
    if (!CountRows(recordset, &count)) return false;
    if (count != 1) {
        m_nError = count == 0 ? 6 : 5;
        return false;
    }
    try {
        static_cast<void>(ExchangeRecord(recordset, record, true));
        recordset->m_pRecordset->Update();
        return true;
    } catch (...) {
        ReportComError(kSaveFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Writes record back into the current row of a listed recordset that must hold exactly one row. An
// empty recordset, or one whose rows cannot be counted, is logged and sets m_nError 3.
bool CAdoDatabase::UpdateRecord(CAdoRecordset* recordset, CAdoRecord* record)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !recordset || !record) {
        LogErrorCode(kUpdateClosed);
        m_nError = 4;
        return false;
    }
    if (!IsRegistered(recordset)) {
        LogErrorCode(kUpdateUnknown);
        m_nError = 6;
        return false;
    }
    LONG count = 0;
    bool empty = true;
    try {
        // If testing for emptiness throws, empty stays true and the case is handled as no row.
        empty = recordset->Recordset().IsBOF() && recordset->Recordset().IsEOF();
    } catch (...) {
    }
    if (empty || !CountRows(recordset, &count)) {
        LogErrorCode(kUpdateNoRow);
        m_nError = 3;
        return false;
    }
    if (count != 1) {
        m_nError = count == 0 ? 6 : 5;
        return false;
    }
    try {
        static_cast<void>(ExchangeRecord(recordset, record, true));
        recordset->Recordset().Update();
        return true;
    } catch (...) {
        ReportComError(kUpdateFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Advances a listed recordset and fills record from the new row. Reaching the end returns false
// with m_nError 0, unlike an error (2) or an unknown recordset (6); a closed connection also
// leaves 0 but is logged.
bool CAdoDatabase::MoveNext(CAdoRecordset* recordset, CAdoRecord* record)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !recordset) {
        LogErrorCode(kMoveClosed);
        return false;
    }
    if (!IsRegistered(recordset)) {
        LogErrorCode(kMoveUnknown);
        m_nError = 6;
        return false;
    }
    try {
        recordset->Recordset().MoveNext();
        if (recordset->Recordset().IsEOF()) return false;
        return record ? ExchangeRecord(recordset, record, false) : true;
    } catch (...) {
        ReportComError(kMoveFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Inserts record as a new row of its table. A record whose id is 0 gets one from AllocateId for
// its table id, and any other id is used as it stands.
bool CAdoDatabase::AddRecord(CAdoRecord* record)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !record) {
        LogErrorCode(kAddClosed);
        m_nError = 4;
        return false;
    }
    DWORD remembered = 0;
    DWORD id = 0;
    CxWString statement;
    try {
        remembered = record->GetId();
        id = remembered;
        if (id == 0 && !AllocateId(record->GetTableId(), &id)) return false;
        // No row is read: the new one is only added.
        statement = CxWString(u"SELECT * FROM ") + record->GetTableName() + CxWString(u" WHERE 1 = 0");
    } catch (...) {
        ReportComError(kAddOpenFailed, CurrentError());
        m_nError = 2;
        return false;
    }
    // The statement selects no rows, so the recordset only supplies the table's columns for
    // AddNew.
    CAdoRecordset* recordset = OpenSet(statement, {}, false, kAddAlloc, kAddOpenFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kAddFailed); });
    try {
        recordset->m_pRecordset->AddNew();
        // The id is set before the exchange so it is written along with the other fields.
        record->SetId(id);
        static_cast<void>(ExchangeRecord(recordset, record, true));
        recordset->m_pRecordset->Update();
        return true;
    } catch (...) {
        ReportComError(kAddFailed, CurrentError());
        m_nError = 2;
        // The identifier allocated stays used.
        try {
            // Restores the id the record had on entry, so a record that started at 0 is 0 again.
            record->SetId(remembered);
        } catch (...) {
        }
        return false;
    }
}

// Appends to ids each value of the first column that is not already there, keeping the existing
// order: with ids {3} and rows 5, 3, 5 the result is {3, 5}.
bool CAdoDatabase::SelectIds(const WCHAR* statement, CxArray<DWORD>* ids)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !statement || !ids) {
        LogErrorCode(kSelectClosed);
        m_nError = 4;
        return false;
    }
    CAdoRecordset* recordset = OpenSet(statement, {}, false, kSelectAlloc, kSelectOpenFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kSelectFailed); });
    try {
        // The values the array holds, so that each row costs one look-up.
        std::unordered_set<DWORD> held(ids->GetData(), ids->GetData() + ids->GetSize());
        for (CDbRecordset& rows = *recordset->m_pRecordset; !rows.IsEOF(); rows.MoveNext()) {
            DWORD value;
            recordset->GetField(LONG(0), &value);
            if (held.insert(value).second) ids->Add(value);
        }
        return true;
    } catch (...) {
        ReportComError(kSelectFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Counts by walking the rows and leaves the cursor on the first row. It does not check that the
// database is open or that the recordset is listed, and it logs kCountClosed only for null
// arguments.
bool CAdoDatabase::CountRows(CAdoRecordset* recordset, LONG* count)
{
    m_nError = 0;
    if (!recordset || !count) {
        LogErrorCode(kCountClosed);
        return false;
    }
    *count = 0;
    try {
        CDbRecordset& rows = recordset->Recordset();
        // A cursor at BOF is taken as an empty set and gives 0 without moving.
        if (rows.IsBOF()) return true;
        rows.MoveFirst();
        LONG n = 0;
        for (; !rows.IsEOF(); rows.MoveNext()) ++n;
        rows.MoveFirst();
        *count = n;
        return true;
    } catch (...) {
        ReportComError(kCountFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// An empty result counts as success with *count 0, because OpenAndLoad reports it with m_nError 6;
// any other failure returns false.
bool CAdoDatabase::CountQuery(const WCHAR* statement, LONG* count)
{
    m_nError = 0;
    if (!count) return false;
    *count = 0;
    CAdoRecordset* recordset = OpenAndLoad(statement, nullptr);
    if (!recordset) return m_nError == 6;
    const bool counted = CountRows(recordset, count);
    CloseRecordset(recordset);
    return counted;
}

// --- Identifiers ----------------------------------------------------------------------

CAdoRecordset* CAdoDatabase::OpenIdentifier(DWORD table, LONG allocNumber, LONG errorNumber)
{
    // The recordset is unlisted, so each caller frees it with Discard.
    return OpenSet(kSelectIdentifier, {Number(table)}, false, allocNumber, errorNumber);
}

// Takes the next identifier of table and advances its counter in one transaction: if f_NextId is
// 5, the update makes it 6, the read gives 6 and *id becomes 5.
bool CAdoDatabase::AllocateId(DWORD table, DWORD* id)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !id) {
        LogErrorCode(kAllocateClosed);
        m_nError = 4;
        return false;
    }
    // The update takes the write (row) lock first: a concurrent connection
    // waits for the commit and then reads the row as it was left.
    bool inTransaction = false;
    // Rolls back at most once, because inTransaction is cleared first; rollback errors are
    // swallowed so the first error stays the one reported.
    auto rollBack = [&] {
        if (!inTransaction) return;
        inTransaction = false;
        try {
            m_pConnection->RollbackTrans();
        } catch (...) {
        }
    };
    try {
        m_pConnection->BeginTrans();
        inTransaction = true;
        m_pConnection->Execute(kIncrementIdentifier, {Number(table)});
    } catch (...) {
        ReportComError(kAllocateOpenFailed, CurrentError());
        m_nError = 2;
        rollBack();
        return false;
    }
    CAdoRecordset* recordset = OpenIdentifier(table, kAllocateAlloc, kAllocateOpenFailed);
    if (!recordset) {
        rollBack();
        return false;
    }
    try {
        DWORD next;
        recordset->GetField(kNextIdColumn, &next);
        // The recordset is freed before the commit and set to null so the handler does not free it
        // twice.
        Discard(recordset, kAllocateFailed);
        recordset = nullptr;
        m_pConnection->CommitTrans();
        inTransaction = false;
        *id = next - 1;
        return true;
    } catch (...) {
        ReportComError(kAllocateFailed, CurrentError());
        m_nError = 2;
        if (recordset) Discard(recordset, kAllocateFailed);
        rollBack();
        return false;
    }
}

// Reads f_NextId without changing it, which is the value AllocateId hands out next if no other
// allocation comes first.
bool CAdoDatabase::PeekNextId(DWORD table, DWORD* id)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !id) {
        LogErrorCode(kPeekClosed);
        m_nError = 4;
        return false;
    }
    CAdoRecordset* recordset = OpenIdentifier(table, kPeekAlloc, kPeekFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kPeekFailed); });
    try {
        DWORD next;
        recordset->GetField(kNextIdColumn, &next);
        *id = next;
        return true;
    } catch (...) {
        ReportComError(kPeekFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Overwrites the counter of table through the opened row, outside any transaction.
bool CAdoDatabase::SetNextId(DWORD table, DWORD nextId)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection) {
        LogErrorCode(kSetNextClosed);
        m_nError = 4;
        return false;
    }
    CAdoRecordset* recordset = OpenIdentifier(table, kSetNextAlloc, kSetNextOpenFailed);
    if (!recordset) return false;
    ScopeExit discard([&] { Discard(recordset, kSetNextFailed); });
    try {
        recordset->SetField(kNextIdColumn, nextId);
        recordset->m_pRecordset->Update();
        return true;
    } catch (...) {
        ReportComError(kSetNextFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}

// Adds a counter row for table with an empty comment, through Execute.
bool CAdoDatabase::AddIdentifier(DWORD table, DWORD nextId)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection) {
        LogErrorCode(kAddIdClosed);
        m_nError = 4;
        return false;
    }
    try {
        static_cast<void>(Execute(kInsertIdentifier, {Number(table), Number(nextId), CDbVariant::Text(u"")}));
    } catch (...) {
        ReportComError(kAddIdFailed, CurrentError());
        m_nError = 2;
    }
    return true;
}

// Creates table name with the given column list and a counter row starting at firstId. If the name
// is already in m_TableNames, compared without case, it returns true and does nothing.
bool CAdoDatabase::CreateTable(const WCHAR* name, const WCHAR* columns, DWORD table, DWORD firstId)
{
    m_nError = 0;
    if (!m_bOpen || !m_pConnection || !name || !columns) {
        LogErrorCode(kCreateClosed);
        m_nError = 4;
        return false;
    }
    try {
        unsigned index;
        if (m_TableNames.FindNoCase(CxWString(name), &index)) return true;
        const CxWString statement = CxWString(u"CREATE TABLE ") + name + u" (" + columns + u")";
        // The counter row is inserted only after the table has been created.
        if (!Execute(statement)) return false;
        return Execute(kInsertIdentifier, {Number(table), Number(firstId), CDbVariant::Text(u"")});
    } catch (...) {
        ReportComError(kCreateFailed, CurrentError());
        m_nError = 2;
        return false;
    }
}
