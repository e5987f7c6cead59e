#pragma once
// Everything the application uses of the platform layer.
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofPoint.h"
#include "ofTexture.h"
#include "ofTime.h"
#include "ofUtils.h"
