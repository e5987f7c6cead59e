#pragma once
// Internal to the math library: the entries of a whole-degree rotation, shared by
// Matrix4 and Matrix3 so that their degree builders agree bit for bit.

// The cosine, sine and minus sine of a rotation through d degrees, each a float.
// The angle d * pi / 180 stays in double (pi the double 3.141592653589793); the
// cosine and sine are taken in double and rounded once; minusS is the sine of
// d * pi / -180, likewise.
struct DegreeRotationEntries {
    float c;
    float s;
    float minusS;
};

DegreeRotationEntries degreeRotationEntries(int degrees);
