#pragma once
// The one time base of the program: a monotonic millisecond clock
// (std::chrono::steady_clock). It starts when ofRunApp starts it, or at its first
// query if that comes earlier.

// Whole milliseconds since the clock started.
int ofGetElapsedTimeMillis();
// ofGetElapsedTimeMillis() / 1000, so two reads within one millisecond agree.
float ofGetElapsedTimef();
// Restarts the clock at 0 (the run call does this just before set-up).
void ofResetElapsedTimeCounter();

// For tests: every query reads source() instead of the steady clock, as milliseconds
// since start. nullptr restores the steady clock.
void ofSetElapsedTimeSource(int (*source)());
