// Sets or clears environment variables for one test and puts the old values
// back at the end of scope.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard &) = delete;
  EnvGuard &operator=(const EnvGuard &) = delete;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        ::setenv(it->name.c_str(), it->old.c_str(), 1);
      else
        ::unsetenv(it->name.c_str());
    }
  }
  // value null: unset
  void set(const char *name, const char *value) {
    const char *o = std::getenv(name);
    saved_.push_back({name, o != nullptr, o != nullptr ? o : ""});
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string old;
  };
  std::vector<Saved> saved_;
};
