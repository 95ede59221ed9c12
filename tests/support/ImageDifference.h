#pragma once

// How far two pictures of the same size differ, the unused top byte aside.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>

struct TImageDifference {
    int Pixels = 0;          // that differ in any colour channel
    int Largest = 0;         // channel difference
    double Psnr = INFINITY;  // dB over the three colour channels
};

inline TImageDifference CompareImages(const QImage& a, const QImage& b)
{
    TImageDifference d;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if ((p & 0xFFFFFF) == (q & 0xFFFFFF))
                continue;
            ++d.Pixels;
            for (const int shift : {0, 8, 16}) {
                const int e = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                squares += static_cast<double>(e) * e;
                d.Largest = std::max(d.Largest, std::abs(e));
            }
        }
    const double mse = squares / (3.0 * a.width() * a.height());
    if (mse > 0)
        d.Psnr = 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}
