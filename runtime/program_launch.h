// Starting an outside program (a text editor, a web browser, an HTTP
// client) with an argument vector: no shell ever sees the program name or
// its arguments, so blanks, quotes, ';', '&' or '$' in a file name or an
// address reach the program literally.  Standard input comes from
// /dev/null.
#pragma once

#include <string>
#include <vector>

// Starts prog with the arguments in the background (detached: nobody has
// to wait for it).  prog is a path or a name looked up on PATH.  Returns 0
// when the program started, -1 after an error message naming the program
// when it cannot be found or run.
int THD_launch_program(const char* prog, const std::vector<std::string>& args);

// Runs prog with the arguments and waits for it, at most limit_s seconds
// (then it is killed).  Standard output and error go to out_fd when it is
// 0 or more, else to /dev/null.  Returns the exit status (0..255), -1
// after an error message when it could not be started or was killed by a
// signal, -2 after one when it was stopped at the time limit.
int THD_run_program(const char* prog, const std::vector<std::string>& args, int out_fd, int limit_s);
