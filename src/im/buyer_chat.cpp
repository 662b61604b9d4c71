#include "im/buyer_chat.h"

#include "im/find_top_window.h"

#include "im/window_actions.h"
#include "im/window_messages.h"

namespace varnel::im {
namespace {

constexpr const char* kDialogClass = "#32770";

void press_return(WindowSystem& ws, WindowHandle window) {
  ws.post_message(window, kWmKeyDown, kVkReturn, kReturnKeyLParam);
}

}  // namespace

void enter_nick(WindowSystem& ws, std::string_view buyer_nick) {
  const WindowHandle dialog = find_top_window(ws, "", kDialogClass, kSendToUserTitle);
  if (dialog == -1) return;
  const WindowHandle field = ws.find_window_ex(dialog, 0, "EditComponent");
  ws.send_set_text(field, buyer_nick);
  press_return(ws, field);
}

ChatOutcome open_buyer_chat(WindowSystem& ws, const ImWindows& im, std::string_view buyer_nick, const Timing& timing,
                            const CancelToken& cancel) {
  post_click(ws, im.toolbar, im.send_to_user_point.x, im.send_to_user_point.y, ClickAction::click);
  ws.pump_delay(timing.chat_open_wait_ms, cancel);
  enter_nick(ws, buyer_nick);
  ws.pump_delay(timing.chat_open_wait_ms, cancel);

  const WindowHandle message_box = find_top_window(ws, "", kDialogClass, kImMessageBoxTitle);
  if (message_box > 0) {
    close_window_if_any(ws, message_box);
    enter_nick(ws, buyer_nick);
  }
  const WindowHandle add_friend = find_top_window(ws, "", kDialogClass, kAddFriendTitle);
  if (add_friend > 0) {
    close_window_if_any(ws, add_friend);
    return ChatOutcome::verification_required;
  }
  return ChatOutcome::ready;
}

std::string chat_caption(WindowSystem& ws, const ImWindows& im) { return ws.window_text(im.chat); }

bool caption_names(std::string_view caption, std::string_view buyer_nick) {
  if (buyer_nick.empty() || !caption.starts_with(buyer_nick)) return false;
  const std::string_view rest = caption.substr(buyer_nick.size());
  return rest.empty() || rest.starts_with(kCaptionSeparator);
}

void send_chat_message(WindowSystem& ws, const ImWindows& im, std::string_view text) {
  ws.send_set_text(im.chat_input, text);
  press_return(ws, im.send_pane);
}

}  // namespace varnel::im
