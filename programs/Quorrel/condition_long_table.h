// The condition long table of classic RSA: one data-table row per subject
// and condition (-condition_column names the condition, -condition_order
// orders the conditions).  Stage 1 checks the layout, indexes it, and
// replaces the analysis table by one row per subject; the full table stays
// here so that stage 2 can open every row's dataset.
#pragma once

#include <string>
#include <vector>

#include "analysis/datatable_index.h"
#include "programs/Quorrel/options.h"

struct rsa_condition_layout {
  std::vector<std::string> labels;      // conditions in -condition_order order
  int ncond = 0;
  int nsubj = 0;                        // subjects, byte-wise sorted
  int condcol = -1;                     // column of the condition labels (full table)
  const char *condname = nullptr;       // its header word as the table spells it
  THD_datatable *full = nullptr;        // the full long table (owned)
  THD_datatable_index *index = nullptr; // Subj x condition; row of (s, c) at cellrow[s*ncond + c]
  std::vector<int> row;                 // nsubj x ncond full-table rows (copy of cellrow)

  rsa_condition_layout() = default;
  rsa_condition_layout(const rsa_condition_layout &) = delete;
  rsa_condition_layout &operator=(const rsa_condition_layout &) = delete;
  ~rsa_condition_layout();
};

// Checks -condition_column/-condition_order (fatal at the first broken rule);
// when given, builds the layout and replaces o.table by the per-subject table
// (the full table moves into the layout).  Returns the layout, owned by this
// module until exit, or null when neither option was given.
rsa_condition_layout *rsa_condition_table(rsa_opts &o);
// The layout built by rsa_condition_table, or null.
rsa_condition_layout *rsa_condition_layout_get(void);
