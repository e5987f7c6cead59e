#pragma once
#include <string>

// "data/" put in front of path unless it begins with "/" or "data/".
std::string ofToDataPath(const std::string& path, bool absolute = false);
