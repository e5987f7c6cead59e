#pragma once
// ofPoint: a point or direction of three floats, passed and stored by value.
// Joint positions, ball centres and the running centre of the piece travel as it.

struct ofPoint {
    float x, y, z;

    ofPoint() : x(0), y(0), z(0) {}
    ofPoint(float x, float y, float z = 0) : x(x), y(y), z(z) {}
};
