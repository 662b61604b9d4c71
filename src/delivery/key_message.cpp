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

// A click that missed, a dialog that never came or a chat switched by the operator all leave another chat
// (or none) in front: only the caption tells.
ChatAnswer confirm_buyer(const BuyerChat& chat, const std::string& buyer_nick) {
  if (!chat.confirm) return {};
  std::string caption = im::chat_caption(chat.ws, chat.im);
  if (im::caption_names(caption, buyer_nick)) return {};
  return {ChatResult::wrong_chat, std::move(caption)};
}

}  // namespace

bool im_windows_alive(im::WindowSystem& ws, const im::ImWindows& im) {
  return im::windows_alive(ws, {im.toolbar, im.chat_input, im.send_pane});
}

ChatAnswer open_chat(const BuyerChat& chat, const std::string& buyer_nick) {
  if (im::open_buyer_chat(chat.ws, chat.im, buyer_nick, chat.timing, chat.waits) ==
      im::ChatOutcome::verification_required)
    return {ChatResult::verification_required};
  if (chat.waits.cancelled()) return {ChatResult::abandoned};
  if (!all_windows_alive(chat)) return {ChatResult::im_closed};
  return confirm_buyer(chat, buyer_nick);
}

ChatAnswer send_in_chat(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text) {
  if (!send_windows_alive(chat)) return {ChatResult::im_closed};
  if (ChatAnswer other = confirm_buyer(chat, buyer_nick); other.result != ChatResult::done) return other;
  im::send_chat_message(chat.ws, chat.im, text);
  // A window gone right after the send may have taken the message with it.
  return {send_windows_alive(chat) ? ChatResult::done : ChatResult::im_closed};
}

ChatAnswer send_key_message(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text) {
  if (!all_windows_alive(chat)) return {ChatResult::im_closed};
  ChatAnswer opened = open_chat(chat, buyer_nick);
  return opened.result == ChatResult::done ? send_in_chat(chat, buyer_nick, text) : opened;
}

}  // namespace varnel::delivery
