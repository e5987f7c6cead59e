#pragma once
#include <string>

// "data/" put in front of path unless it begins with "/" or "data/". With absolute
// true a relative result is further put behind the current working directory.
std::string ofToDataPath(const std::string& path, bool absolute = false);
