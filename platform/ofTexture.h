#pragma once
// ofTexture: one OpenGL texture. A rectangle texture of exactly w x h where the
// driver offers one (GL_ARB_texture_rectangle), else a 2D texture of the next powers
// of two with its texture coordinates scaled to the w x h region. Linear filtering,
// clamp to edge, modulate. Texels start out zero. Needs a current GL context for
// every call but the constructor; the destructor needs one only after allocate.
#include <GL/gl.h>

class ofTexture {
public:
    ofTexture();
    ~ofTexture();  // releases the GL texture
    // Not copyable: a copy would hold the same GL texture and release it a second time.
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;

    // internalGlDataType: GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA. A second
    // allocate replaces the first texture.
    void allocate(int w, int h, int internalGlDataType);
    // Replaces texels from (0, 0); row 0 of data becomes texel row 0. data holds w x h
    // pixels of unsigned bytes in glDataType's layout, rows without padding. A region
    // larger than the allocated one is refused with an OF_ERROR line.
    void loadData(const unsigned char* data, int w, int h, int glDataType);
    // Quad (x, y)-(x + w, y + h) in the current model-view; texel row 0 along y,
    // column 0 along x. Enables and binds the texture only for the draw.
    void draw(float x, float y, float w, float h);
    void clear();

    // For tests: false makes later allocations take the power-of-two path even where
    // rectangle textures exist.
    static void allowRectangleTextures(bool allow);

    // Read-only state, for the draw and for tests.
    GLuint textureId() const { return id; }
    GLenum target() const { return textureTarget; }
    int textureWidth() const { return texWidth; }    // allocated texels, >= width
    int textureHeight() const { return texHeight; }

private:
    GLuint id;
    GLenum textureTarget;
    int width, height;         // the region handed to allocate
    int texWidth, texHeight;   // the texture's own size
    float maxS, maxT;          // texture coordinates of the region's far corner
};
