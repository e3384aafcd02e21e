/*
 * Fills the error-diffusion tables. The clamp and the four error shares are constant arrays that
 * the FS_E macros expand at compile time, one entry for each index 0..1024. _errorLimit is filled
 * by Init during static initialisation, through _init.
 */
#include "FloydSteinberg.h"

namespace {

constexpr short Range(int i) { return static_cast<short>(i < 256 ? 0 : i > 511 ? 255 : i - 256); }
// The shares of the error e = i - 511, each truncated toward zero.
constexpr short Error1(int i) { return static_cast<short>((i - 511) * 7 / 16); }
constexpr short Error2(int i) { return static_cast<short>((i - 511) * 3 / 16); }
constexpr short Error3(int i) { return static_cast<short>((i - 511) * 5 / 16); }
// Example: e = 10 gives shares 4, 1 and 3 with remainder 2, and e = -10 gives -4, -1, -3 and -2,
// since the division truncates toward zero.
constexpr short Error4(int i) { return static_cast<short>((i - 511) - Error1(i) - Error2(i) - Error3(i)); }

}  // namespace

// Entries f(0) .. f(1024) of a table.
#define FS_E1(f, i) f(i),
#define FS_E4(f, i) FS_E1(f, i) FS_E1(f, i + 1) FS_E1(f, i + 2) FS_E1(f, i + 3)
#define FS_E16(f, i) FS_E4(f, i) FS_E4(f, i + 4) FS_E4(f, i + 8) FS_E4(f, i + 12)
#define FS_E64(f, i) FS_E16(f, i) FS_E16(f, i + 16) FS_E16(f, i + 32) FS_E16(f, i + 48)
#define FS_E256(f, i) FS_E64(f, i) FS_E64(f, i + 64) FS_E64(f, i + 128) FS_E64(f, i + 192)
#define FS_TABLE(f) {FS_E256(f, 0) FS_E256(f, 256) FS_E256(f, 512) FS_E256(f, 768) f(1024)}

const short FloydSteinberg::_rangeArray[1025] = FS_TABLE(Range);
const short FloydSteinberg::_error1[1025] = FS_TABLE(Error1);
const short FloydSteinberg::_error2[1025] = FS_TABLE(Error2);
const short FloydSteinberg::_error3[1025] = FS_TABLE(Error3);
const short FloydSteinberg::_error4[1025] = FS_TABLE(Error4);

#undef FS_TABLE
#undef FS_E256
#undef FS_E64
#undef FS_E16
#undef FS_E4
#undef FS_E1

int FloydSteinberg::_errorLimit[511];
bool FloydSteinberg::_init = FloydSteinberg::Init();

bool FloydSteinberg::Init()
{
    for (int a = 0; a <= 255; ++a) {
        // Errors up to 15 pass unchanged, 16..47 grow at half rate (47 becomes 31), and larger
        // ones give 32.
        const int limited = a <= 15 ? a : a <= 47 ? 16 + (a - 16) / 2 : 32;
        _errorLimit[255 + a] = limited;
        _errorLimit[255 - a] = -limited;
    }
    return true;
}
