#pragma once
// ofxCvGrayscaleImage: an 8-bit one-channel image over OpenCV. Pixels are rows of
// width bytes without gaps, row 0 first. Calls with a size other than the allocated
// one, or before allocate, are refused with an OF_ERROR line and change nothing.
#include <vector>

class ofxCvGrayscaleImage {
public:
    ofxCvGrayscaleImage();
    ~ofxCvGrayscaleImage();  // releases the image storage

    // w x h zero bytes; a second allocate replaces the first image.
    void allocate(int w, int h);
    // Copies w x h bytes, rows of w bytes.
    void setFromPixels(const unsigned char* pixels, int w, int h);
    // In place: OpenCV's Gaussian smoothing with a value x value aperture (value odd
    // and positive), both sigmas 0 so the sigma follows from the aperture; borders as
    // cvSmooth (the edge pixels repeated).
    void blurGaussian(int value);
    // w x h bytes, rows of w bytes without gaps; owned by the image, valid until the next call.
    unsigned char* getPixels();

    int width, height;

private:
    std::vector<unsigned char> pixels;
};
