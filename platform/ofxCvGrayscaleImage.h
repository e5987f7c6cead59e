#pragma once
// ofxCvGrayscaleImage: an 8-bit one-channel image over OpenCV.

class ofxCvGrayscaleImage {
public:
    ofxCvGrayscaleImage();
    ~ofxCvGrayscaleImage();  // releases the image storage

    void allocate(int w, int h);
    // Copies w x h bytes, rows of w bytes.
    void setFromPixels(const unsigned char* pixels, int w, int h);
    // In place: OpenCV's Gaussian smoothing with a value x value aperture (value odd),
    // both sigmas 0 so the sigma follows from the aperture; borders as cvSmooth.
    void blurGaussian(int value);
    // w x h bytes, rows of w bytes without gaps; owned by the image, valid until the next call.
    unsigned char* getPixels();

    int width, height;
};
