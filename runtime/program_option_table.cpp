// The compiled-in option table.  Regenerate it with progopt_C_array over the
// installed programs; a program without a record counts as offering only
// "-help".
#include "runtime/program_option_lists.h"

const PROG_OPTS poptslist[] = {
    {nullptr, nullptr, 0},
};
