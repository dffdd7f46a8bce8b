// rand() and srand() in the page as the desktop's C library (glibc) has them:
// the additive feedback generator of its random(), 31 words of state, so that
// a game recorded on the desktop sees the same random numbers when it is
// replayed in the browser, whose C library (musl) has another generator.
// These definitions take the place of the C library's own at link time.
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kDegree = 31;
constexpr int kSeparation = 3;

struct State {
    int32_t words[kDegree];
    int front = kSeparation;
    int rear = 0;
};

State& TheState();

int32_t Next(State& s) {
    const uint32_t value =
        static_cast<uint32_t>(s.words[s.front]) + static_cast<uint32_t>(s.words[s.rear]);
    s.words[s.front] = static_cast<int32_t>(value);
    if (++s.front >= kDegree) {
        s.front = 0;
        ++s.rear;
    } else if (++s.rear >= kDegree) {
        s.rear = 0;
    }
    return static_cast<int32_t>(value >> 1);
}

void Seed(State& s, unsigned int seed) {
    if (seed == 0) {
        seed = 1;
    }
    s.words[0] = static_cast<int32_t>(seed);
    int32_t word = static_cast<int32_t>(seed);
    for (int i = 1; i < kDegree; ++i) {
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) {
            word += 2147483647;
        }
        s.words[i] = static_cast<int32_t>(word);
    }
    s.front = kSeparation;
    s.rear = 0;
    for (int i = 0; i < kDegree * 10; ++i) {
        Next(s);
    }
}

State& TheState() {
    static State state = [] {
        State s;
        Seed(s, 1);
        return s;
    }();
    return state;
}

}  // namespace

extern "C" {

int rand(void) {
    return Next(TheState());
}

void srand(unsigned int seed) {
    Seed(TheState(), seed);
}

}  // extern "C"
