// The exception a corrector's analysis stops on. No signal is turned into one
// on Linux; the adapters still end an analysis cleanly when one is thrown.
#pragma once

#include "CString.h"
#include "Types.h"

struct EXCEPTION_POINTERS;

class CxCriticalException {
public:
    explicit CxCriticalException(unsigned code) : m_nCode(code) {}
    unsigned GetCode() const { return m_nCode; }
    // The platform's sentence for the code, or "Unknown Exception code %ld.".
    CString GetDescription() const;

private:
    unsigned m_nCode;
};

// The translator of structured exceptions and its installation: there are
// none on Linux, so both do nothing.
void SeTranslator(unsigned code, EXCEPTION_POINTERS* info);
void InstallSeTranslator();
