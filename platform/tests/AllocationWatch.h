// The largest single heap block allocated while a piece of code runs, seen
// through the address sanitizer's allocation hooks; 0 in a build without them.
#pragma once

#include <cstddef>
#include <functional>

std::size_t LargestAllocationDuring(const std::function<void()>& body);
