// Writes to the links bounded per user action: a deadline scope gives every
// open link's stream (and a stream a write of the action meets first) one
// deadline, one write wait (ORNU_ZARL_WRITE_WAIT) after the action began,
// for all its writes together; a write that gave up on its peer closes the
// link with a message naming it, so the program goes on and the next
// connection starts afresh.
//
//   PLIV_LinkWriteDeadline deadline;            // for the whole action
//   if (!PLIV_link_write(lf->OpenStream[0], nel, NI_BINARY_MODE, FuncName) && lf->OpenStream[0] == nullptr)
//     ...                                       // link 0 was closed: send nothing more on it
#pragma once

#include "markup/ni_stream.h"

// While one stands, the writes through PLIV_link_write end within one write
// wait of its making.  Scopes nest: an inner one keeps the outer deadline.
// At the end of the outermost the open links' streams keep only the write
// wait.  One thread writes to the links.
class PLIV_LinkWriteDeadline {
 public:
  PLIV_LinkWriteDeadline();
  ~PLIV_LinkWriteDeadline();
  PLIV_LinkWriteDeadline(const PLIV_LinkWriteDeadline &) = delete;
  PLIV_LinkWriteDeadline &operator=(const PLIV_LinkWriteDeadline &) = delete;

 private:
  bool outermost_;
};

// Writes nel (mode as NI_write_element) to ns, by the deadline of the scope
// standing, if any; false when the write failed (a null ns included).  When
// the peer of a link's stream took none of the bytes for the write wait, or
// not all of the action's bytes within it, the link is closed after
// "Stream K (NAME) closed: ..." under caller's name: what went over it is
// forgotten (the link upcalls' link_closed), ns is freed and the link's
// slot cleared (OpenStream null, Connected 0).  A stream of no link is left
// to its owner, closed by the markup writer.
bool PLIV_link_write(NI_stream ns, void *nel, int mode, const char *caller);
// The same for the processing instruction <?rhs ?>.
bool PLIV_link_write_procins(NI_stream ns, const char *rhs, const char *caller);
