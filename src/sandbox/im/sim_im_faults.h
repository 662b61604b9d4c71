#pragma once
// What can go wrong in the simulated IM client, each with its probability, so that tests and sandbox runs
// show what the program does when the chat in front is not the buyer's.

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnel::sandbox {

struct ImFaults {
  double misclick = 0;     // the click on the send-to-user button misses it
  double no_dialog = 0;    // the click lands, but the send-to-user dialog does not appear
  double wrong_chat = 0;   // the nick opens another buyer's chat
  double switch_chat = 0;  // once the program has looked at the chat it opened, another buyer's chat comes in front
  std::uint32_t seed = 1;  // the same seed, the same faults for the same steps
  friend bool operator==(const ImFaults&, const ImFaults&) = default;
};

// "misclick=P,no_dialog=P,wrong_chat=P,switch=P,seed=N": any of the keys, each at most once, in any order;
// P from 0 to 1, N a whole number. Nothing when the text is anything else.
std::optional<ImFaults> parse_im_faults(std::string_view text);

}  // namespace varnel::sandbox
