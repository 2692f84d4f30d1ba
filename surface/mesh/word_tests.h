// The word tests sit with the message log, below every part that uses them.
#pragma once

#include "surface/log/word_tests.h"
