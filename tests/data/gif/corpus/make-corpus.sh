#!/bin/sh
# Makes the GIF corpus of other encoders. Not run by the build: the files are
# committed. Needs ImageMagick (convert) and Debian's giflib-tools (gifbuild).
# Run from this folder; the files from installed Debian packages are copied by
# hand (see README.md).
set -eu

# ImageMagick
convert -seed 7 -size 61x37 plasma:fractal -colors 200 -interlace GIF im-interlaced.gif
convert -size 40x30 xc:none -fill red -draw "circle 20,15 20,4" -fill blue -draw "rectangle 2,2 8,8" \
  im-transparent.gif
convert -loop 2 \
  -delay 0 -dispose none -size 30x20 xc:navy \
  -delay 7 -dispose background -page 30x20+4+3 -size 9x7 xc:red \
  -delay 1 -dispose previous -page 30x20+12+8 -size 11x9 xc:lime \
  -delay 25 -dispose none -page 30x20+1+1 -size 5x5 xc:yellow \
  im-dispose.gif
convert -seed 11 -size 48x24 plasma:fractal \
  \( -clone 0 -colors 2 \) \( -clone 0 -colors 4 \) \( -clone 0 -colors 8 \) \( -clone 0 -colors 16 \) \
  \( -clone 0 -colors 32 \) \( -clone 0 -colors 64 \) \( -clone 0 -colors 128 \) \
  \( -clone 0 -colors 256 \) -delete 0 im-depths.gif
convert -seed 3 -size 150x150 xc: +noise Random -colors 256 im-noise.gif
convert -size 20x10 gradient:white-black -colors 16 -comment "made by ImageMagick
second line" im-comment.gif

# giflib
gifbuild gb-extensions.txt > gb-extensions.gif
