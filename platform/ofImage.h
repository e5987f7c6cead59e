#pragma once
// Screenshots of the whole window as upright 8-bit RGB images through FreeImage.
#include <string>

// Writes the window to ofToDataPath(filename), format from the extension; an existing
// file is replaced. A file that cannot be written gives one OF_ERROR line naming it.
void ofSaveScreen(const std::string& filename);
// ofSaveScreen of "<counter>.png"; the counter starts at 0 and advances after every attempt.
void ofSaveFrame();
