#pragma once
// The main window's pictures, decoded once from the bytes the program stores.

#include <QIcon>
#include <QImage>

namespace varnel::app {

struct FaceArtwork {
  QImage background;       // 700 x 521; RGB(255,0,255) outside the window
  QImage face_icon;        // the program icon at the face's 18 x 18
  QImage caption_buttons;  // minimise above close, each in its normal, hover and pressed looks
};

// A picture that does not decode comes back null, and the face goes without it.
FaceArtwork decode_face_artwork();

// The program icon with all its sizes, for the windows.
QIcon program_icon();

}  // namespace varnel::app
