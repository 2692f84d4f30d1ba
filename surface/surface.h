// The surface library: mesh topology and geometry, the message log and the
// engine command lists, and the small utilities every surface routine uses.
#pragma once

#include "surface/arrays_2d.h"
#include "surface/lists.h"
#include "surface/message_log.h"
#include "surface/report.h"
#include "surface/value_types.h"
#include "surface/plain_report.h"
#include "surface/word_tests.h"
#include "surface/number_files.h"
#include "surface/stdin_answers.h"
#include "surface/typed_array.h"
#include "surface/typed_array_ops.h"
#include "surface/factorial_kronecker.h"
#include "surface/typed_array_files.h"
#include "surface/matrix_ops.h"
#include "surface/matrix_timing.h"
#include "surface/matrix_print.h"
