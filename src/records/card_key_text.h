#pragma once
// The text of a card-key file: which encoding it is in, and how it cuts into lines and each line into an
// account and a password.
//
// The cutting works on the decoded (UTF-8) text. A GBK file cut on its bytes, matching only at character
// boundaries, gives the same parts: decoding maps each character to its own UTF-8 sequence, and a UTF-8
// match can only begin at a character boundary.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::records {

// The file's bytes as UTF-8: UTF-8 (with or without a byte-order mark) when they are valid UTF-8 and not
// plain ASCII, else GB18030 (which keeps every GBK byte sequence). Nothing when they are neither, or hold a
// zero byte (no text file does; cutting the text there would silently drop the rest of the file).
std::optional<std::string> decode_card_key_text(std::string_view bytes);

// The parts of `text` cut at every `separator`, scanned from the start: each match ends a part (an empty one
// when two matches touch), and the text after the last match is a part only when it is not empty. Empty text
// has no part.
std::vector<std::string_view> split_at(std::string_view text, std::string_view separator);

struct KeyPair {
  std::string_view account;
  std::string_view password;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

// A line that cuts into exactly two parts at the separator; nothing otherwise.
std::optional<KeyPair> split_key_line(std::string_view line, std::string_view separator);

// Every line of the text (cut at CR LF) as a key, or nothing when any line is none. The keys point into `text`.
std::optional<std::vector<KeyPair>> split_key_lines(std::string_view text, std::string_view separator);

}  // namespace varnel::records
