// The failure the database layer throws: a result code with the source and
// description of the driver's diagnostic.
#pragma once

#include "Export.h"

#include <exception>
#include <string>

#include "Types.h"

class VELMORA_EXPORT CDbError : public std::exception {
public:
    explicit CDbError(HRESULT error, std::u16string source = {}, std::u16string description = {},
                      std::string sqlState = {});
    HRESULT Error() const { return m_error; }
    // Empty when the failure carries no diagnostic.
    const std::u16string& Source() const { return m_source; }
    const std::u16string& Description() const { return m_description; }
    bool HasErrorInfo() const { return !m_source.empty() || !m_description.empty(); }
    const std::string& SqlState() const { return m_sqlState; }
    const char* what() const noexcept override;

private:
    HRESULT m_error;
    std::u16string m_source;
    std::u16string m_description;
    std::string m_sqlState;
    std::string m_what;
};
