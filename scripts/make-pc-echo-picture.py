#!/usr/bin/env python3
"""Draws resources/MIRRIX/pc-echo.bmp: two stations and the frames going out and coming
back, the picture of the far station's download page. A 24-bit uncompressed BMP, written
without any imaging library so that the file can be remade anywhere."""
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 160, 72
BACKGROUND = (255, 255, 255)
CASE = (60, 70, 90)
SCREEN = (120, 190, 240)
OUT = (20, 130, 60)
BACK = (200, 90, 20)

pixels = [[BACKGROUND for _ in range(WIDTH)] for _ in range(HEIGHT)]


def rect(x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(HEIGHT, y1)):
        for x in range(max(0, x0), min(WIDTH, x1)):
            pixels[y][x] = colour


def station(x):
    rect(x, 8, x + 40, 40, CASE)          # monitor
    rect(x + 4, 12, x + 36, 36, SCREEN)   # screen
    rect(x + 16, 40, x + 24, 48, CASE)    # stand
    rect(x + 6, 48, x + 34, 52, CASE)     # foot
    rect(x - 2, 56, x + 42, 64, CASE)     # keyboard


def arrow(y, x0, x1, colour):
    """A dashed line of frames from x0 to x1 with a head at x1."""
    step = 1 if x1 > x0 else -1
    for i, x in enumerate(range(x0, x1, step)):
        if (i // 6) % 2 == 0:
            rect(x, y - 1, x + 1, y + 2, colour)
    for d in range(6):
        rect(x1 - step * d, y - d, x1 - step * d + 1, y + d + 1, colour)


station(8)
station(112)
arrow(20, 52, 106, OUT)
arrow(30, 106, 52, BACK)

row_size = (WIDTH * 3 + 3) & ~3
image = bytearray()
for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
    row = bytearray()
    for r, g, b in pixels[y]:
        row += bytes((b, g, r))
    row += bytes(row_size - len(row))
    image += row
header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources/MIRRIX/pc-echo.bmp"
target.write_bytes(header + info + image)
print(f"wrote {target} ({WIDTH}x{HEIGHT})")
