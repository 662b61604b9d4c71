#pragma once
// The one way a card key reaches its buyer: the buyer's chat opened in the IM client, the windows checked,
// the chat window's caption confirmed to name the buyer, the message sent. A delivery opens the chat before
// consigning and sends after it (confirming the chat again: the operator may have switched chats meanwhile);
// an owed message and a resend from the sales page do both at once.

#include <string>

#include "base/timing.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "im/window_system.h"

namespace varnel::delivery {

enum class ChatResult {
  done,                   // the chat is open, or the message went out
  verification_required,  // the buyer takes chats from friends only: nothing sent
  wrong_chat,             // the chat window does not name the buyer: nothing sent
  im_closed,              // the IM windows are gone (right after a send, the message may have gone with them)
  abandoned,              // the waits were ended (exit): nothing sent, and the chat in front may be another's
};

struct ChatAnswer {
  ChatResult result = ChatResult::done;
  std::string caption{};  // wrong_chat: what the chat window's caption said instead
};

struct BuyerChat {
  im::WindowSystem& ws;
  im::ImWindows im;
  Timing timing;  // a copy: a pass takes the settings in force when it starts
  const im::CancelToken& waits;
  bool confirm = true;  // the chat window's caption must name the buyer (off for a client whose caption does not)
};

// Whether every IM window the initialisation found is still there.
bool im_windows_alive(im::WindowSystem& ws, const im::ImWindows& im);
// Opens the buyer's chat (two waits of chat_open_wait_ms), checks that every IM window is still there and that
// the chat window names the buyer.
ChatAnswer open_chat(const BuyerChat& chat, const std::string& buyer_nick);
// Sends the text into the chat in front once it is confirmed to be the buyer's, and tells whether the windows
// outlived the send.
ChatAnswer send_in_chat(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text);
// Both, after a look that the IM windows are there at all.
ChatAnswer send_key_message(const BuyerChat& chat, const std::string& buyer_nick, const std::string& text);

}  // namespace varnel::delivery
