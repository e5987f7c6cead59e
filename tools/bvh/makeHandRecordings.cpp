// Writes our own two hand recordings, lwrist.bvh.txt and rwrist.bvh.txt, into the
// folder given as the only argument (the piece reads them from data/):
//
//   build/tools/bvh/makeHandRecordings data
//
// Each file: a ROOT wrist with six channels and five fingers (thumb, index, middle,
// ring, pinky) of four JOINTs each, ending in End Sites: 21 joints with children.
// Lengths are in recording units, unitsPerCm to the centimetre (a hand is about 19 cm
// from wrist to middle fingertip). The piece draws the recording's +y downward and
// +z toward the viewer, so at rest the fingers point toward -y and the palms face +z;
// the left hand stands at -x, the right at +x, a mirror image of it. Every motion
// curve is a sum of sines with a whole number of periods over the 819 frames, so the
// cycle loops without a jump. The output depends only on the constants below.
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int frameCount = 819;
constexpr const char* frameTimeText = "0.0333333";
constexpr double unitsPerCm = 4.0;
constexpr double pi = 3.141592653589793;

// ---- Proportions, in centimetres, for the left hand (thumb toward -x). ----

constexpr int fingerCount = 5;
constexpr const char* fingerNames[fingerCount] = {"thumb", "index", "middle", "ring", "pinky"};

struct FingerShape {
    double base[3];   // first joint, from the wrist
    double second[3]; // second joint, from the first
    double bones[3];  // the three distal bones, each along -y of its joint
};

// Long fingers: the first joint is the base of the metacarpal, the second the
// knuckle, then the two finger joints and the tip. The thumb: a carpal base, the
// saddle joint, the knuckle, the one finger joint and the tip. Knuckles sit about
// 3.5 cm apart, wider than a real hand's, so that the piece's metaballs along
// neighbouring fingers stay apart and the fingers read as fingers.
constexpr FingerShape fingerShapes[fingerCount] = {
    {{-1.5, -1.5, 0.8}, {-0.9, -1.6, 0.6}, {4.4, 3.2, 2.8}},
    {{-2.4, -3.0, 0.0}, {-3.0, -6.6, 0.0}, {4.0, 2.4, 2.2}},
    {{-0.8, -3.0, 0.0}, {-1.0, -6.4, 0.0}, {4.5, 2.8, 2.4}},
    {{0.8, -3.0, 0.0}, {1.0, -5.9, 0.0}, {4.2, 2.6, 2.3}},
    {{2.3, -3.0, 0.0}, {2.8, -5.3, 0.0}, {3.3, 1.9, 2.1}},
};

// ---- Placement, in recording units. ----

// Wrists 19.6 cm apart; wristHeight puts the mean joint position near the origin.
constexpr double wristHalfSpacing = 9.8 * unitsPerCm;
constexpr double wristHeight = 38.0;
// Slow drift of the wrist: amplitude per axis and whole periods per cycle.
constexpr double driftAmplitude[3] = {4.0, 3.0, 5.0};
constexpr int driftCycles[3] = {1, 2, 1};

// ---- Motion, in degrees. Negative X rotation curls a finger toward +z, the palm. ----

// Wrist: deviation about z, flexion about x, roll about the forearm axis y.
constexpr double wristDeviation = 6.0;
constexpr int wristDeviationCycles = 3;
constexpr double wristFlexion = 10.0;
constexpr int wristFlexionCycles = 2;
constexpr double wristRoll = 20.0;
constexpr double wristRollRipple = 5.0;
constexpr int wristRollRippleCycles = 3;

// One flexion wave runs through the fingers, thumb first, each finger fingerStagger
// behind the one before and each joint jointLag behind its parent joint; a slower
// swell scales its depth between 1 - flexSwell * 2 and 1.
constexpr int flexCycles = 5;
constexpr double fingerStagger = 0.7;
constexpr double jointLag = 0.35;
constexpr int flexSwellCycles = 2;
constexpr double flexSwell = 0.35;

// Flexion of the knuckle, the middle and the last finger joint: least and range.
constexpr double knuckleFlex[2] = {5.0, 40.0};
constexpr double middleFlex[2] = {8.0, 50.0};
constexpr double lastFlex[2] = {4.0, 32.0};
// Cupping of the palm at the metacarpal bases, per finger (thumb unused).
constexpr double cupFlex[fingerCount] = {0.0, 0.0, 0.0, 3.0, 6.0};

// Spread at the knuckles: rest splay plus a range, scaled by a slow wave and
// lessened while the finger curls. Positive turns toward +x, away from the thumb.
constexpr double restSplay[fingerCount] = {0.0, -10.0, -3.0, 5.0, 12.0};
constexpr double spreadRange[fingerCount] = {0.0, -8.0, -2.0, 5.0, 10.0};
constexpr int spreadCycles = 3;
constexpr double spreadCurlDamping = 0.5;

// Thumb: the saddle joint holds it out from the palm (fan about z, twist about its
// own axis so that it curls across the palm) and flexes with the wave.
constexpr double thumbFan = -38.0;
constexpr double thumbFanSwing = 6.0;
constexpr double thumbTwist = 55.0;
constexpr double thumbBaseFlex[2] = {0.0, 4.0};
constexpr double thumbSaddleFlex[2] = {8.0, 14.0};
constexpr double thumbKnuckleFlex[2] = {5.0, 30.0};
constexpr double thumbLastFlex[2] = {5.0, 45.0};

// The right hand runs the same motion this far behind in phase (radians).
constexpr double handPhase[2] = {0.0, 2.1};

// ---- Writing. ----

struct Hand {
    const char* prefix;  // "l" or "r"
    double side;         // -1 for the left hand, +1 for the right
    double phase;
};

void appendNumber(std::string& out, double value) {
    if (std::fabs(value) < 0.00005) value = 0;  // no "-0.0000"
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    out += text;
}

void appendOffset(std::string& out, const std::string& indent, const double offsetCm[3],
                  double side) {
    out += indent + "OFFSET ";
    appendNumber(out, offsetCm[0] * unitsPerCm * -side);
    out += ' ';
    appendNumber(out, offsetCm[1] * unitsPerCm);
    out += ' ';
    appendNumber(out, offsetCm[2] * unitsPerCm);
    out += '\n';
}

void appendHierarchy(std::string& out, const Hand& hand) {
    const std::string wrist = std::string(hand.prefix) + "wrist";
    out += "HIERARCHY\nROOT " + wrist + "\n{\n";
    out += "\tOFFSET 0.0000 0.0000 0.0000\n";
    out += "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    for (int f = 0; f < fingerCount; ++f) {
        const FingerShape& shape = fingerShapes[f];
        const double bone[3][3] = {{0, -shape.bones[0], 0}, {0, -shape.bones[1], 0},
                                   {0, -shape.bones[2], 0}};
        const double* offsets[5] = {shape.base, shape.second, bone[0], bone[1], bone[2]};
        std::string indent = "\t";
        for (int j = 0; j < 4; ++j) {
            out += indent + "JOINT " + hand.prefix + fingerNames[f] + std::to_string(j + 1) + "\n";
            out += indent + "{\n";
            appendOffset(out, indent + "\t", offsets[j], hand.side);
            out += indent + "\tCHANNELS 3 Zrotation Xrotation Yrotation\n";
            indent += '\t';
        }
        out += indent + "End Site\n" + indent + "{\n";
        appendOffset(out, indent + "\t", offsets[4], hand.side);
        out += indent + "}\n";
        for (int j = 3; j >= 0; --j) {
            indent.pop_back();
            out += indent + "}\n";
        }
    }
    out += "}\n";
}

double wave(int cycles, double u, double phase) { return std::sin(cycles * u + phase); }

// 0 when open, 1 when fully curled, for joint j (0 = first) of finger f.
double curl(double u, double phase, int f, int j) {
    const double depth = 1.0 - flexSwell + flexSwell * wave(flexSwellCycles, u, phase);
    return depth * (0.5 - 0.5 * std::cos(flexCycles * u + phase - f * fingerStagger - j * jointLag));
}

double flex(const double range[2], double amount) { return -(range[0] + range[1] * amount); }

// Appends one motion line: the root's six values, then Z, X, Y of every joint in
// the order of the hierarchy. Z and Y rotations change sign with the side, as the
// mirror across the yz plane requires.
void appendFrame(std::string& out, const Hand& hand, int frame) {
    const double u = 2.0 * pi * frame / frameCount;
    const double p = hand.phase;
    const double mirror = -hand.side;  // +1 for the left hand
    const double wristBase[3] = {hand.side * wristHalfSpacing, wristHeight, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        const double drift = driftAmplitude[axis] * wave(driftCycles[axis], u, p + axis);
        appendNumber(out, wristBase[axis] + (axis == 0 ? mirror * drift : drift));
        out += ' ';
    }
    const double roll = wristRoll * wave(1, u, p) + wristRollRipple * wave(wristRollRippleCycles, u, p);
    const double wristRotation[3] = {wristDeviation * wave(wristDeviationCycles, u, p + 1.3),
                                     wristFlexion * wave(wristFlexionCycles, u, p + 0.5), roll};
    double rotations[1 + 4 * fingerCount][3];
    for (int axis = 0; axis < 3; ++axis) rotations[0][axis] = wristRotation[axis];

    for (int f = 0; f < fingerCount; ++f) {
        double* joint[4];
        for (int j = 0; j < 4; ++j) {
            joint[j] = rotations[1 + 4 * f + j];
            joint[j][0] = joint[j][1] = joint[j][2] = 0;
        }
        if (f == 0) {
            joint[0][1] = flex(thumbBaseFlex, curl(u, p, f, 0));
            joint[1][0] = thumbFan + thumbFanSwing * wave(spreadCycles, u, p);
            joint[1][1] = flex(thumbSaddleFlex, curl(u, p, f, 0));
            joint[1][2] = thumbTwist;
            joint[2][1] = flex(thumbKnuckleFlex, curl(u, p, f, 1));
            joint[3][1] = flex(thumbLastFlex, curl(u, p, f, 2));
        } else {
            const double knuckle = curl(u, p, f, 0);
            const double spread = 0.5 + 0.5 * wave(spreadCycles, u, p + 0.8);
            joint[0][1] = -cupFlex[f] * knuckle;
            joint[1][0] = restSplay[f] + spreadRange[f] * spread * (1.0 - spreadCurlDamping * knuckle);
            joint[1][1] = flex(knuckleFlex, knuckle);
            joint[2][1] = flex(middleFlex, curl(u, p, f, 1));
            joint[3][1] = flex(lastFlex, curl(u, p, f, 2));
        }
    }
    for (int j = 0; j < 1 + 4 * fingerCount; ++j) {
        appendNumber(out, mirror * rotations[j][0]);
        out += ' ';
        appendNumber(out, rotations[j][1]);
        out += ' ';
        appendNumber(out, mirror * rotations[j][2]);
        out += j + 1 < 1 + 4 * fingerCount ? ' ' : '\n';
    }
}

bool writeRecording(const std::string& folder, const Hand& hand) {
    std::string out;
    appendHierarchy(out, hand);
    out += "MOTION\nFrames: " + std::to_string(frameCount) + "\nFrame Time: " + frameTimeText + "\n";
    for (int frame = 0; frame < frameCount; ++frame) appendFrame(out, hand, frame);

    const std::string path = folder + "/" + hand.prefix + "wrist.bvh.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "makeHandRecordings: cannot write \"%s\"\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "makeHandRecordings: failed writing \"%s\"\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeHandRecordings <output folder>\n");
        return 2;
    }
    const Hand left{"l", -1.0, handPhase[0]};
    const Hand right{"r", 1.0, handPhase[1]};
    return writeRecording(argv[1], left) && writeRecording(argv[1], right) ? 0 : 1;
}
