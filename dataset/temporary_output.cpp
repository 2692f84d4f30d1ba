#include "dataset/temporary_output.h"

#include <utility>

namespace {
thread_local std::string g_recorded_stem;
}  // namespace

THD_recorded_name_scope::THD_recorded_name_scope(std::string stem) : saved_(std::move(g_recorded_stem)) {
  g_recorded_stem = std::move(stem);
}

THD_recorded_name_scope::~THD_recorded_name_scope() { g_recorded_stem = std::move(saved_); }

std::string THD_recorded_name(const std::string &written) {
  if (g_recorded_stem.empty()) return written;
  const size_t slash = written.rfind('/');
  const size_t k = slash == std::string::npos ? 0 : slash + 1;
  std::string r = written;
  if (r.compare(k, g_recorded_stem.size(), g_recorded_stem) == 0) r.erase(k, g_recorded_stem.size());
  return r;
}
