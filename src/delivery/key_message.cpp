#include "delivery/key_message.h"

#include "im/buyer_chat.h"
#include "im/window_actions.h"

namespace varnel::delivery {
namespace {

// The windows a send types into and clicks; opening a chat needs the toolbar as well.
bool send_windows_alive(const BuyerChat& chat) {
  return im::windows_alive(chat.ws, {chat.im.chat_input, chat.im.send_pane});
}
bool all_windows_alive(const BuyerChat& chat) { return im_windows_alive(chat.ws, chat.im); }

}  // namespace

bool im_windows_alive(im::WindowSystem& ws, const im::ImWindows& im) {
  return im::windows_alive(ws, {im.toolbar, im.chat_input, im.send_pane});
}

ChatResult open_chat(const BuyerChat& chat, const std::string& buyer_nick) {
  if (im::open_buyer_chat(chat.ws, chat.im, buyer_nick, chat.timing, chat.waits) ==
      im::ChatOutcome::verification_required)
    return ChatResult::verification_required;
  if (chat.waits.cancelled()) return ChatResult::abandoned;
  return all_windows_alive(chat) ? ChatResult::done : ChatResult::im_closed;
}

ChatResult send_in_chat(const BuyerChat& chat, const std::string& text) {
  if (!send_windows_alive(chat)) return ChatResult::im_closed;
  im::send_chat_message(chat.ws, chat.im, text);
  // A window gone right after the send may have taken the message with it.
  return send_windows_alive(chat) ? ChatResult::done : ChatResult::im_closed;
}

ChatResult send_key_message(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text) {
  if (!all_windows_alive(chat)) return ChatResult::im_closed;
  const ChatResult opened = open_chat(chat, buyer_nick);
  return opened == ChatResult::done ? send_in_chat(chat, text) : opened;
}

}  // namespace varnel::delivery
