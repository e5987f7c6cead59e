#pragma once
// Recording stand-in for the four GL entry points the metaball surface calls (glBegin,
// glEnd, glNormal3fv, glVertex3fv), linked instead of libGL. It always counts the
// calls; it keeps them in `calls` only while keepCalls is set, so a benchmark frame
// allocates nothing. dropEmptyPairs leaves out glBegin/glEnd pairs with nothing between
// them (a full-grid sweep makes 1.7 million of them); the counters still see them.

#include <vector>

struct GlCall {
    enum Kind { Begin, End, Normal, Vertex };
    Kind kind;
    unsigned mode;  // glBegin's mode
    float v[3];     // glNormal3fv / glVertex3fv argument
};

struct GlRecorder {
    bool keepCalls = true;
    bool dropEmptyPairs = false;
    long long begins = 0;
    long long ends = 0;
    long long normals = 0;
    long long vertices = 0;
    std::vector<GlCall> calls;

    // Forgets calls and counts; keeps the two switches.
    void clear();
};

extern GlRecorder glRecorder;

