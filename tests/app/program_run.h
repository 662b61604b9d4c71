#pragma once
// The program run as a separate process with the arguments, its status and what it printed.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>

namespace varnel::testing {

struct ProgramRun {
  int status;
  std::string output;
  std::string error;
};

// `input` is the program's standard input, closed after it.
inline ProgramRun run_program(const QStringList& args, const std::string& input = {}) {
  QProcess program;
  program.start(VARNEL_PROGRAM, args);
  EXPECT_TRUE(program.waitForStarted());
  program.write(input.data(), static_cast<qint64>(input.size()));
  program.closeWriteChannel();
  // A hang guard, not a timing check.
  if (!program.waitForFinished(60000)) program.kill();
  return {program.exitCode(), program.readAllStandardOutput().toStdString(),
          program.readAllStandardError().toStdString()};
}

}  // namespace varnel::testing
