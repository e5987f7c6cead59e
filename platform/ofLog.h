#pragma once
// Log lines on standard output: a level prefix ("OF_WARNING: ", "OF_ERROR: ", ...)
// then the message; levels below OF_LOG_WARNING are dropped.
#include <string>

enum ofLogLevel { OF_LOG_VERBOSE, OF_LOG_NOTICE, OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR };

void ofLog(ofLogLevel level, const std::string& message);
