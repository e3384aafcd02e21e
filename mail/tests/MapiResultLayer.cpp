// A Simple MAPI layer for tests: MAPISendMail answers the number in
// VELMORA_TEST_MAPI_RESULT, as a mail program would (0 sent, 1 user abort,
// 3 log-on failure, ...).
#include <cstdint>
#include <cstdlib>

#include "SimpleMapi.h"

extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPISendMail(LHANDLE, std::uintptr_t, MapiMessage*, FLAGS,
                                                                           MAPI_ULONG)
{
    const char* result = std::getenv("VELMORA_TEST_MAPI_RESULT");
    return result ? static_cast<MAPI_ULONG>(std::atoi(result)) : MAPI_E_FAILURE;
}

extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPIReadMail(LHANDLE, std::uintptr_t, char*, FLAGS, MAPI_ULONG,
                                                                           MapiMessage**)
{
    return MAPI_E_NO_MESSAGES;
}

extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPIFindNext(LHANDLE, std::uintptr_t, char*, char*, FLAGS,
                                                                           MAPI_ULONG, char*)
{
    return MAPI_E_NO_MESSAGES;
}
