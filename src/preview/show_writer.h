#pragma once
#include "output/picture_writer.h"

// `--show`: every picture a conversion would write is drawn on standard
// output instead, under a line with its name and size, as the mode and the
// terminal of ShowSettings have it; nothing is written to disk but the
// run's work files. A picture whose symbols cannot show one symbol per 4
// pixels is told so under its name line (unless quiet).
extern const PictureWriter kShowPictureWriter;
