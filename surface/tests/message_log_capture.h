// A message log installed for one scope, for tests that check which
// reports enter the log and which are only printed.
//
//   LoggedMessages logged;
//   ... call the routine ...
//   EXPECT_EQ(logged.texts(), (std::vector<std::string>{"Failed to read file.\nx.byu"}));
#pragma once

#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"

class LoggedMessages {
 public:
  LoggedMessages() : log_(PLIV_CreateMessageList()), before_(PLIV_message_log()) { PLIV_set_message_log(log_); }
  ~LoggedMessages() {
    PLIV_set_message_log(before_);
    PLIV_EmptyDestroyList(log_);
  }
  LoggedMessages(const LoggedMessages &) = delete;
  LoggedMessages &operator=(const LoggedMessages &) = delete;

  // The actions (MLA_Log, MLA_PopUp) of the entries so far, oldest first.
  std::vector<int> actions() const {
    std::vector<int> out;
    for (const DListElmt *e = log_ ? log_->head : nullptr; e; e = e->next)
      out.push_back(static_cast<const PLIV_MessageData *>(e->data)->action);
    return out;
  }
  // The texts logged so far, oldest first.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const DListElmt *e = log_ ? log_->head : nullptr; e; e = e->next)
      out.push_back(static_cast<const PLIV_MessageData *>(e->data)->text);
    return out;
  }

 private:
  DList *log_;
  DList *before_;
};
