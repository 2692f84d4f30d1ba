// The plot package: a small graph-drawing layer over the active in-memory
// plot (plot/memplot.h).  It maps user coordinates (linear or logarithmic
// per axis) to physical page coordinates, clips lines to a clip window,
// breaks them into dashes, writes stroke-font text and draws axes with
// ticks and labels.
//
// The routines ending in '_' take every argument by reference (counts and
// codes as 64-bit integers) and return 0; the plotpak_ entries take the same
// arguments by value for ordinary callers.  All state is process-wide and
// belongs to the GUI thread.
#pragma once

#include <cstdint>

using pp_int = int64_t;

// The mapping state.
struct zzzplt_record {
  float xpgmin, ypgmin, xpgmax, ypgmax;      // page
  float xclbot, yclbot, xcltop, ycltop;      // clip window (physical)
  float xbot, ybot, xtop, ytop;              // frame (physical)
  float xmin, ymin, xmax, ymax;              // user range, as given
  pp_int ixcoor, iycoor;                     // 1 linear, -1 logarithmic
  float alphax, betax, alphay, betay;        // physical = user' * alpha + beta
  float tmajx, tminx, tmajy, tminy;          // tick lengths (physical)
  pp_int majrx, minrx, majry, minry;         // tick divisions
  pp_int isizx, isizy;                       // label size codes
  float xphold, yphold;                      // pen position (physical)
};
// The output stage.
struct zzpltr_record {
  float xpscal, ypscal, xpscale, ypscale;    // page width, height, output scales
  pp_int iflip, nplotr;                      // orientation (0), device (7 = memory plot)
};
// The dash state.
struct zzdash_record {
  pp_int ndash;
  float xldash[8];
  float xid;
};

extern zzzplt_record zzzplt_;
extern zzpltr_record zzpltr_;
extern zzdash_record zzdash_;

// ------------------------------------------------------------ mapping, lines
// Points the package at the active memory plot of this aspect (<= 0: 1.3)
// and resets the mapping to its page.
int memplt_(float *aspect);
// Sets the page and resets the mapping, clip window, ticks, pen and style.
int setfrm_(float *xobj1, float *xobj2, float *yobj1, float *yobj2);
// Sets frame, user range and axis types (code 1 lin/lin, 2 lin/log, 3
// log/lin, 4 log/log).  Returns 0; on parameters that break the rules it
// prints the parameters under " ********** Illegal parameters in SET
// **********" on standard error, leaves the mapping as it was and returns 1.
int set_(float *xobj1, float *xobj2, float *yobj1, float *yobj2, float *xsub1, float *xsub2,
         float *ysub1, float *ysub2, pp_int *ltype);
int setclp_(float *xmin, float *ymin, float *xmax, float *ymax);
int setsty_(pp_int *style);
// Sets the dash pattern (at most 8 lengths; a positive one draws, a
// negative one skips) and restarts it; 0.  A pattern of two or more lengths
// with a non-finite one, or all 0, is refused with a message: 1, the old
// pattern stays.
int setdsh_(pp_int *n, const float *lengths);
int zzphys_(float *x, float *y);
int zzline_(float *x1, float *y1, float *x2, float *y2);
int zzclip_(float *x1, float *y1, float *x2, float *y2);
// Draws with the dash pattern, no clipping.  A line that the pattern would
// cut into more than 20,000 pieces, or a pattern that cannot be walked, is
// drawn whole; a line with a non-finite end is not drawn.
int phline_(float *x1, float *y1, float *x2, float *y2);
int zzphph_(float *x1, float *y1, float *x2, float *y2);
int phdot_(float *x, float *y);
int usrlin_(float *x1, float *y1, float *x2, float *y2);
int lin2pt_(const float *x, const float *y);
int frstpt_(float *x, float *y);
int drawto_(float *x, float *y);
int dotpt_(float *x, float *y);
int polyln_(const float *x, const float *y, pp_int *n);
int polymk_(const float *x, const float *y, pp_int *n, pp_int *unused, pp_int *mode);
int colidx_(pp_int *index);
int colrgb_(float *r, float *g, float *b);
int frmadv_(void);

// Returns 0, or 1 when set_ refused the parameters.
int plotpak_set(float xobj1, float xobj2, float yobj1, float yobj2, float xsub1, float xsub2,
                float ysub1, float ysub2, int code);
// Each location is written only when given.
void plotpak_getset(float *xo1, float *xo2, float *yo1, float *yo2, float *xs1, float *xs2,
                    float *ys1, float *ys2);
void plotpak_setfrm(float xobj1, float xobj2, float yobj1, float yobj2);
void plotpak_setclip(float xmin, float ymin, float xmax, float ymax);
void plotpak_setlin(int style);
void plotpak_setdsh(int n, const float *lengths);
void plotpak_line(float x1, float y1, float x2, float y2);
void plotpak_phline(float x1, float y1, float x2, float y2);
void plotpak_frstpt(float x, float y);
void plotpak_drawto(float x, float y);
void plotpak_dotpt(float x, float y);
void plotpak_phdot(float x, float y);
void plotpak_polyline(int n, const float *x, const float *y);
void plotpak_points(int n, const float *x, const float *y, int mode);
void plotpak_zzphys(float x, float y, float *px, float *py);
void plotpak_unphys(float px, float py, float *x, float *y);
void plotpak_frame(void);
void plotpak_noop(void);

// ------------------------------------------------------------ stroke text
// Writes text at (x, y) (user coordinates when n >= 0, physical when n < 0);
// |n| 0: the declared length without trailing blanks and zero bytes, 999:
// up to the zero byte (at most 999), else that many characters.  Size code,
// orientation in degrees counter-clockwise, justification 0 centre, 1 right,
// -1 left, -3 origin, else bottom-left.
int pwritf_(float *x, float *y, const char *text, pp_int *n, pp_int *size, pp_int *orient,
            pp_int *centre, pp_int text_length);
void plotpak_pwritf(float x, float y, const char *text, int size, int orient, int centre);
void plotpak_pwritf_phys(float x, float y, const char *text, int size, int orient, int centre);
// The escape parser: text of n characters to codes (at most *maxcodes,
// count stored in *ncode).
int zzesc_(const char *text, pp_int *n, unsigned char *codes, pp_int *ncode, pp_int maxcodes);
// The stroker: codes to points in size units with pen codes (1 move, 2
// draw, 101..107 colour index, 110 colour r*256+g*16+b in the x value).
int zzstrk_(const unsigned char *codes, pp_int *ncode, pp_int *npts, float *xs, float *ys,
            pp_int *pens, pp_int maxpts);
// Length without trailing blanks and zero bytes, at least 1.
pp_int zzlenb_(const char *text, pp_int length);

// ------------------------------------------------------------ axes
int perim_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly);
int periml_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly);
int perimm_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly, pp_int *ilab);
int zzperi_(pp_int *ilab);
int zzaxxx_(float *xa, float *xb, float *yv, pp_int *ifac, pp_int *label);
int zzaxyy_(float *xv, float *ya, float *yb, pp_int *ifac, pp_int *label);
int zzlinx_(float *xa, float *xb, float *yv, pp_int *maj, float *tmaj, pp_int *min, float *tmin);
int zzliny_(float *ya, float *yb, float *xv, pp_int *maj, float *tmaj, pp_int *min, float *tmin);
int zzlogx_(float *xa, float *xb, float *yv, pp_int *ndec, float *tmaj, float *tmin);
int zzlogy_(float *ya, float *yb, float *xv, pp_int *ndec, float *tmaj, float *tmin);
int zzlgin_(float *value, float *power, pp_int *exponent);
// Formats a linear-axis label into text (room for 16) and its length.
int zznumf_(float *value, char *text, pp_int *length);
int tick4_(pp_int *lmajx, pp_int *lminx, pp_int *lmajy, pp_int *lminy);
int labmod_(pp_int *ifmtx, pp_int *ifmty, pp_int *numdx, pp_int *numdy, pp_int *isizx,
            pp_int *isizy, pp_int *ixdec, pp_int *iydec, pp_int *ixor);
void plotpak_perim(int mbx, int mlx, int mby, int mly);
void plotpak_periml(int mbx, int mlx, int mby, int mly);
void plotpak_perimm(int mbx, int mlx, int mby, int mly, int ilab);
void plotpak_tick4(int mx, int lx, int my, int ly);
void plotpak_labmod(int jsizx, int jsizy);

// ------------------------------------------------------------ surface plot
// A 2-D array of heights drawn as a wire mesh in perspective with hidden
// lines removed, inside the unit square 0..1 x 0..1 of the active plot's
// page.  Grid lines are drawn from the nearest to the farthest; a piece of
// line shows only where it rises above everything drawn so far (the upper
// horizon) or dips below it (the lower horizon).  The hidden-line screen is
// 1024 x 1024 integer cells; the picture fills columns and rows 10..1014.
// A height of PLOTPAK_SURFACE_MISSING (or one that is not finite) marks
// missing data: the grid lines touching it are left out.
inline constexpr float PLOTPAK_SURFACE_MISSING = -999.0f;

// Draws the nx x ny heights z (x index fastest) seen from the direction
// theta degrees from the vertical and phi degrees round from the x axis, from
// a point far away.  x (nx values) and y (ny values) may be null: then 0, 1,
// ... are used.  Draws nothing when z is null, nx <= 1 or ny < 2, or when
// all heights are missing.  Returns 0, or 1 (after set_'s message, nothing
// drawn) when the page is narrower than 1, i.e. a plot of aspect below 1.
int plotpak_surface(const float *x, const float *y, const float *z, int nx, int ny, float theta,
                    float phi);
// The surface routine: heights z with leading dimension *ldz >= *nx, x and y
// coordinates (both required), work room for 2 * nx * ny integers (each grid
// point's screen column and row), eyecentre the eye (x, y, z) then the
// centre (x, y, z).  A non-zero *stereo is taken as 0: one picture.  The
// viewing volume of setvol_, when set, replaces the eye, centre and fit.
// Returns 0, or 1 after set_ refused the page (nothing drawn) or for
// impossible sizes (nothing drawn, message on standard error).
int surfpl_(const float *x, const float *y, const float *z, pp_int *work, pp_int *ldz,
            pp_int *nx, pp_int *ny, const float *eyecentre, float *stereo);
// With *mode 0: stores the centre (*a1, *a2, *a3) and the eye (*a4, *a5,
// *a6) and turns the screen scaling off.  Otherwise projects the point (*a1,
// *a2, *a3): the screen column in *a4 and the row in *a5 (scaled into the
// drawing area and clamped to it once the surface routine or setvol_ has
// fitted it); a missing height, a point not in front of the eye, or any use
// before a set-up gives PLOTPAK_SURFACE_MISSING in both.
int plotpak_project3d(float *a1, float *a2, float *a3, float *a4, float *a5, float *a6,
                      pp_int *mode);
// Draws the visible parts of the screen segment (*c1, *r1)-(*c2, *r2) when
// *draw is non-zero and moves the horizons out to it when *update is
// non-zero.  Nothing when either column is PLOTPAK_SURFACE_MISSING.
// Columns are clamped to the screen 1..1024.
int horzln_(pp_int *c1, pp_int *r1, pp_int *c2, pp_int *r2, pp_int *draw, pp_int *update);
// Contour levels of the nx x ny heights z (leading dimension *ldz >= *nx).
// With *step above 0: *lo, *lo + *step, ... while not above *hi.  Otherwise
// automatic: the range of the heights (missing ones skipped) divided by
// *nwant, rounded down to an integer times a power of ten (the power from
// the truncated log10), the first level the smallest height truncated to a
// multiple of that step, levels up to the largest height.  At most *room
// levels go to levels, their count to *nlev (0 for no heights or a flat
// surface).  The surface routine's contours are off, so nothing calls it.
int ctrlev_(const float *z, pp_int *ldz, pp_int *nx, pp_int *ny, pp_int *nwant, float *lo, float *hi,
            float *step, float *levels, pp_int *room, pp_int *nlev);
// Draws the contours of grid cell (*i, *j)..(*i + 1, *j + 1) (1-based
// indices into x, y and z) at the *nlev levels: each level sorts the four
// corners into above and not (16 cases), the crossings on the cell's edges
// are interpolated, projected (plotpak_project3d) and joined through the
// horizons (horzln_, drawn, horizons not moved); a saddle's pieces are
// joined through the cell's middle when the middle lies above the level.
// Level k is drawn in colour index k mod 6 + 2; colour index 1 afterwards.
// A cell with a missing corner draws nothing.
int ctrcel_(const float *x, const float *y, const float *z, pp_int *ldz, pp_int *i, pp_int *j,
            const float *levels, pp_int *nlev);
// Fixes the viewing volume to the box x1..x2, y1..y2, z1..z2 seen from the
// horizontal plane of its centre at distance *size, perpendicular to the
// box's horizontal diagonal; the surface routine then uses this eye, centre
// and screen fit instead of fitting the data.  A size of 0 or less (or a box
// with no horizontal extent) switches it off.
int setvol_(float *x1, float *x2, float *y1, float *y2, float *z1, float *z2, float *size);
