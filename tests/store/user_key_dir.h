#pragma once
// This computer's user, as the sealed secrets see it: the folder of the user's key, for the life of the object.

#include <cstdlib>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace varnel::testing {

class UserKeyDir {
 public:
  UserKeyDir() {
    if (const char* before = std::getenv("VARNEL_KEY_DIR")) before_ = before;
    setenv("VARNEL_KEY_DIR", dir_.str().c_str(), 1);
  }
  ~UserKeyDir() {
    if (before_)
      setenv("VARNEL_KEY_DIR", before_->c_str(), 1);
    else
      unsetenv("VARNEL_KEY_DIR");
  }
  UserKeyDir(const UserKeyDir&) = delete;
  UserKeyDir& operator=(const UserKeyDir&) = delete;

  std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
  std::optional<std::string> before_;
};

}  // namespace varnel::testing
