#pragma once
// Screenshots of the whole window as upright 8-bit RGB images through FreeImage.
//
// A screenshot is asked for between frames (from a key handler) and taken by the
// display callback after draw() and before the buffers swap, from the back buffer,
// which then holds the frame about to be shown. After a swap the back buffer's
// contents are undefined: drivers that flip buffers leave a stale frame or garbage
// there, so reading it between frames is not reliable.
#include <string>

// Asks for the next frame to be written to ofToDataPath(filename), format from the
// extension; an existing file is replaced. A file name without a 24-bit image type
// gives one OF_ERROR line at once and asks for nothing; a file that cannot be written
// gives one OF_ERROR line naming it when the frame is taken.
void ofSaveScreen(const std::string& filename);
// ofSaveScreen of "<counter>.png"; the counter starts at 0 and advances after every
// attempt, so asking twice before a frame gives two files of that frame.
void ofSaveFrame();

// Run-loop side: true while a screenshot has been asked for and not yet taken.
bool ofScreenshotsRequested();
// Run-loop side: writes every screenshot asked for so far, in the order asked, from
// the back buffer as it stands and at the window's current size. The display
// callback calls it after draw() and before the swap.
void ofTakeRequestedScreenshots();
