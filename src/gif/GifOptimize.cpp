// Optional clean-up of an image: sorted tables, merged and cropped frames.

#include "gif/GifExtensions.h"
#include "gif/GifImage.h"
