#pragma once

// The video and audio player library the players build on.

namespace velmo {

// Checks that the library can start here: sets the C library's number format to "C", as the
// library requires, then creates and starts an instance without video or audio output and ends
// it again. Throws std::runtime_error naming what failed; start-up logs that media playback is
// unavailable and goes on.
void initializeMediaEngine();

} // namespace velmo
