#pragma once
// BlobVertex: one vertex of the metaball surface. pos in field coordinates; normal is a
// unit vector pointing out of the blob (toward lower energy), or the zero vector.
// Both are float[3] so they go to glVertex3fv / glNormal3fv as they are.

struct BlobVertex {
    float pos[3];
    float normal[3];
};
