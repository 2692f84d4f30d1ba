// Answers from a stream, and from standard input that is a pipe: the
// answer lines are read as from a terminal.
#include "surface/mesh/stdin_answers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

FILE *stream_of(const std::string &text) {
  FILE *f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

TEST(StdinAnswers, CharAnswers) {
  struct Case {
    const char *input;
    int case_sensitive;
    const char *allowed;
    int want;
  } cases[] = {
      {"\n", 0, "csp", 'c'},    {"Save\n", 0, "csp", 's'}, {"x\np\n", 0, "csp", 'p'},
      {"  p\n", 0, "csp", 'c'}, {"S\ns\n", 1, "csp", 's'}, {"Q\n", 0, nullptr, 'q'},
      {"", 0, "csp", 'c'},      {"x\n", 0, "csp", 'c'},  // end of input after a refusal: the default
  };
  for (const Case &c : cases) {
    FILE *f = stream_of(c.input);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PLIV_ReadCharStream(f, 'c', c.case_sensitive, c.allowed), c.want) << c.input;
    const std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    if (std::string(c.input).find('x') != std::string::npos) {
      EXPECT_NE(out.find("bad input, try again: "), std::string::npos);
    }
  }
}

TEST(StdinAnswers, NumberAnswers) {
  float v[3] = {9, 9, 9};
  FILE *f = stream_of("1.5, -2\t7 8\n1 2\n\n");
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 3), 3);
  EXPECT_FLOAT_EQ(v[0], 1.5f);
  EXPECT_FLOAT_EQ(v[1], -2.0f);
  EXPECT_FLOAT_EQ(v[2], 7.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 3), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Expected to read 3 elements, read only 2."),
            std::string::npos);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::fclose(f);

  f = stream_of(std::string(999, '1') + "\n" + std::string(1000, '2') + "\n3\n");
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 1), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No more than 999 characters are allowed on stdin."),
            std::string::npos);
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 1), 1);  // the over-long line was dropped whole
  EXPECT_FLOAT_EQ(v[0], 3.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReadNumStream(f, v, 1), -1);  // end of input before a line end
  testing::internal::GetCapturedStderr();
  std::fclose(f);
}

TEST(StdinAnswers, PipedInputIsRead) {
  // Standard input becomes a pipe that holds the answers.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "s\n1 2\n", 6), 6);
  const int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  std::clearerr(stdin);  // an end of input met before (another test) is forgotten
  EXPECT_EQ(PLIV_ReadCharStdin('C', 0, "csp"), 's');
  float v[2] = {5, 5};
  EXPECT_EQ(PLIV_ReadNumStdin(v, 2), 2);
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 2.0f);
}

}  // namespace
