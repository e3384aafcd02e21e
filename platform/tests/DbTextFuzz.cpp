// Fuzz target: the texts the database layer reads itself. The first byte
// picks the reader and how the rest becomes UTF-16 (a byte a character, or
// little-endian pairs): a connection text (ParseConnectionText), Find
// criteria (ParseFindCriteria, then Find on a few rows in memory), or a
// CREATE TABLE text (RewriteCreateTable for SQLite and PostgreSQL). Each
// gives a result or a CDbError, never a crash or a large allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CDbConnection.h"
#include "CDbError.h"
#include "CDbRecordset.h"

namespace {

std::u16string WideOf(const std::uint8_t* data, std::size_t size, bool pairs)
{
    std::u16string text;
    if (pairs) {
        for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }
    return text;
}

const std::vector<std::vector<CDbVariant>>& Rows()
{
    static const std::vector<std::vector<CDbVariant>> rows = {
        {CDbVariant::I4(1), CDbVariant::Text(u"Alpha"), CDbVariant::Date(45000.25), CDbVariant::R8(1.5)},
        {CDbVariant::I2(-2), CDbVariant::Text(u"O'Brien \u00e9"), CDbVariant::Null(), CDbVariant::Text(u"12")},
        {CDbVariant::UI1(200), CDbVariant(), CDbVariant::Date(-1.5), CDbVariant::Bool(true)},
        {CDbVariant::Null(), CDbVariant::Text(u"%_*?"), CDbVariant::Date(2958465.5), CDbVariant::R8(-1e300)},
    };
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    const bool pairs = (data[0] & 0x80) != 0;
    ++data;
    --size;
    try {
        if (mode == 0) {
            const std::string text(reinterpret_cast<const char*>(data), size);
            for (const DbAttribute& a : ParseConnectionText(text.c_str())) {
                if (a.name.empty() || a.value.find('}') != std::string::npos) __builtin_trap();
            }
        } else if (mode == 1) {
            // Two bytes of skip and direction, then the criteria.
            const long skip = size > 0 ? data[0] % 6 : 0;
            const long direction = size > 1 && (data[1] & 1) ? DB_SEARCH_BACKWARD : DB_SEARCH_FORWARD;
            const std::size_t head = size < 2 ? size : 2;
            const std::u16string criteria = WideOf(data + head, size - head, pairs);
            try {
                const DbFindCriteria parsed = ParseFindCriteria(criteria);
                for (const auto& row : Rows())
                    for (const CDbVariant& v : row) (void)DbFindMatches(v, parsed);
            } catch (const CDbError&) {
            }
            CDbRecordset rs;
            rs.OpenRows({u"id", u"name", u"when", u"score"}, Rows());
            if (skip % 2) rs.MoveLast();
            const bool found = rs.Find(criteria.c_str(), skip, direction);
            if (!found && !(direction == DB_SEARCH_FORWARD ? rs.IsEOF() : rs.IsBOF())) __builtin_trap();
            if (found && (rs.IsEOF() || rs.IsBOF())) __builtin_trap();
        } else {
            const std::u16string text = WideOf(data, size, pairs);
            for (DbEngine engine : {DbEngine::SQLite, DbEngine::PostgreSQL}) {
                try {
                    const std::u16string out = RewriteCreateTable(text, engine);
                    // The rewrite grows the text by the table's name per constraint at most.
                    if (out.size() > text.size() * (text.size() + 8) + 16) __builtin_trap();
                } catch (const CDbError&) {
                }
            }
        }
    } catch (const CDbError&) {
    }
    return 0;
}
