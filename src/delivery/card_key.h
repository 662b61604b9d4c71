#pragma once

#include <string>

namespace varnel::delivery {

struct CardKey {
  long long item_id = 0;
  long long key_id = 0;
  std::string account;
  std::string password;
};

}  // namespace varnel::delivery
