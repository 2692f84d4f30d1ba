// The network layer: URL fetch, I/O channels, the named port table,
// datasets fetched by URL, and program lookup.
#pragma once
#include "net/program_paths.h"
#include "net/io_channels.h"
#include "net/port_registry.h"
#include "net/url_reader.h"
#include "net/dataset_fetch.h"
#include "net/program_launch.h"
#include "net/program_help.h"
#include "net/program_option_lists.h"
#include "net/help_viewers.h"
