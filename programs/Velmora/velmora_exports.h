// Routines Velmora exports in its dynamic symbol table.
#pragma once

extern "C" {
// erf(*x) and erfc(*x).
__attribute__((visibility("default"))) double derf_(const double *x);
__attribute__((visibility("default"))) double derfc_(const double *x);
}
