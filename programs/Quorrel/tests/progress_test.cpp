// Quorrel's progress lines in a log: besides every tenth, one a minute
// after the start and then every ten minutes, each with its ETA.
#include "programs/Quorrel/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/Quorrel/options.h"

TEST(QuorrelProgress, AQuietMinuteGivesALineWithItsEta) {
  testing::internal::CaptureStderr();
  rsa_progress p;
  rsa_progress_start(&p, RSA_PROGRESS_LINE, 0, 4, "Inference", 1000, "locations");
  rsa_progress_step(&p);  // no tenth, no minute: no line
  p.start_time -= 61.0, p.last_time -= 61.0;
  rsa_progress_step(&p);  // a minute without a line
  rsa_progress_step(&p);  // just after one: none
  p.start_time -= 600.0, p.last_time -= 600.0;
  rsa_progress_step(&p);  // ten minutes: a line
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("1/1000"), std::string::npos) << err;
  EXPECT_EQ(err.find("3/1000"), std::string::npos) << err;
  EXPECT_NE(err.find("++ Quorrel [4/5] Inference: 2/1000 locations complete (0.2%); 0.03 locations/s; elapsed 1m01s; "
                     "ETA ~8h"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Inference: 4/1000 locations complete"), std::string::npos) << err;
}
