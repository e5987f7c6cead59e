/*
 * Writes warning, error and fatal lines to standard output, flushed at once.
 */
#include "ofLog.h"

#include <cstdio>

namespace {

// Indexed by ofLogLevel.
constexpr const char* levelPrefix[] = {
    "OF_VERBOSE: ", "OF_NOTICE: ", "OF_WARNING: ", "OF_ERROR: ", "OF_FATAL_ERROR: ",
};

}  // namespace

void ofLog(ofLogLevel level, const std::string& message) {
    // This also keeps the levelPrefix index in range.
    if (level < OF_LOG_WARNING || level > OF_LOG_FATAL_ERROR) return;
    std::printf("%s%s\n", levelPrefix[level], message.c_str());
    std::fflush(stdout);
}
