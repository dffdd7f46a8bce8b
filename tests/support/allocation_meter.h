#pragma once
// Counts the bytes the program asks of the allocator while a meter is on,
// through the sanitizer's allocation hooks (the sanitizer build only; elsewhere
// Available() is false and a test that needs it skips).
#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

class AllocationMeter {
public:
    static bool Available() {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks != nullptr &&
            __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }
    AllocationMeter() {
        Asked() = 0;
        Watching() = true;
    }
    ~AllocationMeter() { Watching() = false; }
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;
    // Bytes asked for since the meter was made (by every thread).
    size_t Bytes() const { return Asked().load(); }

private:
    static std::atomic<bool>& Watching() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<size_t>& Asked() {
        static std::atomic<size_t> bytes{0};
        return bytes;
    }
    static void OnMalloc(const volatile void*, size_t size) {
        if (Watching().load(std::memory_order_relaxed)) {
            Asked().fetch_add(size, std::memory_order_relaxed);
        }
    }
    static void OnFree(const volatile void*) {}
};
