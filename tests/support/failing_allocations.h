#pragma once
// Allocations that fail on demand, for tests of what the program does when memory runs
// out. A test program that links failing_allocations.cpp gets its global operator new
// replaced: it allocates as usual until a test arms a failure, then throws
// std::bad_alloc as an allocation does when memory is short.

#include <cstddef>

namespace test_support {

// The next allocation of at least `size` bytes, on whichever thread, fails; later ones
// succeed again.
void fail_next_allocation_of(std::size_t size);

// Every allocation on the calling thread fails from now on.
void fail_allocations_on_this_thread();

}  // namespace test_support
