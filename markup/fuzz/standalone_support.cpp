// Link support for the standalone fuzzer build, which compiles only the
// markup sources and the trace module: the port offset then stays 0.  In
// the full library the port registry's own routine is used instead.
extern "C++" int get_port_offset(void) __attribute__((weak));
int get_port_offset(void) { return 0; }
