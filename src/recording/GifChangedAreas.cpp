#include "recording/GifChangedAreas.h"

#include "gif/GifModel.h"

void StoreChangedAreasOnly(TGIFImage& image)
{
    image.OptimizeImage(static_cast<TGIFOptimizeOptions>(optColorTables | optMerge | optCrop));
}
