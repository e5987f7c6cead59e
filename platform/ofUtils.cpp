/*
 * Resolves file names under the data folder.
 */
#include "ofUtils.h"

#include <unistd.h>

#include <climits>

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::string ofToDataPath(const std::string& path, bool absolute) {
    // "img.png" becomes "data/img.png"; "data/img.png" and "/tmp/img.png" stay as they are.
    std::string result = (startsWith(path, "/") || startsWith(path, "data/")) ? path : "data/" + path;
    if (absolute && !startsWith(result, "/")) {
        char cwd[PATH_MAX];
        // If getcwd fails, the result stays relative.
        if (getcwd(cwd, sizeof cwd)) result = std::string(cwd) + "/" + result;
    }
    return result;
}
