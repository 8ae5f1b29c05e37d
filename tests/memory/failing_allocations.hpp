#pragma once
// Memory that runs out when a test says: the process's malloc, calloc and realloc (which operator new and
// the C libraries use alike) are counted while armed, and the ones chosen fail as the system's do, with a
// null pointer and ENOMEM. For a program of its own: it takes the allocator's names for the whole process.

#include <cstdint>

namespace ri3::test {

// From now on the allocations numbered from..to (1: the next one) fail, and the others do not.
void FailAllocations(std::uint64_t from, std::uint64_t to);
// From now on only counting; nothing fails.
void CountAllocations();
// Neither counting nor failing any more; returns how many allocations were counted since armed.
std::uint64_t StopCountingAllocations();

}  // namespace ri3::test
