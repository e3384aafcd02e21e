/*
 * A recordset held wholly in memory. Open runs a query through the connection's DbSession and
 * keeps every row; OpenRows and OpenSchemaTables fill rows given directly, with no session. Moving
 * is an index over those rows. PutCollect and AddNew record a change to the current row only, and
 * Write sends it as an INSERT or UPDATE to the single table TableOf found in the query, finding
 * the row by its primary key or by all of its old values. A move, Find or Update writes a pending
 * change first, and Find tests "column op value" criteria against the rows in memory.
 */
#include "CDbRecordset.h"

#include <algorithm>

#include "CDbConnection.h"
#include "DbSession.h"

namespace {

const char16_t kSource[] = u"CDbRecordset";

// Failures raised here name this class as their source; only the read-only refusals carry the
// session's own source.
[[noreturn]] void Throw(HRESULT error, const char16_t* description) { throw CDbError(error, kSource, description); }

bool IsNameChar(char16_t c)
{
    // Any code unit at or above 0x80 counts as a name character, so non-ASCII letters can be part
    // of a word.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c >= 0x80;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The tokens of a query at the top level: words, quoted names and texts,
// single characters. Quotes that do not close end the list.
std::vector<std::u16string> TopLevelTokens(const std::u16string& s)
{
    std::vector<std::u16string> tokens;
    // Tokens inside parentheses are dropped, and so are the parentheses themselves: "SELECT
    // (SELECT x FROM a) FROM b" yields SELECT, FROM, b, so a subquery's FROM is never seen.
    int depth = 0;
    for (std::size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // No doubled-quote escape is recognised: 'it''s' gives the two tokens 'it' and 's'.
            const char16_t close = c == u'[' ? u']' : c;
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != close) ++j;
            // An unclosed quote ends tokenizing, and what came before it is returned.
            if (j >= s.size()) return tokens;
            if (depth == 0) tokens.push_back(s.substr(i, j + 1 - i));
            i = j + 1;
        } else if (IsNameChar(c)) {
            std::size_t j = i;
            while (j < s.size() && IsNameChar(s[j])) ++j;
            if (depth == 0) tokens.push_back(s.substr(i, j - i));
            i = j;
        } else {
            if (c == u'(') ++depth;
            else if (c == u')' && depth > 0) --depth;
            else if (depth == 0) tokens.push_back(std::u16string(1, c));
            ++i;
        }
    }
    return tokens;
}

// The one table a "SELECT ... FROM t [WHERE ...]" reads, as written; empty
// for any other query.
std::u16string TableOf(const std::u16string& statement)
{
    const std::vector<std::u16string> tokens = TopLevelTokens(statement);
    // Only a query whose first top-level word is SELECT can name a table to write.
    if (tokens.empty() || !DbSameName(tokens[0], u"SELECT")) return {};
    // The loop stops one short of the end so that tokens[i + 1] exists; a FROM that is the last
    // token gives no table.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (!DbSameName(tokens[i], u"FROM")) continue;
        const std::u16string& table = tokens[i + 1];
        // A single-quoted text or a punctuation token after FROM means there is no table.
        if (!IsNameChar(table[0]) && table[0] != u'"' && table[0] != u'`' && table[0] != u'[') return {};
        // The name is kept only when nothing follows it or the next token starts a clause. A
        // comma, JOIN or alias gives empty, so "SELECT * FROM a x" cannot be written. The name is
        // returned quoted as written, and Write pastes it unchanged.
        if (i + 2 == tokens.size()) return table;
        const std::u16string& next = tokens[i + 2];
        for (const char16_t* word : {u";", u"WHERE", u"ORDER", u"GROUP", u"HAVING", u"LIMIT"})
            if (DbSameName(next, word)) return table;
        return {};
    }
    return {};
}

std::u16string Quoted(const std::u16string& name)
{
    // Doubles each embedded double quote, so a column named a"b becomes "a""b" in the generated
    // SQL.
    std::u16string out = u"\"";
    for (char16_t c : name) {
        if (c == u'"') out += u'"';
        out += c;
    }
    return out + u"\"";
}

char16_t Fold(char16_t c)
{
    // Lowercases ASCII letters and the Latin-1 capitals 0xC0 to 0xDE except 0xD7 by adding 32, so
    // 'A' (0x41) becomes 'a' (0x61). Every other code unit compares as it is.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    return c;
}

int CompareFolded(const std::u16string& a, const std::u16string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" < "abc", while "ABC"
    // equals "abc".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// '*' or '%' for any run, '?' or '_' for one character, ignoring case.
bool LikeMatch(const std::u16string& text, const std::u16string& pattern)
{
    // Greedy matching with backtracking: star remembers the last run wildcard in the pattern, and
    // mark the text position it was last tried from.
    std::size_t t = 0, p = 0, star = std::u16string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == u'_' || Fold(pattern[p]) == Fold(text[t]))) {
            ++p;
            ++t;
        } else if (star != std::u16string::npos) {
            // On a mismatch, the last run wildcard swallows one more character. For the text
            // "abcd" and the pattern "a*d", '*' takes nothing, then "b", then "bc", after which
            // 'd' matches.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) ++p;
    return p == pattern.size();
}

bool IsNumberType(WORD type)
{
    return type == DBVT_I2 || type == DBVT_I4 || type == DBVT_R8 || type == DBVT_UI1 || type == DBVT_BOOL;
}

bool Holds(int order, DbFindOp op)
{
    // Turns a three-way order (-1, 0, 1) into the truth of the operator. Like always gives false
    // here, because LIKE is matched separately.
    switch (op) {
    case DbFindOp::Equal: return order == 0;
    case DbFindOp::NotEqual: return order != 0;
    case DbFindOp::Less: return order < 0;
    case DbFindOp::Greater: return order > 0;
    case DbFindOp::LessEqual: return order <= 0;
    case DbFindOp::GreaterEqual: return order >= 0;
    default: return false;
    }
}

}  // namespace

// Reads "column op value". The column is bare or in [], "" or ``. The operator is <=, >=, <>, <,
// >, = or LIKE. The value is a quoted text, a #date#, NULL or a number. "[Last Name] LIKE 'Sm*'"
// gives the column Last Name, Like and the text Sm*.
DbFindCriteria ParseFindCriteria(const std::u16string& s)
{
    DbFindCriteria criteria;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && IsBlank(s[i])) ++i;
    };
    skip();
    if (i < s.size() && (s[i] == u'[' || s[i] == u'"' || s[i] == u'`')) {
        const char16_t close = s[i] == u'[' ? u']' : s[i];
        // A quoted column ends at the first closing character, with no escape, so a name cannot
        // hold its own closing character.
        const std::size_t end = s.find(close, i + 1);
        if (end == std::u16string::npos) Throw(DB_E_SYNTAX, u"An unclosed column name in the criteria");
        criteria.column = s.substr(i + 1, end - i - 1);
        i = end + 1;
    } else {
        const std::size_t begin = i;
        while (i < s.size() && IsNameChar(s[i])) ++i;
        criteria.column = s.substr(begin, i - begin);
    }
    // Input such as "=5" leaves the bare name empty and is refused here.
    if (criteria.column.empty()) Throw(DB_E_SYNTAX, u"The criteria name no column");
    skip();
    auto at = [&](const char16_t* op) { return s.compare(i, std::char_traits<char16_t>::length(op), op) == 0; };
    // Two-character operators are tried before their one-character prefixes, so "<=" is not read
    // as "<" followed by "=".
    if (at(u"<=")) criteria.op = DbFindOp::LessEqual, i += 2;
    else if (at(u">=")) criteria.op = DbFindOp::GreaterEqual, i += 2;
    else if (at(u"<>")) criteria.op = DbFindOp::NotEqual, i += 2;
    else if (at(u"<")) criteria.op = DbFindOp::Less, i += 1;
    else if (at(u">")) criteria.op = DbFindOp::Greater, i += 1;
    else if (at(u"=")) criteria.op = DbFindOp::Equal, i += 1;
    else if (i + 4 <= s.size() && DbSameName(s.substr(i, 4), u"LIKE") && (i + 4 == s.size() || !IsNameChar(s[i + 4])))
        criteria.op = DbFindOp::Like, i += 4;
    else Throw(DB_E_SYNTAX, u"The criteria have no comparison");
    skip();
    if (i >= s.size()) Throw(DB_E_SYNTAX, u"The criteria have no value");
    if (s[i] == u'\'') {
        std::u16string text;
        for (++i;; ++i) {
            if (i >= s.size()) Throw(DB_E_SYNTAX, u"An unclosed text in the criteria");
            if (s[i] == u'\'') {
                // A doubled quote inside a text stands for one: 'O''Brien' gives O'Brien.
                if (i + 1 < s.size() && s[i + 1] == u'\'') {
                    text += u'\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            text += s[i];
        }
        criteria.value = CDbVariant::Text(std::move(text));
    } else if (s[i] == u'#') {
        const std::size_t end = s.find(u'#', i + 1);
        if (end == std::u16string::npos) Throw(DB_E_SYNTAX, u"An unclosed date in the criteria");
        // The text between the # signs must convert to a date through CDbVariant, or the criteria
        // are refused.
        if (CDbVariant::Text(s.substr(i + 1, end - i - 1)).ChangeType(DBVT_DATE, &criteria.value) != S_OK)
            Throw(DB_E_SYNTAX, u"A date the criteria cannot read");
        i = end + 1;
    } else {
        // An unquoted value runs to the next blank. NULL in any case is the null value; anything
        // else must convert to a double, so "5" becomes 5.0 and "abc" throws.
        std::size_t end = i;
        while (end < s.size() && !IsBlank(s[end])) ++end;
        const std::u16string word = s.substr(i, end - i);
        if (DbSameName(word, u"NULL")) {
            criteria.value = CDbVariant::Null();
        } else if (CDbVariant::Text(word).ChangeType(DBVT_R8, &criteria.value) != S_OK) {
            Throw(DB_E_SYNTAX, u"A value the criteria cannot read");
        }
        i = end;
    }
    skip();
    // Only one comparison is taken: "a = 1 AND b = 2" is refused here.
    if (i != s.size()) Throw(DB_E_SYNTAX, u"Text after the criteria's value");
    // LIKE with NULL, a date or a number is refused, because LikeMatch needs a pattern text.
    if (criteria.op == DbFindOp::Like && criteria.value.Type() != DBVT_BSTR) Throw(DB_E_SYNTAX, u"LIKE takes a text");
    return criteria;
}

bool DbFindMatches(const CDbVariant& value, const DbFindCriteria& criteria)
{
    const CDbVariant& wanted = criteria.value;
    const bool empty = value.Type() == DBVT_NULL || value.Type() == DBVT_EMPTY;
    // Against NULL only = and <> mean anything. "= NULL" finds empty or null cells and "<> NULL"
    // finds the rest; every other operator never matches.
    if (wanted.Type() == DBVT_NULL) {
        if (criteria.op == DbFindOp::Equal) return empty;
        if (criteria.op == DbFindOp::NotEqual) return !empty;
        return false;
    }
    // An empty or null cell fails every comparison with a value, even <>.
    if (empty) return false;
    if (criteria.op == DbFindOp::Like) {
        CDbVariant text;
        // For LIKE the cell is converted to text; a cell that cannot be converted does not match.
        if (value.ChangeType(DBVT_BSTR, &text) != S_OK) return false;
        return LikeMatch(text.GetText(), wanted.GetText());
    }
    // Compared as the column's kind: a number, a date, or a text.
    if (value.Type() == DBVT_BSTR && wanted.Type() == DBVT_BSTR)
        return Holds(CompareFolded(value.GetText(), wanted.GetText()), criteria.op);
    CDbVariant a, b;
    // Both sides are compared as dates when either one is a date, otherwise as doubles. A text
    // cell "10" against the number 9 therefore compares 10 > 9 numerically.
    const WORD as = value.Type() == DBVT_DATE || wanted.Type() == DBVT_DATE ? DBVT_DATE : DBVT_R8;
    if (value.ChangeType(as, &a) != S_OK || wanted.ChangeType(as, &b) != S_OK) {
        // When conversion fails and the cell is neither a number nor a date, the wanted value is
        // turned into text and both are compared folded. Otherwise there is no match.
        if (!IsNumberType(value.Type()) && value.Type() != DBVT_DATE) {
            // A text column against a number: compared as texts.
            CDbVariant text;
            if (wanted.ChangeType(DBVT_BSTR, &text) != S_OK) return false;
            return Holds(CompareFolded(value.GetText(), text.GetText()), criteria.op);
        }
        return false;
    }
    // Both converted values are read with GetR8 and compared numerically.
    const double x = a.GetR8(), y = b.GetR8();
    return Holds(x < y ? -1 : x > y ? 1 : 0, criteria.op);
}

struct CDbRecordset::Impl {
    bool open = false;
    std::shared_ptr<DbSession> session;  // null for rows given in memory
    std::vector<DbColumn> columns;
    DbRows rows;       // as wide as columns
    long current = 0;  // -1 before the first row, Count() after the last
    // The position before AddNew, restored when a new row is cancelled.
    long beforeAdd = 0;
    // Set by TableOf. It is empty when the query is not a one-table SELECT or the rows came from
    // memory; Write then refuses to send anything to the database.
    std::u16string table;
    // key holds the ordinals of the table's primary key columns in this result. It is worked out
    // at the first UPDATE and kept until Fill or Close; empty means the row is found by all its
    // columns.
    bool keyKnown = false;
    std::vector<std::size_t> key;
    // The change of the current row, the only one that can have one (a move
    // writes it first): added by AddNew, or columns put; the values it had
    // and the columns put, made by its first change.
    bool isNew = false;
    // Set by PutCollect. EndChange clears it, but not isNew, so each caller resets isNew itself.
    bool dirty = false;
    // The row as it was before its first change. It supplies the UPDATE's WHERE values and is
    // restored by CancelUpdate.
    DbRow original;
    // One flag per column. Empty means no change has begun.
    std::vector<bool> changed;

    void CheckOpen() const
    {
        if (!open) Throw(DB_E_CLOSED, u"The recordset is closed");
    }
    long Count() const { return static_cast<long>(rows.Count()); }
    // With no rows, both Bof and Eof hold whatever current is. With 3 rows, -1 is Bof, 3 is Eof
    // and 0..2 are rows.
    bool Bof() const { return Count() == 0 || current < 0; }
    bool Eof() const { return Count() == 0 || current >= Count(); }
    CDbVariant* Row(long row) { return rows.Row(static_cast<std::size_t>(row)); }
    const CDbVariant* Row(long row) const { return rows.Row(static_cast<std::size_t>(row)); }
    CDbVariant* CurrentRow()
    {
        CheckOpen();
        // Reading or putting a column therefore needs a position from 0 to Count()-1.
        if (Bof() || Eof()) Throw(DB_E_NOCURRENTRECORD, u"No current row");
        return Row(current);
    }
    const CDbVariant* CurrentRow() const { return const_cast<Impl*>(this)->CurrentRow(); }
    std::size_t Column(long ordinal) const
    {
        CheckOpen();
        if (ordinal < 0 || ordinal >= static_cast<long>(columns.size())) Throw(DB_E_ITEMNOTFOUND, u"No such column");
        return static_cast<std::size_t>(ordinal);
    }
    std::size_t Column(std::u16string_view name) const
    {
        CheckOpen();
        // With duplicate names, the first match wins.
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (DbSameName(columns[i].name, name)) return i;
        Throw(DB_E_ITEMNOTFOUND, u"No such column");
    }
    // A closed recordset, or a position off the rows, never has a pending change.
    bool Pending() const { return open && !Bof() && !Eof() && (isNew || dirty); }
    // Goes to the first row (at once Eof when there are no rows), forgets the key and drops any
    // change.
    void Fill(std::vector<DbColumn> cols, DbRows values)
    {
        columns = std::move(cols);
        rows = std::move(values);
        current = 0;
        keyKnown = false;
        key.clear();
        EndChange();
        isNew = false;
        open = true;
    }
    // Writes the current row's change.
    void Write();
    // Before a column of the current row changes: its values as they were.
    void BeginChange()
    {
        // Only the first change of a row copies it, so original keeps the values from before the
        // first PutCollect.
        if (!changed.empty()) return;
        if (columns.empty()) return;
        const CDbVariant* row = Row(current);
        original.assign(row, row + columns.size());
        changed.assign(columns.size(), false);
    }
    void EndChange()
    {
        original.clear();
        changed.clear();
        dirty = false;
    }
};

CDbRecordset::CDbRecordset() : m_impl(std::make_unique<Impl>()) {}

CDbRecordset::~CDbRecordset() = default;

void CDbRecordset::Open(const WCHAR* statement, CDbConnection& connection, const std::vector<CDbVariant>& values)
{
    // Closing first means a failed open leaves the recordset closed, with no old rows.
    Close();
    if (!statement) Throw(DB_E_POINTER, u"No statement");
    if (connection.State() != DB_STATE_OPEN) Throw(DB_E_CLOSED, u"The connection is closed");
    std::shared_ptr<DbSession> session = connection.Session();
    const std::u16string text(statement);
    // On a read-only database, a statement that DbReadsOnly rejects is refused before it runs.
    if (session->Traits().readOnly && !DbReadsOnly(text))
        throw CDbError(DB_E_READONLY, session->Source(), u"The database is open read only");
    // The last argument is true where rows are read, and false for Write's INSERT and UPDATE.
    DbSession::Result result = session->Run(text, values, true);
    Impl& d = *m_impl;
    // The session and table are stored only after Run succeeds. Holding the shared session keeps
    // it alive for later writes.
    d.session = std::move(session);
    d.table = TableOf(text);
    d.Fill(std::move(result.columns), std::move(result.rows));
}

void CDbRecordset::OpenRows(std::vector<std::u16string> names, std::vector<std::vector<CDbVariant>> rows)
{
    Close();
    std::vector<DbColumn> columns;
    // Column types are unknown for rows given in memory. With no session or table, changes stay in
    // memory only.
    for (auto& name : names) columns.push_back({std::move(name), SQL_UNKNOWN_TYPE});
    Impl& d = *m_impl;
    d.session.reset();
    d.table.clear();
    DbRows values(columns.size());
    for (auto& row : rows) {
        CDbVariant* to = values.Append();
        // Values beyond the names are dropped; a short row leaves its remaining cells as Append
        // made them.
        for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c) to[c] = std::move(row[c]);
    }
    d.Fill(std::move(columns), std::move(values));
}

std::unique_ptr<CDbRecordset> CDbConnection::OpenSchemaTables()
{
    if (State() != DB_STATE_OPEN) Throw(DB_E_CLOSED, u"The connection is closed");
    std::shared_ptr<DbSession> session = Session();
    DbSession::Result result = session->Tables();
    std::vector<std::u16string> names;
    for (DbColumn& column : result.columns) names.push_back(std::move(column.name));
    // A list, not a table: it is never written.
    auto recordset = std::make_unique<CDbRecordset>();
    std::vector<std::vector<CDbVariant>> rows(result.rows.Count());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CDbVariant* row = result.rows.Row(r);
        // Each result row is moved out, as wide as the result's columns.
        rows[r].assign(std::make_move_iterator(row), std::make_move_iterator(row + result.columns.size()));
    }
    recordset->OpenRows(std::move(names), std::move(rows));
    return recordset;
}

void CDbRecordset::Close()
{
    Impl& d = *m_impl;
    // A pending change is dropped here, not written.
    d.open = false;
    d.session.reset();
    d.columns.clear();
    d.rows = DbRows();
    d.isNew = false;
    d.EndChange();
    d.table.clear();
    d.current = 0;
    d.keyKnown = false;
    d.key.clear();
}

bool CDbRecordset::IsOpen() const { return m_impl->open; }

bool CDbRecordset::IsBOF() const
{
    m_impl->CheckOpen();
    return m_impl->Bof();
}

bool CDbRecordset::IsEOF() const
{
    m_impl->CheckOpen();
    return m_impl->Eof();
}

void CDbRecordset::MoveFirst()
{
    m_impl->CheckOpen();
    // The pending change is written first; if Update throws, the position stays where it was.
    if (m_impl->Pending()) Update();
    m_impl->current = 0;
}

void CDbRecordset::MoveLast()
{
    m_impl->CheckOpen();
    if (m_impl->Pending()) Update();
    m_impl->current = m_impl->Count() - 1;
    // With no rows, the position stays 0 instead of -1, which is still both Bof and Eof.
    if (m_impl->current < 0) m_impl->current = 0;
}

void CDbRecordset::MoveNext()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    // From before the first row, MoveNext goes to row 0; from after the last row, it throws.
    if (d.Eof()) Throw(DB_E_NOCURRENTRECORD, u"Already after the last row");
    if (d.Pending()) Update();
    ++d.current;
}

void CDbRecordset::MovePrevious()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (d.Bof()) Throw(DB_E_NOCURRENTRECORD, u"Already before the first row");
    if (d.Pending()) Update();
    --d.current;
}

// -1 marks a closed recordset; 0 means an open one with no rows.
long CDbRecordset::RecordCount() const { return m_impl->open ? m_impl->Count() : -1; }

long CDbRecordset::FieldCount() const { return m_impl->open ? static_cast<long>(m_impl->columns.size()) : 0; }

std::u16string CDbRecordset::FieldName(long ordinal) const { return m_impl->columns[m_impl->Column(ordinal)].name; }

CDbVariant CDbRecordset::GetCollect(long ordinal) const
{
    const std::size_t column = m_impl->Column(ordinal);
    return m_impl->CurrentRow()[column];
}

CDbVariant CDbRecordset::GetCollect(const std::u16string& name) const
{
    const std::size_t column = m_impl->Column(name);
    return m_impl->CurrentRow()[column];
}

long CDbRecordset::ColumnOrdinal(std::u16string_view name) const { return static_cast<long>(m_impl->Column(name)); }

const CDbVariant& CDbRecordset::Value(long ordinal) const
{
    const std::size_t column = m_impl->Column(ordinal);
    return m_impl->CurrentRow()[column];
}

void CDbRecordset::PutCollect(long ordinal, const CDbVariant& value)
{
    Impl& d = *m_impl;
    // The column is checked before the row, so a bad ordinal is reported even where there is no
    // current row.
    const std::size_t column = d.Column(ordinal);
    CDbVariant* row = d.CurrentRow();
    // BeginChange must come before the assignment, or original would save the new value instead of
    // the old.
    d.BeginChange();
    row[column] = value;
    d.changed[column] = true;
    d.dirty = true;
}

void CDbRecordset::PutCollect(const std::u16string& name, const CDbVariant& value)
{
    PutCollect(static_cast<long>(m_impl->Column(name)), value);
}

void CDbRecordset::AddNew()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (d.Pending()) Update();
    // The empty row is appended, and beforeAdd keeps the old position so that CancelUpdate can
    // return to it.
    d.rows.Append();
    d.beforeAdd = d.current;
    d.current = d.Count() - 1;
    // Restarting the change makes original the blank row with no column marked, so only the
    // columns put later are inserted.
    d.EndChange();
    d.BeginChange();
    d.isNew = true;
}

void CDbRecordset::CancelUpdate()
{
    Impl& d = *m_impl;
    if (!d.Pending()) return;
    if (d.isNew) {
        // The added row is removed, and the position goes back to beforeAdd, clamped to
        // -1..Count(). From Eof with 3 rows, Count() goes to 4 and back to 3, and the position
        // returns to 3, Eof again.
        d.rows.RemoveLast();
        d.isNew = false;
        d.EndChange();
        d.current = std::clamp<long>(d.beforeAdd, -1, d.Count());
        return;
    }
    // An existing row gets its old values back, column by column.
    if (!d.changed.empty()) std::move(d.original.begin(), d.original.end(), d.Row(d.current));
    d.EndChange();
}

void CDbRecordset::Update()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (!d.Pending()) return;
    d.Write();
}

void CDbRecordset::Impl::Write()
{
    CDbVariant* row = Row(current);
    // Without a session, the change is simply accepted in memory.
    if (session) {
        if (!session->Connected()) Throw(DB_E_CLOSED, u"The connection is closed");
        if (session->Traits().readOnly) throw CDbError(DB_E_READONLY, session->Source(), u"The database is open read only");
        if (table.empty()) Throw(DB_E_FAIL, u"The recordset does not read one table and cannot be written");
        std::vector<CDbVariant> values;
        std::u16string statement;
        // Only the columns put are named: putting Name and Age gives INSERT INTO t ("Name", "Age")
        // VALUES (?, ?). With none put, DEFAULT VALUES is used. Values filled in by the database
        // are not read back into the row.
        if (isNew) {
            std::u16string names, markers;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (!changed[i]) continue;
                if (!values.empty()) names += u", ", markers += u", ";
                names += Quoted(columns[i].name);
                markers += u"?";
                values.push_back(row[i]);
            }
            statement = values.empty() ? u"INSERT INTO " + table + u" DEFAULT VALUES"
                                       : u"INSERT INTO " + table + u" (" + names + u") VALUES (" + markers + u")";
            session->Run(statement, values, false);
        } else {
            if (!keyKnown) {
                // The primary key's columns when the query has them all, else every column.
                key.clear();
                // If any primary key column is missing from the result's columns, the key is
                // cleared and every column is used.
                for (const std::u16string& name : session->PrimaryKey(table)) {
                    auto it = std::find_if(columns.begin(), columns.end(),
                                           [&](const DbColumn& c) { return DbSameName(c.name, name); });
                    if (it == columns.end()) {
                        key.clear();
                        break;
                    }
                    key.push_back(static_cast<std::size_t>(it - columns.begin()));
                }
                keyKnown = true;
            }
            std::vector<std::size_t> where = key;
            if (where.empty())
                for (std::size_t i = 0; i < columns.size(); ++i) where.push_back(i);
            std::u16string condition;
            std::vector<CDbVariant> whereValues;
            for (std::size_t i : where) {
                if (!condition.empty()) condition += u" AND ";
                const CDbVariant& old = original[i];
                // An old null value becomes IS NULL, since "= ?" with a null never matches in SQL.
                if (old.Type() == DBVT_NULL || old.Type() == DBVT_EMPTY) {
                    condition += Quoted(columns[i].name) + u" IS NULL";
                } else {
                    condition += Quoted(columns[i].name) + u" = ?";
                    whereValues.push_back(old);
                }
            }
            // The count is checked before updating: anything but exactly one row throws, so
            // duplicate rows are never changed together.
            if (key.empty()) {
                // Without a key the old values must name one row.
                DbSession::Result found =
                    session->Run(u"SELECT COUNT(*) FROM " + table + u" WHERE " + condition, whereValues, true);
                CDbVariant n;
                if (found.rows.Count() != 1 || found.columns.empty() || found.rows.Row(0)[0].ChangeType(DBVT_I4, &n) != S_OK ||
                    n.GetI4() != 1)
                    Throw(DB_E_FAIL, u"The row cannot be told from the others: the table has no primary key");
            }
            std::u16string set;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (!changed[i]) continue;
                if (!values.empty()) set += u", ";
                set += Quoted(columns[i].name) + u" = ?";
                values.push_back(row[i]);
            }
            // SET values come before WHERE values, matching the order of the ? markers. A changed
            // Name with the key Id=7 sends [new Name, 7].
            values.insert(values.end(), whereValues.begin(), whereValues.end());
            statement = u"UPDATE " + table + u" SET " + set + u" WHERE " + condition;
            const DbSession::Result result = session->Run(statement, values, false);
            // When nothing changed, the throw comes before EndChange, so the change stays pending
            // with its new values.
            if (result.changed == 0) Throw(DB_E_FAIL, u"The row to write was changed or removed meanwhile");
        }
    }
    EndChange();
    isNew = false;
}

bool CDbRecordset::Find(const WCHAR* criteria, long skip, long direction)
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (!criteria) Throw(DB_E_POINTER, u"No criteria");
    // skip must be 0 or more, and direction DB_SEARCH_FORWARD or DB_SEARCH_BACKWARD.
    if (skip < 0 || (direction != DB_SEARCH_FORWARD && direction != DB_SEARCH_BACKWARD))
        Throw(DB_E_FAIL, u"Find takes a skip of 0 or more and a direction of 1 or -1");
    // The criteria and the column are checked before the pending change is written, so bad
    // criteria leave the change pending.
    const DbFindCriteria parsed = ParseFindCriteria(criteria);
    const std::size_t column = d.Column(parsed.column);
    if (d.Pending()) Update();
    const long n = d.Count();
    long i;
    if (direction == DB_SEARCH_FORWARD) {
        if (d.current >= n) return false;
        // The current row itself is tested when skip is 0. From row 2 with a skip of 1, the search
        // starts at row 3; from Bof, it starts at row 0 plus skip.
        i = (d.current < 0 ? 0 : d.current) + skip;
        for (; i < n; ++i) {
            if (DbFindMatches(d.Row(i)[column], parsed)) {
                d.current = i;
                return true;
            }
        }
        // A forward search with no match leaves the position after the last row (Eof); a backward
        // one, before the first (Bof).
        d.current = n;
    } else {
        if (d.current < 0) return false;
        // A backward search from Eof starts at the last row.
        i = (d.current >= n ? n - 1 : d.current) - skip;
        for (; i >= 0; --i) {
            if (DbFindMatches(d.Row(i)[column], parsed)) {
                d.current = i;
                return true;
            }
        }
        d.current = -1;
    }
    return false;
}
