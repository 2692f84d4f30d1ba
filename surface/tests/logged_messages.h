// A message log installed for the length of a test, to tell the reports a
// routine enters in the log from those it only prints.
#pragma once

#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"

class InstalledLog {
 public:
  InstalledLog() : log_(PLIV_CreateMessageList()), old_(PLIV_message_log()) { PLIV_set_message_log(log_); }
  ~InstalledLog() {
    PLIV_set_message_log(old_);
    PLIV_EmptyDestroyList(log_);
  }
  InstalledLog(const InstalledLog &) = delete;
  InstalledLog &operator=(const InstalledLog &) = delete;

  int size() const { return log_->size; }
  // The texts logged so far, oldest first.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (DListElmt *e = log_->head; e != nullptr; e = e->next)
      out.emplace_back(static_cast<PLIV_MessageData *>(e->data)->text);
    return out;
  }

 private:
  DList *log_;
  DList *old_;
};
