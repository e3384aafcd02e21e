/*
 * Maps a Win32 error code to its fixed English text from a table built at compile time, which
 * FormatSystemMessage searches in order. The table holds code and text pairs in ascending code
 * order, and the lookup stops early on that order, so a new entry must go in its sorted place. A
 * code that is not in the table gets an empty text, not an error.
 */
#include "SystemMessages.h"

namespace {

// One entry of the table: a code and its text, a string literal that lives for the whole program.
struct SystemMessage {
    DWORD code;
    const char* text;
};

// Sorted by code.
constexpr SystemMessage kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {25, "The drive cannot locate a specific area or track on the disk."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {53, "The network path was not found."},
    {65, "Network access is denied."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {82, "The directory or file cannot be created."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {132, "The file pointer cannot be set on the specified device or file."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {1392, "The file or directory is corrupted and unreadable."},
};

}  // namespace

CString FormatSystemMessage(DWORD code)
{
    // A linear scan of the sorted table: for code 7 it passes 6, meets 8 and stops with no match.
    for (const SystemMessage& m : kMessages) {
        // CR LF is added to each text here, not stored in the table.
        if (m.code == code) return CString(m.text) + "\r\n";
        // Past the code's sorted place, so no later entry can match.
        if (m.code > code) break;
    }
    return CString();
}
