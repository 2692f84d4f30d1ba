// The arithmetic of the image-sequence viewer that needs no display: the
// display flips, zoom offsets and panning steps, crop rectangles and the
// window size for an image on a screen.  Pure functions of their
// arguments.
#pragma once

// Displayed pixel (x, y) to the pixel of the unrotated, unmirrored image,
// in place, for a displayed image nx wide and ny high.  Rotation is the
// radio value 1 (none), 2 (CCW 90), 4 (180) or 8 (CW 90); any other value
// acts as 1.
void ISQ_flip_point(int rotation, int flip_lr, int nx, int ny, int *x, int *y);
// The inverse: image pixel to displayed pixel.
void ISQ_unflip_point(int rotation, int flip_lr, int nx, int ny, int *x, int *y);

// Largest pan offset at a zoom level: (z - 1.001) / z.
float ISQ_pan_limit(int zoom_level);
// The pan offsets after a zoom change from level a to z: 0 at z = 1, else
// grown by (1/a - 1/z) / 2 and held in 0 .. ISQ_pan_limit(z).
void ISQ_zoom_offsets(int a, int z, float *h, float *v);
// One pan step of dx, dy (each step 0.02 / zoom) with the offsets held in
// range; true when either offset changed.
bool ISQ_pan_step(int zoom_level, int dx, int dy, float *h, float *v);
// Clamps the offsets into range for the zoom level (set-pan); true when
// either differs from its old value.
bool ISQ_pan_set(int zoom_level, float want_h, float want_v, float *h, float *v);
// Where the zoomed pixmap is copied from: int(p * offset), held so the
// window stays inside the pixmap.
int ISQ_zoom_source(int pixmap_size, int window_size, float offset);

// A crop rectangle x1, x2, y1, y2 (inclusive) is usable when it starts at
// or after 0, spans more than 10 pixels each way and stays below the
// limits (a limit of 0 or less is not checked).
bool ISQ_crop_rect_ok(int x1, int x2, int y1, int y2, int limit_width, int limit_height);
// The centred rectangle of w by h pixels inside W by H for the crop-size
// chooser; false (r untouched) when the size is refused.
bool ISQ_crop_centred(int w, int h, int W, int H, int r[4]);
// Moves the screen edges of the crop rectangle r (x1, x2, y1, y2) by the
// deltas under the display orientation; false (r untouched) when the
// result is not usable.
bool ISQ_crop_moved(int rotation, int flip_lr, int nx, int ny, int dx1, int dx2, int dy1, int dy2, int limit_width,
                    int limit_height, int r[4]);
// Centres the rectangle on the point (x, y) within the limits (crop
// autocentre); false when the point is negative or the result not usable.
bool ISQ_crop_recentred(int x, int y, int limit_width, int limit_height, int r[4]);

// The pixel size of the window image for an image of width x height with
// physical size width_mm x height_mm (non-square pixels stretch one axis).
void ISQ_aspect_size(int width, int height, float width_mm, float height_mm, int *W, int *H);
// Scales W x H up to minfrac of the screen area and down to maxfrac of its
// width and height (keeping the aspect; the input stands when a result
// would be below 1).
void ISQ_screen_fit(double *W, double *H, int screen_width, int screen_height, double minfrac, double maxfrac);
// The factor the maxfrac limit gives for a size.
double ISQ_screen_limit(double W, double H, int screen_width, int screen_height, double maxfrac);
// The form size of a new viewer for an image area of W x H pixels.
void ISQ_form_size(int W, int H, int screen_width, int screen_height, double minfrac, double maxfrac, int *form_width,
                   int *form_height);
// ORNU_IMAGE_MINFRAC-style value: the number when it parses and lies in
// (0, upper], else dflt (also for null).
double ISQ_fraction_setting(const char *text, double upper, double dflt);
