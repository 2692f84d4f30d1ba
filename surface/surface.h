// The surface library: mesh topology and geometry, the message log and the
// engine command lists, and the small utilities every surface routine uses.
#pragma once

#include "surface/arrays_2d.h"
#include "surface/lists.h"
#include "surface/message_log.h"
#include "surface/report.h"
#include "surface/time_strings.h"
#include "surface/duration_text.h"
