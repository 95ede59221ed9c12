#pragma once

// The codec's error, versions, warning severities and option sets.

#include <cstdint>
#include <functional>
#include <string>

#include "gif/GifGraphic.h"

class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

enum TGIFVersion : std::uint8_t { NoVersion = 0, Version87a = 1, Version89a = 2 };
const char* GIFVersionText(TGIFVersion version);

enum TGIFSeverity : std::uint8_t { wsInfo = 0, wsWarning = 1, wsError = 2 };
using TGIFWarning = std::function<void(TPersistent* sender, TGIFSeverity severity, const std::string& message)>;

enum TReductionMethod : std::uint8_t {
    crNone = 0,
    crWindows20 = 1,
    crWindowsHalftone = 2,
    crWindowsGray = 3,
    crMonochrome = 4,
    crGrayScale = 5,
    crWeb216 = 6,
    crQuantize = 7,
    crQuantizeWindows = 8,
    crCustomPalette = 9,
};

enum TDitherKind : std::uint8_t {
    dkNearest = 0,
    dkFloydSteinberg = 1,
    dkStucki = 2,
    dkSierra = 3,
    dkJaJuNI = 4,
    dkSteveArche = 5,
    dkBurkes = 6,
};

enum TScreenDithering : std::uint8_t { sdOff = 0, sdOn = 1, sdAuto = 2 };

// Option bits of OptimizeImage.
enum TGIFOptimizeOption : unsigned { optCrop = 1, optMerge = 2, optCleanup = 4, optColorTables = 8 };
using TGIFOptimizeOptions = unsigned;

// The colour a table grows by when a transparent entry has to be added.
inline constexpr TColor kDefaultTransparentColor = 0;  // black
