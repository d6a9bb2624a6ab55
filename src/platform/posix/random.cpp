// Random bytes on the real machine: getrandom(2), which blocks only until
// the kernel's generator is first seeded at boot.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "platform/backend.h"

void backend_random_bytes(void* bytes, size_t n) {
    auto* out = static_cast<uint8_t*>(bytes);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
        } else if (r < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == n) return;
    // No generator (a kernel before 3.17 in a container): the clock to the
    // nanosecond, the process and a counter, mixed, so ids made here still
    // differ from each other and from another station's.
    static uint64_t counter = 0;
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    uint64_t x = static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
    x ^= static_cast<uint64_t>(::getpid()) << 40;
    for (size_t i = got; i < n; ++i) {
        x += 0x9e3779b97f4a7c15ull + ++counter;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        out[i] = static_cast<uint8_t>(z ^ (z >> 31));
    }
}
