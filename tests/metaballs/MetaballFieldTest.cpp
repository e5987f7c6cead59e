// Balls, sizing, input, energy, normals and the autonomous motion of MetaballField.

#include "FieldScenes.h"
#include "MetaballField.h"
#include "ofTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

int fixedMillis() { return 4242; }

struct FixedClock {
    FixedClock() { ofSetElapsedTimeSource(fixedMillis); }
    ~FixedClock() { ofSetElapsedTimeSource(nullptr); }
};

const float notANumber = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(MetaballField, ConstructionPlacesBallsAndTakesFourDrawsEach) {
    FixedClock clock;
    MetaballField field(42);

    // The generator was seeded with the clock and then advanced by 4 draws per ball.
    const int next = std::rand();
    std::srand(unsigned(fixedMillis()));
    for (int i = 0; i < 168; ++i) std::rand();
    EXPECT_EQ(next, std::rand());

    EXPECT_EQ(field.level, 100.0f);
    EXPECT_EQ(field.numBalls, 42);
    EXPECT_EQ(field.getNumBalls(), 42);
    EXPECT_EQ(field.openCount, 0);
    EXPECT_EQ(field.openCapacity, 32);
    EXPECT_EQ(field.gridSize, 0);
    EXPECT_EQ(field.pointsPerAxis, 0);
    EXPECT_EQ(field.energy, nullptr);
    EXPECT_EQ(field.vertices, nullptr);
    bool goalsDiffer = false;
    for (int i = 0; i < 42; ++i) {
        const Metaball& b = field.balls[i];
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(b.pos[a], 0.0f);
            EXPECT_EQ(b.vel[a], 0.0f);
            EXPECT_GE(b.goal[a], -0.5f);
            EXPECT_LE(b.goal[a], 0.5f);
            goalsDiffer |= b.goal[a] != field.balls[0].goal[0];
        }
        EXPECT_GE(b.timer, 0.0f);
        EXPECT_LE(b.timer, 1.0f);
        EXPECT_EQ(b.strength, 1.0f);
    }
    EXPECT_TRUE(goalsDiffer);
}

// The 64 slots are all there is: asking for more gives 64, a negative count none.
TEST(MetaballField, BallCountIsLimitedToTheSlots) {
    EXPECT_EQ(MetaballField(100).numBalls, 64);
    EXPECT_EQ(MetaballField(64).numBalls, 64);
    EXPECT_EQ(MetaballField(-3).numBalls, 0);
}

TEST(MetaballField, SetGridSizeAllocatesZeroedBuffers) {
    MetaballField field(1);
    field.setGridSize(120);
    EXPECT_EQ(field.gridSize, 120);
    EXPECT_EQ(field.pointsPerAxis, 121);
    EXPECT_EQ(field.voxelSize, 0.016666668f);
    EXPECT_EQ(field.maxVertices, 60000);
    EXPECT_EQ(field.maxIndices, 60000);
    EXPECT_EQ(field.numVertices, 0);
    EXPECT_EQ(field.numIndices, 0);
    for (int i = 0; i < 60000; ++i) {
        for (int a = 0; a < 3; ++a) {
            ASSERT_EQ(field.vertices[i].pos[a], 0.0f);
            ASSERT_EQ(field.vertices[i].normal[a], 0.0f);
        }
        ASSERT_EQ(field.indices[i], 0);
    }
    // Sizing again replaces the arrays (the sanitizer build checks the release).
    field.setGridSize(60);
    EXPECT_EQ(field.pointsPerAxis, 61);
    EXPECT_EQ(field.voxelSize, float(2.0 / 60));
}

TEST(MetaballField, SetBallsClampsPositionsAndStrengths) {
    MetaballField field(42);
    field.setGridSize(120);
    for (int i = 0; i < 42; ++i) field.balls[i].vel[0] = 0.5f;

    const float inf = std::numeric_limits<float>::infinity();
    const ofPoint positions[] = {
        {1.5f, -2.0f, 0.3f}, {0.1f, 0.2f, 0.3f}, {notANumber, 0.5f, notANumber}, {-inf, 0, inf}, {0, 0, 0}, {0, 0, 0},
    };
    const float strengths[] = {-0.2f, 0.0f, 0.147f, notANumber, inf, -inf};
    field.setBalls(6, positions, strengths);

    const float hi = 0.98333335f;
    const float expected[6][3] = {{hi, -hi, 0.3f}, {0.1f, 0.2f, 0.3f}, {0, 0.5f, 0}, {-hi, 0, hi}, {0, 0, 0}, {0, 0, 0}};
    const float expectedStrength[6] = {0, 0, 0.147f, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(field.balls[i].pos[a], expected[i][a]) << "ball " << i << " axis " << a;
            EXPECT_EQ(field.balls[i].vel[a], 0.0f);
        }
        EXPECT_EQ(field.balls[i].strength, expectedStrength[i]) << "ball " << i;
    }
    EXPECT_EQ(field.balls[6].vel[0], 0.5f);
    EXPECT_EQ(field.balls[6].strength, 1.0f);
}

TEST(MetaballField, SetBallsWithTooManyBallsChangesNothing) {
    MetaballField field(42);
    field.setGridSize(120);
    ofPoint positions[43];
    float strengths[43];
    for (int i = 0; i < 43; ++i) {
        positions[i] = ofPoint(0.25f, 0.25f, 0.25f);
        strengths[i] = 0.5f;
    }
    field.setBalls(43, positions, strengths);
    field.setBallPositions(43, positions);
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(field.balls[i].pos[0], 0.0f);
        EXPECT_EQ(field.balls[i].strength, 1.0f);
    }

    field.setBalls(2, positions, strengths);
    EXPECT_EQ(field.balls[1].pos[0], 0.25f);
    EXPECT_EQ(field.balls[1].strength, 0.5f);
    EXPECT_EQ(field.balls[2].pos[0], 0.0f);
    EXPECT_EQ(field.balls[2].strength, 1.0f);

    // setBallPositions leaves strengths alone.
    positions[0] = ofPoint(-0.5f, 0, 0);
    field.setBallPositions(1, positions);
    EXPECT_EQ(field.balls[0].pos[0], -0.5f);
    EXPECT_EQ(field.balls[0].strength, 0.5f);
}

TEST(MetaballField, WorldToVoxelRoundsToTheNearestGridPoint) {
    MetaballField field(0);
    field.setGridSize(120);
    const float h = field.voxelSize;
    const struct {
        float c;
        int index;
    } cases[] = {
        {-1.0f, 0}, {-0.98333335f, 1}, {0.0f, 60}, {0.98333335f, 119}, {1.0f, 120},
        {-1.0f - 0.75f * h, 0},  // -0.25 truncates toward zero
        {-1.0f - 2.0f * h, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(field.worldToVoxel(c.c), c.index) << c.c;
}

TEST(MetaballField, FieldEnergy) {
    MetaballField none(0);
    EXPECT_EQ(none.fieldEnergy(0.1f, 0.2f, 0.3f), 0.0f);

    MetaballField field(1);
    field.setGridSize(120);
    const ofPoint centre(0, 0, 0);
    const float one = 1.0f;
    field.setBalls(1, &centre, &one);
    EXPECT_FLOAT_EQ(field.fieldEnergy(0, 0, 0), 10000.0f);  // distance floored at 0.0001
    EXPECT_FLOAT_EQ(field.fieldEnergy(0.5f, 0, 0), 4.0f);
    EXPECT_FLOAT_EQ(field.fieldEnergy(0, 0.3f, 0.4f), 4.0f);

    // A zero-strength ball adds nothing.
    MetaballField two(2);
    two.setGridSize(120);
    const ofPoint pair[] = {{0, 0, 0}, {0.5f, 0, 0}};
    const float strengths[] = {1.0f, 0.0f};
    two.setBalls(2, pair, strengths);
    EXPECT_FLOAT_EQ(two.fieldEnergy(0.5f, 0, 0), 4.0f);
}

// The distance floor is the float nearest to 0.0001 (9.99999975e-05), and the sum is
// rounded once to float. The expected values were worked out apart from this code, from
// that float: at a strength other than 1 the floor's width shows in the last bit. A
// squared distance between the float and the double 0.0001 is left as it is: for
// strength 0.3f its quotient rounds to 3000 only when d^2 is above 9.99999999046e-05, and
// floored it would give 3000.00024, so a floor compared in double shows there.
TEST(MetaballField, FieldEnergyHoldsTheFloorToTheBit) {
    const struct {
        float strength;
        float x, y, z;  // the point; the lone ball sits at the origin
        float energy;
    } cases[] = {
        {0.3f, 0, 0, 0, 3000.00024f},               // 0.3f / 9.99999975e-05; 0.3f / 0.0001 gives 3000
        {0.05f, 0, 0, 0, 500.000031f},              // 0.05f / 0.0001 gives 500
        {0.3f, 0.00999999885f, 4.80094923e-06f, 0, 3000.0f},  // d^2 = 9.99999999523e-05, not floored
        {1.0f, 0, 0, 0, 10000.0f},
        {1.0f, 0.5f, 0, 0, 4.0f},
    };
    for (const auto& c : cases) {
        MetaballField field(1);
        field.setGridSize(120);
        const ofPoint origin(0, 0, 0);
        field.setBalls(1, &origin, &c.strength);
        EXPECT_EQ(field.fieldEnergy(c.x, c.y, c.z), c.energy)
            << "strength " << c.strength << " at (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

// Energy at (x, y, z) with the sum accumulated in Sum (double as in the header, float
// to show that the points below tell the two apart).
template <typename Sum>
float energySummedIn(const MetaballField& field, float x, float y, float z) {
    Sum sum = 0;
    for (int i = 0; i < field.numBalls; ++i) {
        const Metaball& b = field.balls[i];
        const double dx = double(b.pos[0]) - x, dy = double(b.pos[1]) - y, dz = double(b.pos[2]) - z;
        double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < 0.0001f) d2 = 0.0001f;
        sum += Sum(b.strength / d2);
    }
    return float(sum);
}

// The normal at pos with each ball's weight, and the length, rounded to float or kept
// in double.
void normalWith(const MetaballField& field, const float (&pos)[3], bool floatWeight, bool floatLength, float (&out)[3]) {
    double n[3] = {0, 0, 0};
    for (int i = 0; i < field.numBalls; ++i) {
        const Metaball& b = field.balls[i];
        const double d[3] = {double(pos[0]) - b.pos[0], double(pos[1]) - b.pos[1], double(pos[2]) - b.pos[2]};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        double w = 2.0 * b.strength / (r2 * r2);
        if (floatWeight) w = float(w);
        for (int a = 0; a < 3; ++a) n[a] += w * d[a];
    }
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (floatLength) len = float(len);
    for (int a = 0; a < 3; ++a) out[a] = float(len > 0 ? n[a] / len : n[a]);
}

bool sameBits(const float (&a)[3], const float (&b)[3]) { return std::memcmp(a, b, sizeof a) == 0; }

// The last bits of energy and normal: a double sum for the energy, each normal weight
// and the length rounded to float, on 125 points around the 42-ball hands.
TEST(MetaballField, EnergyAndNormalRoundWhereTheHeaderSays) {
    MetaballField field(42);
    loadScene(field, handsScene());
    int floatSumDiffers = 0, doubleWeightDiffers = 0, doubleLengthDiffers = 0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                const float p[3] = {-0.45f + 0.21f * i + 0.013f * j, -0.4f + 0.19f * j + 0.007f * k, -0.2f + 0.1f * k};
                SCOPED_TRACE(testing::Message() << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")");
                const float e = field.fieldEnergy(p[0], p[1], p[2]);
                EXPECT_EQ(e, energySummedIn<double>(field, p[0], p[1], p[2]));
                floatSumDiffers += e != energySummedIn<float>(field, p[0], p[1], p[2]);

                BlobVertex v{{p[0], p[1], p[2]}, {0, 0, 0}};
                field.computeNormal(v);
                float want[3], doubleWeight[3], doubleLength[3];
                normalWith(field, p, true, true, want);
                normalWith(field, p, false, true, doubleWeight);
                normalWith(field, p, true, false, doubleLength);
                EXPECT_TRUE(sameBits(v.normal, want));
                doubleWeightDiffers += !sameBits(want, doubleWeight);
                doubleLengthDiffers += !sameBits(want, doubleLength);
            }
        }
    }
    // The points are ones where the other roundings give other bits.
    EXPECT_GT(floatSumDiffers, 10);
    EXPECT_GT(doubleWeightDiffers, 10);
    EXPECT_GT(doubleLengthDiffers, 10);
}

TEST(MetaballField, ComputeNormalPointsOutOfTheBlob) {
    const float one[] = {1.0f, 1.0f};
    MetaballField lone(1);
    lone.setGridSize(120);
    const ofPoint origin(0, 0, 0);
    lone.setBalls(1, &origin, one);
    BlobVertex v{{0, 0.5f, 0}, {7, 7, 7}};  // the old normal must not matter
    lone.computeNormal(v);
    EXPECT_FLOAT_EQ(v.normal[0], 0.0f);
    EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
    EXPECT_FLOAT_EQ(v.normal[2], 0.0f);
    EXPECT_EQ(v.pos[1], 0.5f);

    BlobVertex diagonal{{0.3f, -0.3f, 0.3f}, {0, 0, 0}};
    lone.computeNormal(diagonal);
    const double k = 1 / std::sqrt(3.0);
    EXPECT_NEAR(diagonal.normal[0], k, 1e-6);
    EXPECT_NEAR(diagonal.normal[1], -k, 1e-6);
    EXPECT_NEAR(diagonal.normal[2], k, 1e-6);

    MetaballField pair(2);
    pair.setGridSize(120);
    const ofPoint centres[] = {{-0.1f, 0, 0}, {0.1f, 0, 0}};
    pair.setBalls(2, centres, one);
    BlobVertex middle{{0, 0, 0}, {1, 1, 1}};
    pair.computeNormal(middle);
    for (float c : middle.normal) EXPECT_EQ(c, 0.0f);
    // On a ball's centre that ball is left out; the other still gives the direction.
    BlobVertex onCentre{{0.1f, 0, 0}, {0, 0, 0}};
    pair.computeNormal(onCentre);
    EXPECT_FLOAT_EQ(onCentre.normal[0], 1.0f);
    EXPECT_EQ(onCentre.normal[1], 0.0f);
}

TEST(MetaballField, AnimateStaysInsideAndUnderTheSpeedLimit) {
    MetaballField field(42);
    field.setGridSize(120);
    const float hi = 1.0f - field.voxelSize;
    // Start the balls fast and spread out so that some hit the sides.
    for (int i = 0; i < 42; ++i) {
        Metaball& b = field.balls[i];
        for (int a = 0; a < 3; ++a) {
            b.pos[a] = 0.9f * float(std::sin(i * 1.7 + a));
            b.vel[a] = 3.0f * float(std::cos(i * 0.9 + a));
        }
    }
    bool stopped = false;
    for (int step = 0; step < 400; ++step) {
        field.animate(0.05f);
        for (int i = 0; i < 42; ++i) {
            const Metaball& b = field.balls[i];
            double speed2 = 0;
            for (int a = 0; a < 3; ++a) {
                ASSERT_GE(b.pos[a], -hi);
                ASSERT_LE(b.pos[a], hi);
                stopped |= (b.pos[a] == hi || b.pos[a] == -hi) && b.vel[a] == 0;
                speed2 += double(b.vel[a]) * b.vel[a];
            }
            ASSERT_LE(std::sqrt(speed2), 0.2 + 1e-6);
        }
    }
    EXPECT_TRUE(stopped) << "no ball was stopped at a side";
}

TEST(MetaballField, AnimateDrawsANewGoalBeforeSteering) {
    MetaballField field(1);
    field.setGridSize(120);
    Metaball& b = field.balls[0];
    b.pos[0] = b.pos[1] = b.pos[2] = 0;
    b.vel[0] = b.vel[1] = b.vel[2] = 0;
    b.goal[0] = 0.9f;  // an old goal far off along +x
    b.goal[1] = b.goal[2] = 0;
    b.timer = 0.05f;

    std::srand(99);
    field.animate(0.1f);
    // Four draws: the timer, then goal x, y and z, all in range.
    const int next = std::rand();
    std::srand(99);
    for (int i = 0; i < 4; ++i) std::rand();
    EXPECT_EQ(next, std::rand());
    EXPECT_GE(b.timer, 0.0f);
    EXPECT_LE(b.timer, 1.0f);
    EXPECT_NE(b.goal[0], 0.9f);

    // The velocity heads for the new goal, with length 0.1 * dt.
    const double d[3] = {b.goal[0], b.goal[1], b.goal[2]};
    const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(b.vel[a], 0.01 * d[a] / dist, 1e-7);
}

// One step of animate held to the bit, with the steering constant 0.1f and the speed
// limit 0.2f (each is 0.1 or 0.2 plus about 1.5e-8 of it). The expected positions and
// velocities were worked out apart from this code, from the float constants, with the
// arithmetic in double and each stored value rounded to float; in these cases the double constants
// give another last bit. (The limit's threshold 0.04f cannot show in a result: for a
// squared speed between 0.04f and 0.04 the limit scales by less than half a float step.)
TEST(MetaballField, AnimateHoldsItsConstantsToTheBit) {
    const struct {
        const char* what;
        float vel[3], goal[3], dt;  // the ball starts at the origin
        float pos[3], velAfter[3];
    } cases[] = {
        {"steering", {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, 0.5f,
         {0, 0, 0}, {-0.0288675148f, -0.0288675148f, -0.0288675148f}},
        {"steering", {0, 0, 0}, {-0.5f, -0.5f, -0.4f}, 0.25f,
         {0, 0, 0}, {-0.0153864361f, -0.0153864361f, -0.0123091498f}},
        {"speed limit", {0.3f, -0.2f, 0.1f}, {-0.5f, -0.5f, -0.5f}, 0.25f,
         {0.075000003f, -0.0500000007f, 0.0250000004f}, {0.155686721f, -0.11648991f, 0.0468160734f}},
        {"speed limit", {-0.2f, 0.1f, 0}, {-0.5f, -0.5f, -0.4f}, 0.5f,
         {-0.100000001f, 0.0500000007f, 0}, {-0.191020668f, 0.0552213416f, -0.0214874595f}},
    };
    for (const auto& c : cases) {
        MetaballField field(1);
        field.setGridSize(120);
        Metaball& b = field.balls[0];
        for (int a = 0; a < 3; ++a) {
            b.pos[a] = 0;
            b.vel[a] = c.vel[a];
            b.goal[a] = c.goal[a];
        }
        b.timer = 10;  // no new goal in this step
        field.animate(c.dt);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(b.pos[a], c.pos[a]) << c.what << " dt " << c.dt << " axis " << a;
            EXPECT_EQ(b.vel[a], c.velAfter[a]) << c.what << " dt " << c.dt << " axis " << a;
        }
    }
}

// A ball on its goal has no direction to steer in; it must not turn into NaN.
TEST(MetaballField, AnimateOnTheGoalKeepsTheBallFinite) {
    MetaballField field(1);
    field.setGridSize(120);
    Metaball& b = field.balls[0];
    for (int a = 0; a < 3; ++a) b.pos[a] = b.goal[a] = b.vel[a] = 0;
    b.timer = 10;
    field.animate(0.1f);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(b.pos[a], 0.0f);
        EXPECT_EQ(b.vel[a], 0.0f);
    }
}

// An infinite or NaN step must not leave a position outside the bounds (render turns
// positions into grid indices): NaN is stored as 0, infinities are clamped, and the
// next finite steps stay finite.
TEST(MetaballField, AnimateWithANonFiniteStepKeepsThePositionsInside) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float dt : {inf, -inf, notANumber}) {
        MetaballField field(3);
        field.setGridSize(120);
        const float hi = 1.0f - field.voxelSize;
        const float velocities[3][3] = {{0.1f, -0.05f, 0}, {0, 0, 0}, {-0.1f, 0.1f, 0.02f}};
        for (int i = 0; i < 3; ++i) {
            for (int a = 0; a < 3; ++a) {
                field.balls[i].pos[a] = 0.3f * (i - 1);
                field.balls[i].vel[a] = velocities[i][a];
            }
        }
        for (int step = 0; step < 3; ++step) {
            field.animate(step == 0 ? dt : 0.05f);
            for (int i = 0; i < 3; ++i) {
                const Metaball& b = field.balls[i];
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(b.pos[a], -hi) << "dt " << dt << " step " << step << " ball " << i << " axis " << a;
                    EXPECT_LE(b.pos[a], hi) << "dt " << dt << " step " << step << " ball " << i << " axis " << a;
                    EXPECT_TRUE(std::isfinite(b.vel[a])) << "dt " << dt << " step " << step << " ball " << i;
                }
                EXPECT_TRUE(b.timer >= 0 && b.timer <= 1) << "dt " << dt << " step " << step << " ball " << i;
            }
        }
    }
}
