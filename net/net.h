// The network layer: URL fetch, I/O channels and the named port table's
// socket checks.
#pragma once
#include "net/io_channels.h"
#include "net/port_registry.h"
#include "net/url_reader.h"
