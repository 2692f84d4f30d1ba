#include "markup/ni_do.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ni_memory.h"

namespace {
struct Verb {
  std::string name;
  NI_voidfunc func;
};
std::vector<Verb> verbs;

bool is_do_name(const char *nm) {
  if (nm == nullptr) return false;
  return strcmp(nm, "ni_do") == 0 || (nm[0] != '\0' && strcmp(nm + 1, "ni_do") == 0);
}

// A host part of a "tcp:" name that names this machine's loopback
// interface: none (the loopback default), "localhost" or 127.x.x.x.
bool loopback_host(const std::string &host) {
  if (host.empty() || host == "localhost") return true;
  struct in_addr ia;
  return inet_pton(AF_INET, host.c_str(), &ia) == 1 && (ntohl(ia.s_addr) >> 24) == 127;
}

// Streams a peer may move this side to: only further link channels on
// this machine, a TCP port on the loopback address or a shared-memory
// channel (which attaches only to this user's own segments).  A peer can
// neither open this side to the network nor make it open files,
// descriptors or URLs.
bool allowed_reopen_target(const char *name) {
  if (strncmp(name, "shm:", 4) == 0) return true;
  if (strncmp(name, "tcp:", 4) != 0) return false;
  const char *colon = strchr(name + 4, ':');
  return colon != nullptr && loopback_host(std::string(name + 4, colon));
}

// How long the side asked to move waits for the asking peer to join the
// new stream (ms), counted from the start of the move. The asker opened its
// end before asking, so a peer that means the move joins at once; a peer
// that never joins holds the viewer's loop no longer than this, and the
// link stays on its stream.
constexpr int kJoinWait = 900;

// Whether the peer that asked for the move joins the stream nsnew opened
// for it (connects to its port, attaches to its channel) within the wait
// of the move begun at t0.  A peer that has left the present stream ns is
// given one last look (its new connection may be pending already) and then
// no longer waited for.
bool joined(NI_stream nsnew, NI_stream ns, int t0) {
  while (NI_clock_time() - t0 < kJoinWait) {
    const int g = NI_stream_goodcheck(nsnew, 20);
    if (g != 0) return g > 0;
    if (NI_stream_goodcheck(ns, 0) < 0) break;
  }
  return NI_stream_goodcheck(nsnew, 0) > 0;
}
}  // namespace

void NI_register_do_verb(const char *verb, NI_voidfunc func) {
  if (verb == nullptr || *verb == '\0') return;
  for (Verb &v : verbs) {
    if (v.name == verb) {
      v.func = func;
      return;
    }
  }
  if (func == nullptr) return;
  verbs.push_back({verb, func});
}

NI_procinst *NI_rowtype_typedef_procins(const NI_rowtype *rt) {
  if (rt == nullptr) return nullptr;
  NI_procinst *npi = NI_new_processing_instruction("ni_do");
  NI_set_attribute(npi, "ni_verb", "typedef");
  std::string obj = std::string(rt->name) + " " + rt->definition;
  NI_set_attribute(npi, "ni_object", obj.c_str());
  return npi;
}

int NI_handle_do(NI_stream ns, NI_element *nel) {
  if (ns == nullptr || NI_element_type(nel) != NI_ELEMENT_TYPE || !is_do_name(nel->name)) return -1;
  const char *verb = NI_get_attribute(nel, "ni_verb");
  if (verb == nullptr) verb = NI_get_attribute(nel, "verb");
  if (verb == nullptr || *verb == '\0') return -1;
  const char *object = NI_get_attribute(nel, "ni_object");
  if (object == nullptr) object = NI_get_attribute(nel, "object");
  if (object == nullptr) object = NI_get_attribute(nel, "ni_obj");
  if (object == nullptr) object = NI_get_attribute(nel, "obj");
  // Keep private copies: callbacks or a reopen may outlive the attribute.
  std::string verb_s = verb;
  bool have_obj = (object != nullptr);
  std::string obj_s = have_obj ? object : "";

  int result = -1;
  if (verb_s == "reopen_this") {
    if (obj_s.empty()) return -1;
    // Only a link moves: from a file, string or URL a reopen would listen on a local port and read what came as input.
    if (ns->kind != NI_TCP_TYPE && ns->kind != NI_SHM_TYPE) return -1;
    if (!allowed_reopen_target(obj_s.c_str())) {
      fprintf(stderr, "** NI_handle_do: reopen_this '%.200s' refused: a link moves only to the loopback address or shared memory\n",
              obj_s.c_str());
      return -1;
    }
    const int t0 = NI_clock_time();
    NI_stream nsnew = NI_stream_open_asked(obj_s.c_str(), ns);
    if (nsnew == nullptr) return -1;
    // The present stream is closed only once the new one is joined: closed first, a failed move lost the link.
    if (!joined(nsnew, ns, t0)) {
      NI_stream_closenow(nsnew);
      return -1;
    }
    NI_stream_close_flags(ns, 0);
    NI_free(ns->buf);
    *ns = *nsnew;
    // the open-stream list now points at the caller's record
    NI_stream_list_replace(nsnew, ns);
    NI_free(nsnew);
    result = 0;
  } else if (verb_s == "close_this") {
    NI_stream_close_flags(ns, 0);
    result = 0;
  } else if (verb_s == "typedef") {
    if (obj_s.empty()) return -1;
    const char *p = obj_s.c_str();
    while (*p && isspace((unsigned char)*p)) p++;
    const char *n0 = p;
    while (*p && !isspace((unsigned char)*p)) p++;
    std::string tname(n0, p - n0);
    while (*p && isspace((unsigned char)*p)) p++;
    const char *d0 = p;
    while (*p && !isspace((unsigned char)*p)) p++;
    std::string tdef(d0, p - d0);
    if (tname.size() > 255 || tdef.size() > 8199) return -1;
    if (NI_rowtype_define(tname.c_str(), tdef.c_str()) < 0) return -1;
    result = 0;
  }
  for (Verb &v : verbs) {
    if (v.name == verb_s) {
      result = 0;
      if (v.func != nullptr) v.func(have_obj ? obj_s.data() : nullptr, ns, nel);
      break;
    }
  }
  return result;
}
