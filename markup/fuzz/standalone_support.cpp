// Link support for the standalone fuzzer build, which compiles only the
// markup sources and the trace module: the port offset then stays 0.  In
// the full library the port registry's own routine is used instead.
extern "C++" int get_port_offset(void) __attribute__((weak));
int get_port_offset(void) { return 0; }

// The runtime modules the markup layer calls (allocator and clock, text
// lists, identifier codes with their digest and base64 codec), compiled
// into this one unit so the standalone build needs no runtime library.
#include "runtime/ni_base64.cpp"
#include "runtime/ni_digest.cpp"
#include "runtime/ni_lists.cpp"
#include "runtime/ni_memory.cpp"
#include "runtime/ni_uniq.cpp"
