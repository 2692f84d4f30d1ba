// Messages of the block stages.  Blocks run on several threads, but their
// warnings and errors must read as a one-thread run prints them: each block
// keeps its messages while it runs and the driver prints them in block
// order.  Outside a block (set-up, calibration, unit tests) the messages are
// printed at once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/messages.h"

// The messages of one block, in the order they were made: (true: error,
// false: warning, text without prefix).
struct velmora_block_log {
  std::vector<std::pair<bool, std::string>> lines;
};

// Sends the calling thread's block messages to log (null: print them at
// once).  The driver sets it around each block.
void velmora_log_to(velmora_block_log *log);

// A warning or an error of a block stage ("*+ WARNING: " / "** ERROR: "
// when printed): kept in the calling thread's log, or printed at once.
void velmora_block_warning(const char *fmt, ...) ORNU_PRINTF(1, 2);
void velmora_block_error(const char *fmt, ...) ORNU_PRINTF(1, 2);

// Prints the messages of a block in their order and clears the log.
void velmora_log_print(velmora_block_log *log);
