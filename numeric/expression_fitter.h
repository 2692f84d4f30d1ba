#pragma once
// Fit of the free parameters of an expression to data.  One letter of the
// expression is the independent variable; every other letter it uses is a
// free parameter when partop > parbot (searched in [parbot, partop]) and a
// fixed one (value parbot) otherwise.  The fit minimises the sum of
// absolute (meth = 1) or squared residuals, weighted by wtar when it holds
// a positive finite weight.  Only one fit runs at a time.

// The nval fitted values (a new array the caller frees with free()), with
// parout[letter] = the fitted or fixed value (0 for the independent variable
// and unused letters); null on failure, after every input problem has been
// reported with "** ERROR: PARSER_fitter: ...".  Turns compile-error printing on.
float* PARSER_fitter(int nval, const float* indval, const float* depval, const char* expr,
                     const char* indet, const float* parbot, const float* partop, float* parout,
                     int meth, const float* wtar);

// The residual sum of the fit in progress for the n free parameters x (in
// letter order).
double parser_fitter_cost(int n, double* x);
