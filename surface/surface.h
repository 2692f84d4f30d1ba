// The surface library: mesh topology and geometry, the message log and the
// engine command lists, and the small utilities every surface routine uses.
#pragma once

#include "surface/arrays_2d.h"
#include "surface/lists.h"
#include "surface/message_log.h"
#include "surface/report.h"
#include "surface/debug_lines.h"
#include "surface/edge_list.h"
#include "surface/first_neighbours.h"
#include "surface/incidence.h"
#include "surface/index_sort.h"
#include "surface/int_vectors.h"
#include "surface/linked_records.h"
#include "surface/neighbour_smoothing.h"
#include "surface/winding.h"
