#pragma once
// tests/alerts/smtp_sink.py as a child process on a free loopback port, ended with the object.

#include <sys/types.h>

#include <string>

#include "temp_dir.h"

namespace varnel::testing {

class SmtpSink {
 public:
  SmtpSink(const std::string& user, const std::string& password);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // Empty when the server is up; else why not.
  const std::string& failure() const { return failure_; }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // The n-th message taken (from 1), as the sink wrote it; empty while there is none.
  std::string message(int n) const;

 private:
  TempDir folder_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace varnel::testing
