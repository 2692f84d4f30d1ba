// Which measured rows of Pammick's null-rate table a warning quotes for a
// run: the rows at the run's own group sizes, or those at the measured
// sizes either side of them, of one design (skewness, spread ratio or
// outlying subject).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct pammick_null_row;

// The rows a warning quotes.  One row where the table holds the run's
// sizes; otherwise the rows at the nearest measured sizes either side of
// each of the run's (two for sign flips, up to four for two groups), so
// that the run's rates lie between theirs.  beyond is set where a size lies
// outside the measured ones (the nearest measured size is taken) or the
// design chosen is more than a factor 1.5 from the run's spread ratio, and
// where the run's own test has so few relabelings (at most 1,000) that the
// steps of its p-values set its rates: then the nearest measured size pair
// alone is quoted.
// For two groups n1, n2 are the run's sizes in the order the rows are
// read (the rows hold the smaller group first; where a quoted size pair
// runs the other way, the row of the swapped pair is read with its ratio
// inverted and its outlier in the other group).
struct pammick_row_quote {
  std::vector<const pammick_null_row *> rows;  // empty: the table holds no such design
  std::vector<std::pair<int, int>> at;         // the size pair each row is read at
  bool beyond = false;
  int n1 = 0, n2 = 0;
  double level = 0.0;                      // the design quoted: nominal skewness, or spread ratio in the run's order
  int lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;  // the measured sizes quoted
};

// The skew rows (normal noise of spread 1) of the kind and sidedness at the
// run's sizes (n2 0 for sign flips); the design is the skewness whose
// rows showed the skewness nearest to seen at the quoted size nearest to
// the run's (by its magnitude, except one-sided).
pammick_row_quote pammick_quote_skew(int kind, int sided, int n1, int n2, double seen);

// The spread rows (normal noise, one ratio over the mask) of the kind at
// the run's sizes whose ratio (first group's standard deviation over the
// second's) is nearest to sd on a log scale, of those on sd's side of 1.
// None where sd is below 1 by more than a factor 1.5 and no such ratio
// was measured at these sizes (the larger group the more spread by twice
// the size or more, which the table leaves out: the test errs on the safe
// side there).
pammick_row_quote pammick_quote_spread(int kind, int n1, int n2, double sd);

// The rows with one subject of 5 times the others' spread in the first
// group (in_first) or the second.
pammick_row_quote pammick_quote_outlier(int kind, int n1, int n2, bool in_first);

// Whether a row's rates stay within the 0.06 that a test at 0.05 may reach
// (a family-wise rate within two standard errors of 0.05 also holds); and
// whether every row of a quote does.
bool pammick_row_holds(const pammick_null_row &row);
bool pammick_quote_holds(const pammick_row_quote &q);

// The quote's sizes ("13 subjects", "groups of 5 and 60", or the measured
// sizes either side of the run's: "30 and 32 subjects (either side of this
// run's 31)", "groups of 6 to 8 and 20 to 28 (around this run's 7 and 22)",
// "equal groups of 6 and of 8 (around this run's 7 and 7)")
// and its rates as percentages ("5.3%", or the range of the rows:
// "5.3-5.5%"), its number of studies ("2000", "1000-2000").
std::string pammick_quote_sizes(const pammick_row_quote &q);
std::string pammick_quote_per_test(const pammick_row_quote &q);
std::string pammick_quote_fwe(const pammick_row_quote &q);
std::string pammick_quote_studies(const pammick_row_quote &q);
