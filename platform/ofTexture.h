#pragma once
// ofTexture: one OpenGL texture. A rectangle texture of exactly w x h where the
// driver offers one, else a 2D texture of the next powers of two with its texture
// coordinates scaled to the w x h region. Linear filtering, clamp to edge, modulate.
#include <GL/gl.h>

class ofTexture {
public:
    ofTexture();
    ~ofTexture();  // releases the GL texture

    void allocate(int w, int h, int internalGlDataType);
    // Replaces texels from (0, 0); row 0 of data becomes texel row 0.
    void loadData(const unsigned char* data, int w, int h, int glDataType);
    // Quad (x, y)-(x + w, y + h) in the current model-view; texel row 0 along y,
    // column 0 along x. Enables and binds the texture only for the draw.
    void draw(float x, float y, float w, float h);
    void clear();
};
