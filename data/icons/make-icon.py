#!/usr/bin/env python3
"""Writes vortiq.svg beside this script: a Lorenz trajectory projected onto
the x-z plane (the butterfly), drawn as one stroked path on a rounded tile.
Forward Euler with a coarse step is plenty for a picture; every third point
is kept and coordinates are rounded to whole pixels to keep the file small."""
import pathlib

SIZE, MARGIN = 256, 30
sigma, rho, beta = 10.0, 28.0, 8.0 / 3.0
x, y, z = 1.0, 1.0, 1.0
h = 0.005
points = []
for i in range(3200):
    dx, dy, dz = sigma * (y - x), x * (rho - z) - y, x * y - beta * z
    x, y, z = x + h * dx, y + h * dy, z + h * dz
    if i > 400 and i % 3 == 0:  # past the approach to the attractor
        points.append((x, z))

xs = [p[0] for p in points]
zs = [p[1] for p in points]
x0, z0 = min(xs), min(zs)
span_x, span_z = max(xs) - x0, max(zs) - z0
inner = SIZE - 2 * MARGIN
scale = inner / max(span_x, span_z)
offset_x = MARGIN + (inner - span_x * scale) / 2
offset_z = MARGIN + (inner - span_z * scale) / 2

pixels = []
for px, pz in points:
    q = (round(offset_x + (px - x0) * scale), round(SIZE - offset_z - (pz - z0) * scale))
    if not pixels or q != pixels[-1]:
        pixels.append(q)
# After the first move-to, bare coordinate pairs are implicit line-tos.
path = "M" + " ".join(f"{a} {b}" for a, b in pixels)

svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
<defs><linearGradient id="c" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#ffd24a"/><stop offset="0.5" stop-color="#ff6a3d"/><stop offset="1" stop-color="#4ac8ff"/></linearGradient></defs>
<rect x="8" y="8" width="240" height="240" rx="44" fill="#141a33"/>
<path d="{path}" fill="none" stroke="url(#c)" stroke-width="3.5" stroke-linejoin="round" stroke-linecap="round"/>
</svg>
'''
(pathlib.Path(__file__).parent / "vortiq.svg").write_text(svg)
