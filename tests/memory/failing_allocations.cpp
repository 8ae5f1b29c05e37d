#include "tests/memory/failing_allocations.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
}

namespace ri3::test {
namespace {

std::atomic<bool> armed{false};
std::atomic<std::uint64_t> counted{0};
std::atomic<std::uint64_t> failFrom{0}, failTo{0};

bool Fails() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  const std::uint64_t n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n < failFrom.load(std::memory_order_relaxed) || n > failTo.load(std::memory_order_relaxed))
    return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

void FailAllocations(std::uint64_t from, std::uint64_t to) {
  armed = false;
  counted = 0;
  failFrom = from;
  failTo = to;
  armed = true;
}

void CountAllocations() {
  FailAllocations(0, 0);
}

std::uint64_t StopCountingAllocations() {
  armed = false;
  return counted.load();
}

}  // namespace ri3::test

extern "C" {

void* malloc(std::size_t size) noexcept {
  return ri3::test::Fails() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  return ri3::test::Fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* old, std::size_t size) noexcept {
  return ri3::test::Fails() ? nullptr : __libc_realloc(old, size);
}
}
