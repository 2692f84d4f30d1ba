// The surface library: mesh topology and geometry, the message log and the
// engine command lists, and the small utilities every surface routine uses.
#pragma once

#include "surface/arrays_2d.h"
#include "surface/lists.h"
#include "surface/message_log.h"
#include "surface/report.h"
#include "surface/time_strings.h"
#include "surface/duration_text.h"
#include "surface/engine_command_codes.h"
#include "surface/engine_field_codes.h"
#include "surface/link_command_codes.h"
#include "surface/mode_names.h"
#include "surface/command_lists.h"
#include "surface/engine_hook.h"
#include "surface/message_format.h"
#include "surface/action_stack.h"
