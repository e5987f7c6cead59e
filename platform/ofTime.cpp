/*
 * Keeps one elapsed-time clock in clock_. A query starts it lazily unless
 * ofResetElapsedTimeCounter started it first, and an installed source replaces the steady clock
 * for every query.
 */
#include "ofTime.h"

#include <chrono>

namespace {

struct Clock {
    bool started = false;
    std::chrono::steady_clock::time_point start;
    int (*source)() = nullptr;
};
Clock clock_;

}  // namespace

int ofGetElapsedTimeMillis() {
    // With a source set, the start state is neither read nor changed.
    if (clock_.source) return clock_.source();
    auto now = std::chrono::steady_clock::now();
    // The first query without a reset starts the clock, so that query returns 0.
    if (!clock_.started) {
        clock_.started = true;
        clock_.start = now;
    }
    return (int)std::chrono::duration_cast<std::chrono::milliseconds>(now - clock_.start).count();
}

float ofGetElapsedTimef() {
    return (float)(ofGetElapsedTimeMillis() / 1000.0);
}

void ofResetElapsedTimeCounter() {
    clock_.started = true;
    clock_.start = std::chrono::steady_clock::now();
}

void ofSetElapsedTimeSource(int (*source)()) {
    clock_.source = source;
}
