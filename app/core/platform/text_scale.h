#pragma once

// The system's text size setting as a factor (1.0 is 100 %): on Windows the "Make text bigger"
// setting of the accessibility settings (100 % to 225 %). Other desktops hand their text size to
// the application through the font resolution instead, so they answer 1.0. An unreadable setting
// answers 1.0. Toolkit-free, so the Windows side compiles in the cross-compile check.

namespace velmo::platform {

double systemTextScaleFactor();

} // namespace velmo::platform
