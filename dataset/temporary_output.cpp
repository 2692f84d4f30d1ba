#include "dataset/temporary_output.h"

#include <utility>

namespace {
thread_local std::string g_recorded_from, g_recorded_to;
}  // namespace

THD_recorded_name_scope::THD_recorded_name_scope(std::string from, std::string to)
    : saved_from_(std::move(g_recorded_from)), saved_to_(std::move(g_recorded_to)) {
  g_recorded_from = std::move(from);
  g_recorded_to = std::move(to);
}

THD_recorded_name_scope::~THD_recorded_name_scope() {
  g_recorded_from = std::move(saved_from_);
  g_recorded_to = std::move(saved_to_);
}

std::string THD_recorded_name(const std::string &written) {
  if (g_recorded_from.empty() || written.compare(0, g_recorded_from.size(), g_recorded_from) != 0) return written;
  return g_recorded_to + written.substr(g_recorded_from.size());
}
