// Velmora's options as rows of the shared option table: the scan of the
// command line and the option lines of each section of the help text.
#pragma once

#include <string>

// The sections of the help text that list options, in help order.
enum velmora_help_section {
  VELMORA_HELP_SMOOTHING,
  VELMORA_HELP_DOMAIN,
  VELMORA_HELP_SIMULATION,
  VELMORA_HELP_SIDEDNESS,
  VELMORA_HELP_OUTPUT,
  VELMORA_HELP_N_SECTIONS
};

// The option lines of one section of the help text.
std::string velmora_option_lines(velmora_help_section section);
