/*
 * Maps a structured exception code to a fixed English sentence by a linear search of a static
 * table. Any code not in the table gets a formatted "Unknown Exception code" text. The translator
 * hook and its installer have empty bodies. The plug-in's load calls InstallSeTranslator, which
 * returns at once.
 */
#include "CxCriticalException.h"

namespace {

struct SDescription {
    unsigned code;
    const char* text;
};

const SDescription kDescriptions[] = {
    {0x80000002u, "The thread tried to read or write data that is misaligned on hardware that does not provide alignment."},
    {0x80000003u, "A breakpoint was encountered."},
    {0x80000004u, "A trace trap or other single-instruction mechanism signaled that one instruction has been executed."},
    {0xC0000005u, "The thread tried to read from or write to a virtual address for which it does not have the appropriate access."},
    {0xC0000006u, "The thread tried to access a page that was not present, and the system was unable to load the page."},
    {0xC000001Du, "The thread tried to execute an invalid instruction."},
    {0xC0000025u, "The thread tried to continue execution after a noncontinuable exception occurred."},
    {0xC0000026u, "An exception handler returned an invalid disposition to the exception dispatcher."},
    {0xC000008Cu, "The thread tried to access an array element that is out of bounds and the underlying hardware supports bounds checking."},
    {0xC000008Du, "One of the operands in a floating-point operation is denormal."},
    {0xC000008Eu, "The thread tried to divide a floating-point value by a floating-point divisor of zero."},
    {0xC000008Fu, "The result of a floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090u, "This exception represents any floating-point exception not included in this list."},
    {0xC0000091u, "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type."},
    {0xC0000092u, "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093u, "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type."},
    {0xC0000094u, "The thread tried to divide an integer value by an integer divisor of zero."},
    {0xC0000095u, "The result of an integer operation caused a carry out of the most significant bit of the result."},
    {0xC0000096u, "The thread tried to execute an instruction whose operation is not allowed in the current machine mode."},
    {0xC00000FDu, "The thread used up its stack."},
};

}  // namespace

CString CxCriticalException::GetDescription() const
{
    // Each code appears once in the table, so the first match is the only one.
    for (const SDescription& d : kDescriptions)
        if (d.code == m_nCode) return CString(d.text);
    CString text;
    // The code is printed in decimal through a cast to LONG; for example, 0x100 prints as "Unknown
    // Exception code 256."
    text.Format("Unknown Exception code %ld.", static_cast<LONG>(m_nCode));
    return text;
}

// Takes the code and the exception record and uses neither.
void SeTranslator(unsigned, EXCEPTION_POINTERS*)
{
}

void InstallSeTranslator()
{
}
