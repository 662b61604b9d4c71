#include "delivery/key_message.h"

#include "im/buyer_chat.h"
#include "im/window_actions.h"

namespace varnel::delivery {

ChatResult open_chat(const BuyerChat& chat, const std::string& buyer_nick) {
  if (im::open_buyer_chat(chat.ws, chat.im, buyer_nick, chat.timing, chat.waits) ==
      im::ChatOutcome::verification_required)
    return ChatResult::verification_required;
  if (chat.waits.cancelled()) return ChatResult::abandoned;
  if (!im::windows_alive(chat.ws, {chat.im.toolbar, chat.im.chat_input, chat.im.send_pane}))
    return ChatResult::im_closed;
  return ChatResult::done;
}

ChatResult send_in_chat(const BuyerChat& chat, const std::string& text) {
  if (!im::windows_alive(chat.ws, {chat.im.chat_input, chat.im.send_pane})) return ChatResult::im_closed;
  im::send_chat_message(chat.ws, chat.im, text);
  return im::windows_alive(chat.ws, {chat.im.chat_input, chat.im.send_pane}) ? ChatResult::done : ChatResult::im_closed;
}

ChatResult send_key_message(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text) {
  if (!im::windows_alive(chat.ws, {chat.im.toolbar, chat.im.chat_input, chat.im.send_pane}))
    return ChatResult::im_closed;
  const ChatResult opened = open_chat(chat, buyer_nick);
  return opened == ChatResult::done ? send_in_chat(chat, text) : opened;
}

}  // namespace varnel::delivery
