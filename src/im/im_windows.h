#pragma once
// The IM client's windows that sending a chat message needs, as the last initialisation found them.

#include "im/window_system.h"

namespace varnel::im {

struct ImWindows {
  WindowHandle send_pane = 0;      // the chat window's pane that sends the input on Return
  WindowHandle chat_input = 0;     // the message input ("RichEditComponent")
  WindowHandle toolbar = 0;        // the chat window's toolbar ("ToolBarPlus")
  Point send_to_user_point{0, 0};  // the send-to-user button in toolbar client coordinates; (-1, -1): not found
  WindowHandle chat = 0;           // the top-level chat window, whose caption names the partner

  // An initialisation found the chat input, the toolbar and its button: a chat can be opened and sent to.
  bool known() const { return chat_input != 0 && toolbar != 0 && !(send_to_user_point == Point{-1, -1}); }

  friend bool operator==(const ImWindows&, const ImWindows&) = default;
};

}  // namespace varnel::im
