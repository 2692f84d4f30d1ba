/*
 * Works out the folder a relative name is taken from and words it for an error message.
 */
#include "runtime/relative_folder.h"

#include <filesystem>
#include <system_error>

std::string THD_relative_folder(const char *name, const char *base) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/') return "";
  std::error_code ec;
  std::filesystem::path where = std::filesystem::current_path(ec);
  if (ec) where = ".";
  if (base != nullptr && base[0] != '\0') where /= base;  // an absolute base replaces the working folder
  // Normalising is purely textual, so the folder need not exist: /data/run with ../tables/ becomes
  // /data/tables/, then loses its final slash. A bare root keeps its own.
  std::string out = where.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string THD_relative_folder_line(const char *what, const char *name, const char *base) {
  const std::string folder = THD_relative_folder(name, base);
  if (folder.empty()) return "";
  return std::string("\n       (a relative ") + what + " is taken from " +
         (base != nullptr ? "the table's folder '" : "the working folder '") + folder + "')";
}
