// What a shared library offers to the programs and libraries that link it.
// Everything is built with hidden visibility; a class or function marked
// VELMORA_EXPORT is part of its library's interface.
#pragma once

#define VELMORA_EXPORT __attribute__((visibility("default")))
