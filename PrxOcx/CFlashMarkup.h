// The markup builder of the page: a plain text and the positions of its
// links become the HTML subset that the movie's text fields show, each link
// calling a movie function through "asfunction:". The page keeps one builder;
// its fields keep their values from one computation to the next.
#pragma once

#include "CString.h"

class CFlashMarkup {
public:
    CFlashMarkup() = default;
    virtual ~CFlashMarkup() = default;

    // The "markup." setters: each field takes the argument as it stands.
    void SetText(const CString& text) { m_strText = text; }
    void SetPositions(const CString& positions) { m_strPositions = positions; }
    void SetColor(const CString& color) { m_strColor = color; }
    void SetVariableText(const CString& name) { m_strVariableText = name; }
    void SetVariableId(const CString& name) { m_strVariableId = name; }
    void SetFunction(const CString& function) { m_strFunction = function; }
    void SetSelected(const CString& selection) { m_strSelected = selection; }
    void SetSelectedColor(const CString& color) { m_strSelectedColor = color; }
    void SetAlignment(const CString& alignment) { m_strAlignment = alignment; }
    // Set when the argument is exactly "1", cleared otherwise.
    void SetUnderlineLinks(const CString& flag) { m_nUnderline = flag == "1" ? 1 : 0; }

    // Builds the result and the result identifier.
    void Compute();

    const CString& GetResult() const { return m_strResult; }
    const CString& GetResultId() const { return m_strResultId; }
    const CString& GetVariableText() const { return m_strVariableText; }
    const CString& GetVariableId() const { return m_strVariableId; }
    int GetUnderline() const { return m_nUnderline; }

private:
    CString m_strText;
    CString m_strPositions;
    CString m_strColor;
    CString m_strVariableText;
    CString m_strVariableId;
    CString m_strFunction;
    CString m_strSelected;
    CString m_strSelectedColor;
    CString m_strAlignment;
    CString m_strResult;
    CString m_strResultId;
    int m_nUnderline = 1;
};
