#pragma once
// A process whose GB18030 converter cannot be loaded, as on a system that lacks it: iconv is pointed at a
// configuration that names GB18030 modules that do not exist. A process loads its converter configuration
// once, so the check runs in a fresh run of the test program (a death test in its "threadsafe" style).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "temp_dir.h"

namespace varnel::testing {

// `check` prints what went wrong and returns whether all was well. Nothing of the test may have
// converted text before this call.
inline void expect_with_broken_gb18030(const std::function<bool()>& check) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = false;
        {
          TempDir config;
          std::ofstream(config.path() / "gconv-modules") << "module\tGB18030//\tINTERNAL\tMISSING\t1\n"
                                                            "module\tINTERNAL\tGB18030//\tMISSING\t1\n";
          setenv("GCONV_PATH", config.str().c_str(), 1);
          ok = check();
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace varnel::testing
