// SPDX-License-Identifier: MIT
// Allocation-failure injection for tests.
//
// Linking channeltype_failing_alloc into a test program replaces the
// process's allocator with a thin counting layer that can be armed to fail
// the n-th allocation from now. Where the C library allows it (glibc, no
// sanitizer) the layer sits at malloc, so it also sees and fails the
// allocations of shared modules such as the host string; elsewhere it
// replaces the global operator new and delete of the program only.
//
// Single-threaded by design: arm, run the operation, disarm.
#ifndef CHANNELTYPE_TESTS_FAILINGALLOCATOR_H
#define CHANNELTYPE_TESTS_FAILINGALLOCATOR_H

#include <new>
#include <vector>

namespace FailingAllocator {

// Arms the countdown: the n-th allocation from now fails (1 is the very
// next one); later allocations succeed again. 0 disarms.
void FailAt(long n);
void Disarm();

// True once the armed failure has been delivered (until the next FailAt).
bool Fired();

// Allocations seen so far, successful or failed (never decreases).
long Allocations();

// Blocks allocated through the layer and not yet released. Compare two
// readings around an operation to find a leak.
long Outstanding();

// True when allocations made inside other shared modules (the host string)
// go through the layer as well, not only those of the program itself.
bool SeesOtherModules();

// Records the address of every block released from now on, in order, up to
// a fixed number of entries.
void StartReleaseLog();
// Stops recording and returns what was recorded.
std::vector<const void*> StopReleaseLog();

// How one armed run of an operation ended.
enum class Outcome {
    Completed, // the operation made fewer than n allocations and returned
    Failed,    // the injected failure left the operation as std::bad_alloc
    Absorbed   // the failure was injected, yet the operation returned normally
};

// Runs op() with the n-th allocation failing and reports how it ended. The
// countdown is disarmed before this returns. Any other exception, and a
// std::bad_alloc that was not injected, is passed on.
template <typename Op> Outcome RunFailingAt(long n, Op&& op)
{
    FailAt(n);
    try {
        op();
    } catch (const std::bad_alloc&) {
        const bool injected = Fired();
        Disarm();
        if (!injected)
            throw;
        return Outcome::Failed;
    } catch (...) {
        Disarm();
        throw;
    }
    const bool injected = Fired();
    Disarm();
    return injected ? Outcome::Absorbed : Outcome::Completed;
}

} // namespace FailingAllocator

#endif
