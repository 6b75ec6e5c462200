#pragma once

// Every allocation of the benchmark program, so a benchmark can show that a path makes none.
// Include it from the program's one source file: it replaces the global operator new.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tarvello::bench {
inline std::atomic<std::uint64_t> allocations{0};
} // namespace tarvello::bench

void* operator new(std::size_t size) {
    tarvello::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
