/*
 * Queues screenshot requests and writes them later from the back buffer. ofSaveScreen resolves the
 * path under data/, checks that FreeImage can write a 24-bit image for the extension, and appends
 * a Request. The display callback calls ofTakeRequestedScreenshots between draw() and the swap; it
 * reads the window once per request into a new bitmap, saves it and then empties the queue.
 * ofSaveFrame shares one counter across all its calls.
 */
#include "ofImage.h"

#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofUtils.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <vector>

namespace {

// The format is found once, at request time, so the write does not look at the extension again.
struct Request {
    std::string path;
    FREE_IMAGE_FORMAT format;
};

// Advances after every ofSaveFrame call, whether or not the request was accepted.
int saveFrameCounter_ = 0;
std::vector<Request> requests_;

void reportUnwritable(const std::string& path, const char* cause) {
    ofLog(OF_LOG_ERROR, "ofSaveScreen: cannot write \"" + path + "\": " + cause);
}

void writeScreen(const Request& request, int w, int h) {
    // On allocation failure nothing is read and the request is dropped after one error line.
    FIBITMAP* image = FreeImage_Allocate(w, h, 24);
    if (!image) {
        reportUnwritable(request.path, "out of memory");
        return;
    }
    // FreeImage keeps rows bottom-up and 4-byte aligned, as glReadPixels delivers
    // them with the default pack alignment, so the window reads straight into the
    // bitmap and stays upright. Its byte order within a pixel follows the platform.
    GLenum order = FI_RGBA_RED == 2 ? GL_BGR : GL_RGB;
    // Both pushes are popped after the read, so the application's pack state and read buffer come
    // back unchanged.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, order, GL_UNSIGNED_BYTE, FreeImage_GetBits(image));
    glPopAttrib();
    glPopClientAttrib();

    if (!FreeImage_Save(request.format, image, request.path.c_str()))
        reportUnwritable(request.path, "the file could not be written");
    // Runs whether or not the save succeeded.
    FreeImage_Unload(image);
}

}  // namespace

void ofSaveScreen(const std::string& filename) {
    std::string path = ofToDataPath(filename);
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    // A rejected name is logged here and never queued.
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format) ||
        !FreeImage_FIFSupportsExportBPP(format, 24)) {
        reportUnwritable(path, "no 24-bit image type for this file extension");
        return;
    }
    requests_.push_back({path, format});
}

void ofSaveFrame() {
    ofSaveScreen(std::to_string(saveFrameCounter_) + ".png");
    saveFrameCounter_++;
}

bool ofScreenshotsRequested() { return !requests_.empty(); }

void ofTakeRequestedScreenshots() {
    if (requests_.empty()) return;
    // Read once, so every request taken in one frame has the same size.
    int w = ofGetWidth(), h = ofGetHeight();
    for (const Request& request : requests_) writeScreen(request, w, h);
    // Cleared only after all writes, and a failed write is not tried again.
    requests_.clear();
}
