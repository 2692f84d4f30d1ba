// Message switches of the recursive filters and their derived operations.
// Three process-wide flags, all off at start: the gradient-maxima flag
// (gradient_maxima.h), the buffer-filter flag (recursive_filter_buffer.h and
// gradient_derivatives.h) and the 1-D filter flag (recursive_filter_line.h).
// A message guarded by a flag is printed only while the flag is on.
#pragma once

// All three flags on / off.
void EnableGradientMaximaMessages(void);
void DisableGradientMaximaMessages(void);
// Buffer-filter and 1-D filter flags on / off.
void EnableBufferFilterMessages(void);
void DisableBufferFilterMessages(void);
// 1-D filter flag on / off.
void EnableRecursiveFilterMessages(void);
void DisableRecursiveFilterMessages(void);

// Current states (non-zero: on).
int GradientMaximaMessagesOn(void);
int BufferFilterMessagesOn(void);
int RecursiveFilterMessagesOn(void);
