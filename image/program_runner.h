// Running external programs with an argument vector (never a shell), for
// the image readers that hand files to converters and decoders.
//
// The program is found on the executable search path by the caller (or by
// execvp for a bare name); every argument reaches it literally, so blanks,
// quotes or ';' in a file name mean nothing special.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// A running program whose standard output is read through `out`.
struct mri_program_pipe {
  pid_t pid = -1;
  FILE *out = nullptr;
};

// Starts args[0] with args (standard input from /dev/null, standard output
// into a pipe). True with *pp filled on success; false (and a message
// naming the program) when the program cannot be started.
bool mri_program_start(const std::vector<std::string> &args, mri_program_pipe *pp);

// Closes the pipe and waits for the program; its exit status (0..255), or
// -1 when it did not end normally or was never started.
int mri_program_finish(mri_program_pipe *pp);

// Runs args to completion with standard output sent to standard error
// (standard input from /dev/null); the exit status, 127 when the program
// could not be run, -1 when it ended abnormally.
int mri_program_run(const std::vector<std::string> &args);
