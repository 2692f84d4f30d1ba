// The markup element library: records, row types, streams, reading and
// writing, identifier codes, two-way tables and statistic-code texts.
#pragma once

#include "markup/ni_base.h"
#include "markup/ni_columns.h"
#include "markup/ni_columns_io.h"
#include "markup/ni_do.h"
#include "markup/ni_dtable.h"
#include "markup/ni_element.h"
#include "markup/ni_htable.h"
#include "markup/ni_read.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "markup/ni_stream.h"
#include "markup/ni_url.h"
#include "markup/ni_write.h"
