// Injected write failures for tests: after a set number of further bytes,
// every write of the file layer fails as on a full disk.
#pragma once

#include "Types.h"

class FileFaults {
public:
    // Writes fail with diskFull once bytes more bytes have been written.
    static void FailWritesAfter(ULONGLONG bytes);
    // Writes succeed again.
    static void Off();
    static bool IsOn();

    // For the file layer: how many of count bytes may still be written
    // (count when no failure is armed).
    static ULONGLONG Allow(ULONGLONG count);
};
