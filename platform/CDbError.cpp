/*
 * Builds the what() text once, at construction: the result code as eight hex digits, then, when
 * there is a description, a space and the description.
 */
#include "CDbError.h"

#include <cstdio>

#include "CodePage.h"

CDbError::CDbError(HRESULT error, std::u16string source, std::u16string description, std::string sqlState)
    : m_error(error), m_source(std::move(source)), m_description(std::move(description)), m_sqlState(std::move(sqlState))
{
    char code[32];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(m_error));
    m_what = code;
    if (!m_description.empty()) {
        m_what += ' ';
        // The UTF-16 description is walked by code point, so a surrogate pair becomes one UTF-8
        // sequence.
        for (std::size_t i = 0; i < m_description.size();) AppendUtf8(m_what, NextCodePoint(m_description.data(), m_description.size(), i));
    }
}

const char* CDbError::what() const noexcept { return m_what.c_str(); }
