/*
 * Rewrites the start of a written name to its final form, using a from/to pair that a scope object
 * installs for the current thread and puts back when destroyed.
 */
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

namespace {
std::string last_part(const std::string &s) {
  const size_t k = s.rfind('/');
  return k == std::string::npos ? s : s.substr(k + 1);
}
}  // namespace

std::string THD_recorded_name(const std::string &written) {
  if (g_recorded_from.empty()) return written;
  if (written.compare(0, g_recorded_from.size(), g_recorded_from) == 0)
    return g_recorded_to + written.substr(g_recorded_from.size());
  // A name without its folder (a prefix) by the last parts of both.
  const std::string from = last_part(g_recorded_from);
  // With from "/tmp/x1" and to "/data/run", "x1+orig" becomes "run+orig". An empty last part, left
  // by a trailing slash, would match every name.
  if (from.empty() || written.find('/') != std::string::npos || written.compare(0, from.size(), from) != 0)
    return written;
  return last_part(g_recorded_to) + written.substr(from.size());
}
