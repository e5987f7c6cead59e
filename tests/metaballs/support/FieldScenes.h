#pragma once
// Ball scenes and read-outs of a MetaballField's grids for the metaball tests and the
// benchmark. Scenes are in field units, well inside the cube unless named otherwise.

#include "MetaballField.h"

#include <string>
#include <vector>

struct BallScene {
    std::string name;
    std::vector<ofPoint> positions;
    std::vector<float> strengths;
};

// Two hand-like clusters of 21 balls (left hand first): a wrist and five fingers of
// four joints each, thumb spread sideways, fingers fanned and curled toward +z.
std::vector<ofPoint> handPositions();
// handPositions() with every strength 0.147: the piece's base strength.
BallScene handsScene();
// The scenes that tracking must draw exactly as a full sweep does, at grid 120.
std::vector<BallScene> trackingScenes();
// Position of grid point index g at grid n, as the polygonisation computes it.
float gridCoordinate(int g, int n);

// Sizes a field built for scene.positions.size() balls to grid 120, builds the
// neighbour table and hands it the scene.
void loadScene(MetaballField& field, const BallScene& scene);

// Clears the frame state as render() does, then polygonises every voxel of the grid.
void sweepAllVoxels(MetaballField& field);
// Case index of voxel (x, y, z) from the energies cached this frame.
int cachedCaseIndex(const MetaballField& field, int x, int y, int z);
// Voxels in state voxelPolygonised.
long long polygonisedVoxelCount(const MetaballField& field);
// Triangles that the polygonised voxels' cases list.
long long polygonisedTriangleCount(const MetaballField& field);
// Grid points whose energy this frame came from the field (pointDone, not border).
long long evaluatedPointCount(const MetaballField& field);
