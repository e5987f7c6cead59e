/*
 * Wraps one OpenGL texture. allocate picks the target (a rectangle texture when allowed and
 * offered, else power-of-two 2D), creates the texture filled with zeros and stores maxS and maxT.
 * loadData writes a sub-image at the origin, and draw maps 0..maxS, 0..maxT onto a quad.
 * rectangleAllowed_ is shared by all textures and read only by allocate.
 */
#include "ofTexture.h"

#include "ofLog.h"

#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace {

// Shared by every ofTexture; changing it affects only later allocate calls.
bool rectangleAllowed_ = true;

bool driverHasRectangleTextures() {
    // Without a current context this is null, and the power-of-two path is taken.
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    if (!extensions) return false;
    // Match the whole name, not a prefix of a longer one.
    const char* name = "GL_ARB_texture_rectangle";
    size_t n = std::strlen(name);
    // A longer name that starts with the same text, such as the name followed by "_x", fails
    // endOk, so the search moves on one character past the hit.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
        bool startOk = p == extensions || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// Smallest power of two not below v, for example 300 gives 512 and 256 gives 256; v of 1 or less
// gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Sizes the zero buffer, so it must agree with the format passed to glTexImage2D.
int bytesPerPixel(GLenum format) {
    switch (format) {
        case GL_LUMINANCE:       return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB:             return 3;
        default:                 return 4;  // GL_RGBA and anything wider
    }
}

// The pixel layout that matches an internal format, for the zero fill.
GLenum formatFor(int internalFormat) {
    // Sized internal formats map to their base layout; anything not listed is filled as RGBA, four
    // bytes a texel.
    switch (internalFormat) {
        case GL_LUMINANCE: case GL_LUMINANCE8:               return GL_LUMINANCE;
        case GL_LUMINANCE_ALPHA: case GL_LUMINANCE8_ALPHA8:  return GL_LUMINANCE_ALPHA;
        case GL_RGB: case GL_RGB8:                           return GL_RGB;
        default:                                             return GL_RGBA;
    }
}

// Rows of loadData's pixels are packed; the unpack state is set to match and put back.
struct UnpackPacked {
    UnpackPacked() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // Alignment 1 matches packed rows: an RGB row 5 pixels wide is 15 bytes, and the default
        // alignment of 4 would read it as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
    // Popping in the destructor restores the unpack state on every exit from the scope.
    ~UnpackPacked() { glPopClientAttrib(); }
};

}  // namespace

ofTexture::ofTexture()
    : id(0), textureTarget(GL_TEXTURE_2D), width(0), height(0), texWidth(0), texHeight(0), maxS(0), maxT(0) {}

ofTexture::~ofTexture() { clear(); }

void ofTexture::allowRectangleTextures(bool allow) { rectangleAllowed_ = allow; }

void ofTexture::allocate(int w, int h, int internalGlDataType) {
    // Clearing first deletes any earlier texture and zeroes the fields, so a refused size leaves
    // id 0 and later calls do nothing.
    clear();
    if (w <= 0 || h <= 0) {
        ofLog(OF_LOG_ERROR, "ofTexture::allocate: size " + std::to_string(w) + " x " + std::to_string(h) +
                                " is not positive");
        return;
    }
    width = w;
    height = h;
    if (rectangleAllowed_ && driverHasRectangleTextures()) {
        textureTarget = GL_TEXTURE_RECTANGLE_ARB;
        texWidth = w;
        texHeight = h;
        maxS = (float)w;  // rectangle textures are addressed in texels
        maxT = (float)h;
    } else {
        textureTarget = GL_TEXTURE_2D;
        texWidth = nextPowerOfTwo(w);
        texHeight = nextPowerOfTwo(h);
        // For w = 300 on this path: texWidth is 512 and maxS is 300 / 512, about 0.586.
        maxS = (float)w / texWidth;
        maxT = (float)h / texHeight;
    }

    GLenum format = formatFor(internalGlDataType);
    // The buffer spans the whole texture, so padding texels outside the region also start at zero;
    // the product is formed in size_t.
    std::vector<unsigned char> zeros((size_t)texWidth * texHeight * bytesPerPixel(format), 0);
    glGenTextures(1, &id);
    glBindTexture(textureTarget, id);
    glTexParameteri(textureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(textureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    {
        // The block limits the packed unpack state to this one upload.
        UnpackPacked packed;
        glTexImage2D(textureTarget, 0, internalGlDataType, texWidth, texHeight, 0, format, GL_UNSIGNED_BYTE,
                     zeros.data());
    }
    glBindTexture(textureTarget, 0);
}

void ofTexture::loadData(const unsigned char* data, int w, int h, int glDataType) {
    // Refuses a region when there is no texture or the region lies outside the size given to
    // allocate.
    if (id == 0 || w > width || h > height || w <= 0 || h <= 0) {
        ofLog(OF_LOG_ERROR, "ofTexture::loadData: " + std::to_string(w) + " x " + std::to_string(h) +
                                " does not fit the allocated " + std::to_string(width) + " x " +
                                std::to_string(height));
        return;
    }
    UnpackPacked packed;
    glBindTexture(textureTarget, id);
    // Written at offset (0, 0), so on the power-of-two path the region fills the corner that maxS
    // and maxT address.
    glTexSubImage2D(textureTarget, 0, 0, 0, w, h, glDataType, GL_UNSIGNED_BYTE, data);
    glBindTexture(textureTarget, 0);
}

void ofTexture::draw(float x, float y, float w, float h) {
    if (id == 0) return;
    glEnable(textureTarget);
    glBindTexture(textureTarget, id);
    // Modulate multiplies each texel by the current colour, so ofSetColor tints the draw.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    // Texture coordinate (0, 0) sits at (x, y); with the y-down screen set-up, texel row 0 is
    // drawn at the top.
    glTexCoord2f(0, 0);       glVertex2f(x, y);
    glTexCoord2f(maxS, 0);    glVertex2f(x + w, y);
    glTexCoord2f(maxS, maxT); glVertex2f(x + w, y + h);
    glTexCoord2f(0, maxT);    glVertex2f(x, y + h);
    glEnd();
    glBindTexture(textureTarget, 0);
    glDisable(textureTarget);
}

void ofTexture::clear() {
    // After this the id is 0, so a second call, or the destructor after an explicit clear, deletes
    // nothing.
    if (id != 0) glDeleteTextures(1, &id);
    id = 0;
    width = height = texWidth = texHeight = 0;
    maxS = maxT = 0;
}
