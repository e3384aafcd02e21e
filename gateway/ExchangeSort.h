// The exchange sort of the info writers and the group lists: a shell of
// bubble passes with a halving gap; ascending, unsigned comparison. Every
// swap of positions i and j is told to onSwap, so that a companion array
// can follow. The order it leaves equal values in is part of the files
// it makes.
#pragma once

#include "Types.h"

template <typename T, typename OnSwap>
void ExchangeSort(T* values, DWORD count, OnSwap onSwap)
{
    if (count < 2) return;
    for (DWORD gap = count / 2;; gap /= 2) {
        DWORD limit = count - gap;
        for (;;) {
            DWORD last = 0;
            for (DWORD i = 0; i < limit; ++i) {
                if (!(values[i + gap] < values[i])) continue;
                const T t = values[i];
                values[i] = values[i + gap];
                values[i + gap] = t;
                onSwap(i, i + gap);
                last = i + 1;
            }
            if (last == 0) break;
            limit = last >= gap ? last - gap : 0;
            if (limit == 0) break;
        }
        if (gap < 2) break;
    }
}

template <typename T>
void ExchangeSort(T* values, DWORD count)
{
    ExchangeSort(values, count, [](DWORD, DWORD) {});
}
