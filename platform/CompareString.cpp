/*
 * Compares two UTF-16 texts by locale through ICU collators, keeping one collator per pair of
 * locale and flags. CompareStringW checks its arguments, gets a collator from CollatorFor under a
 * global lock, and maps ICU's order onto the CSTR values. The cache lasts for the whole run, so a
 * returned pointer stays usable after the lock is released.
 */
#include "CompareString.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Collators made so far, by locale and flags; made once, never freed before
// exit, so a pointer taken under the lock stays valid (ucol_strcoll reads a
// collator without changing it).
std::mutex g_lock;
std::map<std::pair<LCID, DWORD>, Collator>& Collators()
{
    // Allocated and never deleted, so the map outlives static destruction and still works for a
    // call made during exit.
    static auto* collators = new std::map<std::pair<LCID, DWORD>, Collator>;
    return *collators;
}

const UCollator* CollatorFor(LCID locale, DWORD flags)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto& collators = Collators();
    const auto key = std::make_pair(locale, flags);
    const auto found = collators.find(key);
    if (found != collators.end()) return found->second.get();
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // Only the low 16 bits, the language id, choose the ICU locale; passing one byte less than the
    // zeroed buffer keeps a terminator.
    const int32_t length = uloc_getLocaleForLCID(locale & 0xFFFF, name, sizeof name - 1, &status);
    Collator collator;
    if (U_SUCCESS(status) && length > 0) {
        status = U_ZERO_ERROR;
        collator.reset(ucol_open(name, &status));
        if (U_FAILURE(status)) collator.reset();
    }
    if (collator) {
        status = U_ZERO_ERROR;
        // Secondary strength drops case differences but keeps accents; tertiary also counts case.
        ucol_setStrength(collator.get(), (flags & NORM_IGNORECASE) ? UCOL_SECONDARY : UCOL_TERTIARY);
    }
    // A locale without a collator is remembered as such.
    return collators.emplace(key, std::move(collator)).first->second.get();
}

}  // namespace

int CompareStringW(LCID locale, DWORD flags, const WCHAR* text1, int length1, const WCHAR* text2, int length2)
{
    if (!text1 || !text2 || (flags & ~NORM_IGNORECASE) != 0 || length1 < -1 || length2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UCollator* collator = CollatorFor(locale, flags);
    if (!collator) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // ICU reads the WCHAR buffers directly as UChar, which needs both to be 16-bit.
    static_assert(sizeof(UChar) == sizeof(WCHAR));
    const UCollationResult result = ucol_strcoll(collator, reinterpret_cast<const UChar*>(text1), length1,
                                                 reinterpret_cast<const UChar*>(text2), length2);
    return result == UCOL_LESS ? CSTR_LESS_THAN : result == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
}
