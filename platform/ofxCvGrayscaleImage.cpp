/*
 * Holds a grayscale image as a tight byte vector. allocate sets the size that setFromPixels must
 * match exactly, and blurGaussian filters the vector in place through an OpenCV header that shares
 * its memory.
 */
#include "ofxCvGrayscaleImage.h"

#include "ofLog.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>

namespace {

std::string sizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

ofxCvGrayscaleImage::ofxCvGrayscaleImage() : width(0), height(0) {}

ofxCvGrayscaleImage::~ofxCvGrayscaleImage() {}

void ofxCvGrayscaleImage::allocate(int w, int h) {
    // A refused size keeps the previous image and size untouched.
    if (w <= 0 || h <= 0) {
        ofLog(OF_LOG_ERROR, "ofxCvGrayscaleImage::allocate: size " + sizeText(w, h) + " is not positive");
        return;
    }
    pixels.assign((size_t)w * h, 0);
    width = w;
    height = h;
}

void ofxCvGrayscaleImage::setFromPixels(const unsigned char* source, int w, int h) {
    // Needs an exact size match; a smaller image is refused too, not copied into a corner.
    if (pixels.empty() || w != width || h != height) {
        ofLog(OF_LOG_ERROR, "ofxCvGrayscaleImage::setFromPixels: " + sizeText(w, h) + " does not match the image's " +
                                sizeText(width, height));
        return;
    }
    // Copies width times height bytes, which is pixels.size().
    std::memcpy(pixels.data(), source, pixels.size());
}

void ofxCvGrayscaleImage::blurGaussian(int value) {
    if (pixels.empty()) {
        ofLog(OF_LOG_ERROR, "ofxCvGrayscaleImage::blurGaussian: the image is not allocated");
        return;
    }
    // 5 is accepted; 4, 0 and -3 are refused with no change.
    if (value <= 0 || value % 2 == 0) {
        ofLog(OF_LOG_ERROR, "ofxCvGrayscaleImage::blurGaussian: aperture " + std::to_string(value) +
                                " is not odd and positive");
        return;
    }
    // cvSmooth's Gaussian mode is GaussianBlur with the border pixels replicated.
    cv::Mat image(height, width, CV_8UC1, pixels.data());
    cv::GaussianBlur(image, image, cv::Size(value, value), 0, 0, cv::BORDER_REPLICATE);
}

unsigned char* ofxCvGrayscaleImage::getPixels() { return pixels.data(); }
