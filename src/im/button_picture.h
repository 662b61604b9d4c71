#pragma once
// The operator's own picture of the send-to-user button: the IM client draws the button its own way, at its
// own theme and scaling, so a picture taken from the operator's screen can replace the built-in one.

#include <string>

#include "im/initialise_im.h"
#include "im/window_system.h"

namespace varnel::im {

inline constexpr Size kButtonPictureSize{72, 17};

// The picture's file in the run directory `run_dir`.
std::string button_picture_path(const std::string& run_dir);

// The bytes of the run directory's picture when it is a 72 x 17 bitmap; empty (the built-in picture) when
// there is no file, and also, with a line to `log`, when the file is no such bitmap.
std::string load_button_picture(const std::string& run_dir, const LogSink& log);

// What the screen shows in the 72 x 17 area centred on the pointer, shifted inside the screen when the
// pointer is near its edge; empty when the screen gives no such area.
ScreenPixels capture_button_picture(WindowSystem& ws);

// Stores the picture as the run directory's picture file. The old file is replaced only by a complete new
// one, so a failure at any moment leaves either of the two whole.
bool save_button_picture(const std::string& run_dir, const ScreenPixels& picture);

}  // namespace varnel::im
