#include "support/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace test_support {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::atomic<std::size_t> fail_at_least{kNone};
thread_local bool this_thread_fails = false;

// Whether this allocation is to fail; an armed size fails one allocation only.
bool must_fail(std::size_t size) {
  if (this_thread_fails) return true;
  std::size_t armed = fail_at_least.load();
  return size >= armed && fail_at_least.compare_exchange_strong(armed, kNone);
}

}  // namespace

void fail_next_allocation_of(std::size_t size) { fail_at_least = size; }

void fail_allocations_on_this_thread() { this_thread_fails = true; }

}  // namespace test_support

void* operator new(std::size_t size) {
  if (test_support::must_fail(size)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
