// Two small amusements of the widget kit: a plucked two-note sound played
// by the program sox, and a melt of a widget's window contents.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

// Plays the sound n times, one play after the other (nothing for n < 1 or
// when sox is not on the search path; that is looked up once).
void XVQ_pluck_sound(int n);
// The arguments of play i (notes E3-F3 for even i, F3-E3 for odd).
std::vector<std::string> XVQ_pluck_arguments(int i);
// Runs the melt to its end: the window contents run down in random strips,
// then the window shows its own contents again.  Nothing unless the widget
// is realized, managed and at least 58 x 8 pixels.
void XVQ_melt_widget(Widget w);
