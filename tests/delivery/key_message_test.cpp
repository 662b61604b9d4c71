// The one step that types a key: it goes into the chat window only while its caption names the buyer, whatever
// the simulated IM client does wrong between opening the chat and typing.

#include <gtest/gtest.h>

#include "delivery/key_message.h"
#include "hooked_window_system.h"
#include "im/initialise_im.h"
#include "sandbox/im/sim_im_client.h"
#include "temp_dir.h"

namespace varnel::testing {
namespace {

using delivery::ChatResult;
using Lines = std::vector<std::string>;

// The simulated client with `faults`, its one chat window showing "老顾客", found by initialisation.
struct ImClient {
  explicit ImClient(const sandbox::ImFaults& faults) : client(desktop, dir.path(), faults) {
    chat = client.open_chat_window({{300, 120}, {100, 5}, "老顾客"});
    initialised = im::initialise_im(desktop, windows, "seller", {}) == im::ImInitOutcome::succeeded;
    ws.set_hook([this](const WsCall& call) {
      if (call.kind == WsCall::post) client.wait_idle();
    });
    timing.chat_open_wait_ms = 0;  // the hook waits for the client's answer instead
  }
  delivery::BuyerChat buyer_chat(bool confirm = true) { return {ws, windows, timing, waits, confirm}; }
  TempDir dir;
  sandbox::SimDesktop desktop;
  sandbox::SimImClient client;
  HookedWindowSystem ws{desktop};
  sandbox::ChatWindowHandles chat;
  im::ImWindows windows;
  bool initialised = false;
  Timing timing;
  im::CancelToken waits;
};

TEST(KeyMessage, GoesOnlyIntoAChatWhoseCaptionNamesTheBuyer) {
  struct Case {
    const char* name;
    sandbox::ImFaults faults;
    bool confirm;
    ChatResult result;
    const char* caption;  // what the check saw instead of the buyer
    Lines transcript;
  };
  const Case cases[] = {
      {"the buyer's chat", {}, true, ChatResult::done, "", {"买家小王\t卡密"}},
      {"a click that missed", {.misclick = 1}, true, ChatResult::wrong_chat, "老顾客", {}},
      {"no dialog", {.no_dialog = 1}, true, ChatResult::wrong_chat, "老顾客", {}},
      // The client has chatted with nobody else yet: a stranger's chat opens.
      {"another buyer's chat opened", {.wrong_chat = 1}, true, ChatResult::wrong_chat, "陌生买家", {}},
      // Confirmed when opened, switched before the key is typed: caught by the second look.
      {"switched after the look", {.switch_chat = 1}, true, ChatResult::wrong_chat, "陌生买家", {}},
      // Switched off, the key goes into whatever chat is in front: the operator's choice.
      {"the check off", {.misclick = 1}, false, ChatResult::done, "", {"老顾客\t卡密"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImClient im(c.faults);
    ASSERT_TRUE(im.initialised);
    bool typed = false;
    im.ws.set_hook([&](const WsCall& call) {
      if (call.kind == WsCall::post) im.client.wait_idle();
      typed = typed || (call.kind == WsCall::set_text && call.window == im.windows.chat_input);
    });
    const delivery::ChatAnswer answer = delivery::send_key_message(im.buyer_chat(c.confirm), "买家小王", "卡密");
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.caption, c.caption);
    EXPECT_EQ(im.client.transcript(), c.transcript);
    EXPECT_EQ(typed, c.result == ChatResult::done);
  }
}

// A delivery opens the chat, consigns, and only then types: the chat is confirmed at both ends.
TEST(KeyMessage, AChatSwitchedBetweenOpeningAndTypingGetsNothing) {
  ImClient im({});
  ASSERT_TRUE(im.initialised);
  ASSERT_EQ(delivery::open_chat(im.buyer_chat(), "买家小王").result, ChatResult::done);
  im.client.switch_chat(im.chat.chat, "老顾客");  // the operator, meanwhile
  const delivery::ChatAnswer sent = delivery::send_in_chat(im.buyer_chat(), "买家小王", "卡密");
  EXPECT_EQ(sent.result, ChatResult::wrong_chat);
  EXPECT_EQ(sent.caption, "老顾客");
  EXPECT_TRUE(im.client.transcript().empty());
  EXPECT_EQ(im.client.chat_input_text(im.chat.chat), "");
}

}  // namespace
}  // namespace varnel::testing
