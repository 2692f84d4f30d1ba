// The dataset layer's outputs go through the runtime's temporary-output
// routine (runtime/temporary_output.h); this adds the names a dataset
// written under a temporary name records for itself.
#pragma once

#include <string>

#include "runtime/temporary_output.h"

// While one of these lives, a dataset written under a temporary name
// records its final name in the file's own name fields: the writers record
// a name that starts with `from` (the folder the dataset is written in)
// with `to` in its place (THD_recorded_name).  Scopes do not nest; the
// innermost one holds.
class THD_recorded_name_scope {
 public:
  THD_recorded_name_scope(std::string from, std::string to);
  ~THD_recorded_name_scope();
  THD_recorded_name_scope(const THD_recorded_name_scope &) = delete;
  THD_recorded_name_scope &operator=(const THD_recorded_name_scope &) = delete;

 private:
  std::string saved_from_, saved_to_;
};
// The name a writer records in a file it writes as `written`: `written`
// itself, or, inside a THD_recorded_name_scope, with the scope's `from`
// at its start replaced by the scope's `to`; a name without a folder (a
// prefix) that starts with the last part of `from` (after its last '/')
// gets the last part of `to` in its place.
std::string THD_recorded_name(const std::string &written);
