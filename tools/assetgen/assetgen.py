#!/usr/bin/env python3
"""Draws the images the program carries and writes them into the tree.

    python3 tools/assetgen/assetgen.py

writes
    assets/caption_buttons.png           the caption buttons' artwork, 728 x 21
    assets/window.ico                    the window icon (16 to 256 pixels)
    dui/core/caption_button_artwork.h    the PNG's bytes after its signature
    assets/skin.png                      the main window's skin, 470 x 400
    assets/menu_*.png                    the window menu's five icons
    assets/check_boxes.png               the list view's check boxes, 68 x 17
    dui/controls/list_view/check_box_artwork_p.h its bytes after the signature
    assets/menu_tick.png                 the tick of a ticked menu item, 20 x 20
    dui/controls/menu/menu_tick_artwork_p.h that PNG's bytes

and every PNG again at 1.5x and 2x beside it (skin@1.5x.png, skin@2x.png,
...), each drawn at that size rather than resampled, with embedded headers
for the scaled images whose 1x image is embedded as a header
(caption_button_artwork_150.h, ..._200.h, and so on), and

    assets/skin.grid                     the skin's nine-grid at each scale
    app/skin_nine_grid.h                 the same table for the program

Scaled artwork follows the toolkit's logical-to-device rule: a logical edge v
lands on device pixel floor(v * k + 0.5), so a cell (x, y, w, h) of a 1x image
is (dev(x), dev(y), dev(x + w) - dev(x), dev(y + h) - dev(y)) of the k image,
and an image of W x H is dev(W) x dev(H). Lines one pixel wide at 1x are
floor(k) pixels wide at k, on whole pixels, so they stay crisp.

Only the standard library: shapes are anti-aliased by supersampling, PNG and
ICO are written by hand. The output is deterministic, so running it again
changes nothing unless the drawing changes.

Caption-button cells are (x, 2, width, 19) of the image; the close button is
39 wide, the others 28, and each row of the table below holds the x of the
normal, hot and pressed cell.
"""

import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

SS = 5  # subsamples per pixel side

# ---------------------------------------------------------------- raster


class Canvas:
    """Premultiplied RGBA floats, composited with source-over."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def draw(self, inside, color, box=None):
        """Fills the set of points where inside(x, y) holds with an RGBA colour (0..1)."""
        r, g, b, a = color
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.width, int(math.ceil(x1)))
        y1 = min(self.height, int(math.ceil(y1)))
        step = 1.0 / SS
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    y = py + (sy + 0.5) * step
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) * step, y):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / (SS * SS)
                d = self.px[py * self.width + px]
                keep = 1.0 - cover
                d[0] = r * cover + d[0] * keep
                d[1] = g * cover + d[1] * keep
                d[2] = b * cover + d[2] * keep
                d[3] = cover + d[3] * keep

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top first."""
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                if a <= 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(
                    (
                        min(255, round(r / a * 255)),
                        min(255, round(g / a * 255)),
                        min(255, round(b / a * 255)),
                        min(255, round(a * 255)),
                    )
                )
            rows.append(bytes(row))
        return rows


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def segment(ax, ay, bx, by, width):
    half = width / 2.0
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half * half

    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def ring(cx, cy, radius, width):
    half = width / 2.0
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= half


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def difference(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def outline(x0, y0, x1, y1, width):
    """A crisp rectangle outline whose outer edge is (x0, y0)-(x1, y1)."""
    return union(rect(x0, y0, x1, y0 + width), rect(x0, y1 - width, x1, y1),
                 rect(x0, y0, x0 + width, y1), rect(x1 - width, y0, x1, y1))


# ---------------------------------------------------------------- scales

# (factor, asset suffix, header suffix)
SCALES = [(1.0, "", ""), (1.5, "@1.5x", "_150"), (2.0, "@2x", "_200")]


def dev(v, k):
    """The device pixel of logical coordinate v at scale k (the toolkit's rounding rule)."""
    return int(math.floor(v * k + 0.5))


def line_width(k):
    """A 1x hairline at scale k: whole pixels, so it stays crisp."""
    return max(1, int(k))


# ---------------------------------------------------------------- PNG and ICO


def png_bytes(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def ico_bytes(images):
    """images: list of (size, rows). 256 is stored as PNG, the others as 32-bit DIBs with a mask."""
    entries = []
    for size, rows in images:
        if size >= 256:
            entries.append((size, png_bytes(size, size, rows)))
            continue
        dib = bytearray(struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0))
        for row in reversed(rows):  # bottom-up BGRA
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                dib += bytes((b, g, r, a))
        stride = ((size + 31) // 32) * 4
        for row in reversed(rows):  # AND mask: 1 where fully transparent
            bits = bytearray(stride)
            for x in range(size):
                if row[4 * x + 3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            dib += bits
        entries.append((size, bytes(dib)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    return bytes(out)


# ---------------------------------------------------------------- caption buttons

IMAGE_WIDTH, IMAGE_HEIGHT = 728, 21
CELL_TOP, CELL_HEIGHT = 2, 19

WHITE = (1.0, 1.0, 1.0)
GLYPH = WHITE + (0.96,)
SHADOW = (0.0, 0.0, 0.0, 0.22)
HOT = WHITE + (0.20,)
PRESSED = (0.0, 0.0, 0.0, 0.22)
CLOSE_HOT = (232 / 255, 17 / 255, 35 / 255, 0.95)
CLOSE_PRESSED = (170 / 255, 12 / 255, 26 / 255, 0.95)

# identifier: (width, [normal x, hot x, pressed x], glyph)
BUTTONS = [
    ("close", 39, [0, 40, 80]),
    ("maximise", 28, [120, 149, 178]),
    ("restore", 28, [207, 236, 265]),
    ("minimise", 28, [294, 323, 352]),
    ("down", 28, [381, 410, 439]),
    ("ring", 28, [468, 497, 526]),
    ("plus", 28, [555, 584, 613]),
    ("menu", 28, [642, 671, 700]),
]


def glyph(kind, cx, cy, k=1.0):
    """The glyph centred on (cx, cy) at scale k; straight lines sit on pixel rows for crisp edges."""
    lw = line_width(k)
    p5, p3 = dev(5, k), dev(3, k)
    if kind == "close":
        s = 4.6 * k
        return union(segment(cx - s, cy - s, cx + s, cy + s, 1.35 * k),
                     segment(cx - s, cy + s, cx + s, cy - s, 1.35 * k))
    if kind == "maximise":
        return outline(cx - p5, cy - p5, cx + p5, cy + p5, lw)
    if kind == "restore":
        front = outline(cx - p5, cy - p3, cx + p3, cy + p5, lw)
        back = difference(outline(cx - p3, cy - p5, cx + p5, cy + p3, lw), rect(cx - p5, cy - p3, cx + p3, cy + p5))
        return union(front, back)
    if kind == "minimise":
        return rect(cx - p5, cy, cx + p5, cy + lw)
    if kind == "down":
        return union(segment(cx - 4.5 * k, cy - 2 * k, cx, cy + 2.5 * k, 1.35 * k),
                     segment(cx, cy + 2.5 * k, cx + 4.5 * k, cy - 2 * k, 1.35 * k))
    if kind == "ring":
        return union(ring(cx, cy, 4.2 * k, 1.3 * k), ring(cx, cy, 1.0 * k, 1.6 * k))
    if kind == "plus":
        h = lw / 2.0  # the upright bar straddles the centre of the crossbar
        return union(rect(cx - p5, cy, cx + p5, cy + lw), rect(cx - h, cy + h - 5 * k, cx + h, cy + h + 5 * k))
    if kind == "menu":
        return union(rect(cx - p5, cy - p3, cx + p5, cy - p3 + lw), rect(cx - p5, cy, cx + p5, cy + lw),
                     rect(cx - p5, cy + p3, cx + p5, cy + p3 + lw))
    raise ValueError(kind)


def caption_buttons(k=1.0):
    canvas = Canvas(dev(IMAGE_WIDTH, k), dev(IMAGE_HEIGHT, k))
    lw = line_width(k)
    top, bottom = dev(CELL_TOP, k), dev(CELL_TOP + CELL_HEIGHT, k)
    for kind, width, xs in BUTTONS:
        for state, x in enumerate(xs):
            x0, x1 = dev(x, k), dev(x + width, k)
            box = (x0, top, x1, bottom)
            if state:
                if kind == "close":
                    fill = CLOSE_HOT if state == 1 else CLOSE_PRESSED
                    back = rounded_rect(x0 + 0.5 * k, top, x1 - 0.5 * k, bottom, 3.0 * k)
                else:
                    fill = HOT if state == 1 else PRESSED
                    back = rounded_rect(x0 + 1 * k, top, x1 - 1 * k, bottom, 3.0 * k)
                canvas.draw(back, fill, box)
            # Whole-pixel centre: hairlines fall on pixel rows.
            cx = x0 + (x1 - x0) // 2
            cy = top + (bottom - top) // 2
            nudge = lw if state == 2 else 0  # a pressed glyph sinks by a line
            if state == 0:
                canvas.draw(glyph(kind, cx, cy + lw, k), SHADOW, box)
            canvas.draw(glyph(kind, cx, cy + nudge, k), GLYPH, box)
    return canvas


# ---------------------------------------------------------------- window icon

TOP = (0x3D / 255, 0xA5 / 255, 0xFF / 255)
BOTTOM = (0x1E / 255, 0x5B / 255, 0xD8 / 255)


def icon(size):
    canvas = Canvas(size, size)
    s = float(size)
    margin = max(0.5, s * 0.04)
    radius = s * 0.22
    body = rounded_rect(margin, margin, s - margin, s - margin, radius)
    # Vertical gradient: one band per pixel row.
    for y in range(size):
        t = y / max(1, size - 1)
        color = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)) + (1.0,)
        band = rect(0, y, s, y + 1)
        canvas.draw(lambda px, py, band=band: band(px, py) and body(px, py), color, (0, y, s, y + 1))
    # A soft top sheen.
    canvas.draw(lambda x, y: body(x, y) and y < s * 0.5, WHITE + (0.08,))
    # Magnifier: a ring and a handle, with a faint shadow.
    cx, cy, r = s * 0.44, s * 0.43, s * 0.205
    ring_width = max(1.3, s * 0.085)
    handle_width = max(1.8, s * 0.12)
    hx0 = cx + (r + ring_width * 0.3) * math.cos(math.pi / 4)
    hy0 = cy + (r + ring_width * 0.3) * math.sin(math.pi / 4)
    hx1, hy1 = s * 0.75, s * 0.74
    lens = union(ring(cx, cy, r, ring_width), segment(hx0, hy0, hx1, hy1, handle_width))
    offset = max(0.6, s * 0.025)
    canvas.draw(lambda x, y: lens(x - offset, y - offset) and body(x, y), (0.0, 0.1, 0.3, 0.25))
    canvas.draw(lens, WHITE + (1.0,))
    # Two title lines inside the lens, from 32 pixels up.
    if size >= 32:
        line = max(1.0, s * 0.035)
        canvas.draw(union(segment(cx - r * 0.5, cy - r * 0.22, cx + r * 0.5, cy - r * 0.22, line),
                          segment(cx - r * 0.5, cy + r * 0.22, cx + r * 0.25, cy + r * 0.22, line)),
                    WHITE + (0.85,))
    return canvas


# ---------------------------------------------------------------- main window skin

# The skin is drawn from the window's (5, 5) on; a window point (x, y) is the
# skin pixel (x - 5, y - 5). The rectangles below are in window points and
# follow the main window's layout: a caption band over the title, a panel
# behind the results list, one behind the keyword column, one behind the
# status line.
SKIN_WIDTH, SKIN_HEIGHT = 470, 400
SKIN_ORIGIN = 5
CAPTION_BOTTOM = 29          # window y where the caption band ends
PANELS = [                   # (x0, y0, x1, y1) in window points, radius
    ((9, 29, 270, 290), 4.0),      # results list
    ((270, 29, 405, 290), 4.0),    # keyword column and buttons
    ((9, 291, 405, 316), 4.0),     # status line
]

CAPTION_TOP_RGB = (0x1F, 0x4E, 0x79)
CAPTION_BOTTOM_RGB = (0x2E, 0x6E, 0xA6)
BODY_TOP_RGB = (0xE9, 0xEF, 0xF5)
BODY_BOTTOM_RGB = (0xDA, 0xE3, 0xEC)
PANEL_RGB = (0xFB, 0xFC, 0xFE)
PANEL_EDGE_RGB = (0xB8, 0xC7, 0xD6)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rounded_rect_distance(x, y, box, radius):
    """Signed distance from a pixel centre to a rounded rectangle's edge (negative inside)."""
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def rim_cover(d, rim):
    """How much of a pixel at signed distance d lies on a rim of `rim` pixels inside the edge."""
    if rim == 1:
        return max(0.0, min(1.0, 1.0 - abs(d + 0.5)))
    return max(0.0, min(d + 0.5, 0.0) - max(d - 0.5, -rim))


def skin(k=1.0):
    """The skin at scale k: window points map to device pixels by dev(), rims stay whole pixels."""
    origin = dev(SKIN_ORIGIN, k)
    caption = dev(CAPTION_BOTTOM, k)
    end = dev(SKIN_HEIGHT + SKIN_ORIGIN, k)
    shadow_dark, shadow_light = caption + dev(1, k), caption + dev(2, k)
    rim = line_width(k)
    panels = [((dev(x0, k), dev(y0, k), dev(x1, k), dev(y1, k)), radius * k) for (x0, y0, x1, y1), radius in PANELS]
    rows = []
    for sy in range(dev(SKIN_HEIGHT, k)):
        y = sy + origin + 0.5
        row = bytearray()
        for sx in range(dev(SKIN_WIDTH, k)):
            x = sx + origin + 0.5
            if y < caption:
                t = (y - origin) / (caption - origin)
                colour = mix(CAPTION_TOP_RGB, CAPTION_BOTTOM_RGB, t)
                # A faint light sweep from the left keeps the band from looking flat.
                colour = mix(colour, (255, 255, 255), 0.10 * max(0.0, 1.0 - x / (260.0 * k)))
            else:
                t = (y - caption) / (end - caption)
                colour = mix(BODY_TOP_RGB, BODY_BOTTOM_RGB, t)
                if y < shadow_light:  # a soft shadow under the caption band
                    colour = mix(colour, (0x9A, 0xAE, 0xC2), 0.55 if y < shadow_dark else 0.2)
                for box, radius in panels:
                    d = rounded_rect_distance(x, y, box, radius)
                    if d > 1.0:
                        continue
                    edge = rim_cover(d, rim)  # a hairline rim on the edge
                    inside = max(0.0, min(1.0, -d - (rim - 0.5)))
                    colour = mix(colour, PANEL_RGB, inside)
                    colour = mix(colour, PANEL_EDGE_RGB, edge)
            row += bytes(min(255, max(0, round(c))) for c in colour) + b"\xff"
        rows.append(bytes(row))
    return rows


# ---------------------------------------------------------------- menu icons

BLUE = (0x2E / 255, 0x6E / 255, 0xA6 / 255)
ORANGE = (0xF0 / 255, 0x8A / 255, 0x24 / 255)
TEAL = (0x1F / 255, 0x9E / 255, 0x8F / 255)
RED = (0xD6 / 255, 0x45 / 255, 0x3D / 255)
DARK = (0x33 / 255, 0x41 / 255, 0x55 / 255)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def pin_shape(s, tilt):
    """A push pin: round head, collar and needle, rotated by tilt radians about the centre."""
    c = s / 2.0
    cos_t, sin_t = math.cos(tilt), math.sin(tilt)

    def turn(shape):
        def inside(x, y):
            dx, dy = x - c, y - c
            return shape(c + dx * cos_t + dy * sin_t, c - dx * sin_t + dy * cos_t)
        return inside

    head = turn(rounded_rect(c - s * 0.20, s * 0.10, c + s * 0.20, s * 0.40, s * 0.08))
    collar = turn(rounded_rect(c - s * 0.30, s * 0.40, c + s * 0.30, s * 0.52, s * 0.05))
    needle = turn(segment(c, s * 0.52, c, s * 0.92, max(1.2, s * 0.07)))
    return head, collar, needle


def pin_icon(size, slashed):
    canvas = Canvas(size, size)
    tilt = 0.0 if slashed else math.radians(35)
    head, collar, needle = pin_shape(size, tilt)
    colour = RED if slashed else BLUE
    canvas.draw(needle, DARK + (0.85,))
    canvas.draw(union(head, collar), colour + (1.0,))
    canvas.draw(lambda x, y: head(x, y) and x < size / 2.0 - size * 0.05, WHITE + (0.28,))
    if slashed:
        # Unpin: a slash across the pin says "no longer on top".
        canvas.draw(segment(size * 0.16, size * 0.16, size * 0.84, size * 0.84, max(1.6, size * 0.09)), WHITE + (1.0,))
        canvas.draw(segment(size * 0.18, size * 0.18, size * 0.82, size * 0.82, max(1.2, size * 0.06)), DARK + (0.9,))
    return canvas


def bubble_icon(size, colour, dots):
    """A speech bubble with a tail at the lower left."""
    canvas = Canvas(size, size)
    s = float(size)
    body = rounded_rect(s * 0.06, s * 0.10, s * 0.94, s * 0.72, s * 0.22)
    tail = polygon([(s * 0.20, s * 0.62), (s * 0.42, s * 0.66), (s * 0.14, s * 0.92)])
    shape = union(body, tail)
    canvas.draw(shape, colour + (1.0,))
    canvas.draw(lambda x, y: body(x, y) and y < s * 0.36, WHITE + (0.18,))
    r = max(0.9, s * 0.065)
    for i in range(dots):
        cx = s * (0.5 + (i - (dots - 1) / 2.0) * 0.2)
        canvas.draw(ellipse(cx, s * 0.41, r, r), WHITE + (1.0,))
    return canvas


def globe_icon(size):
    canvas = Canvas(size, size)
    s = float(size)
    c = s / 2.0
    r = s * 0.42
    line = max(1.1, s * 0.065)
    canvas.draw(ellipse(c, c, r, r), TEAL + (1.0,))
    canvas.draw(lambda x, y: ellipse(c, c, r, r)(x, y) and y < c - r * 0.2, WHITE + (0.15,))
    lines = union(
        segment(c - r * 0.92, c, c + r * 0.92, c, line * 0.8),
        lambda x, y: abs(math.hypot((x - c) / (r * 0.45), (y - c) / r) - 1.0) * r * 0.45 <= line * 0.4,
        lambda x, y: abs(y - (c - r * 0.5)) <= line * 0.35 and abs(x - c) <= r * 0.8,
        lambda x, y: abs(y - (c + r * 0.5)) <= line * 0.35 and abs(x - c) <= r * 0.8,
    )
    canvas.draw(lambda x, y: lines(x, y) and ellipse(c, c, r * 0.96, r * 0.96)(x, y), WHITE + (0.95,))
    return canvas


def gear_icon(size):
    """A cog wheel with eight teeth around a hole: the settings."""
    canvas = Canvas(size, size)
    s = float(size)
    c = s / 2.0
    outer, inner, hole = s * 0.46, s * 0.33, s * 0.14
    teeth = 8

    def wheel(x, y):
        d = math.hypot(x - c, y - c)
        if d <= inner:
            return d > hole
        if d > outer:
            return False
        # A tooth covers the middle 45% of its eighth of the circle.
        turn = (math.atan2(y - c, x - c) / (2 * math.pi) * teeth) % 1.0
        return abs(turn - 0.5) <= 0.225

    canvas.draw(wheel, DARK + (0.9,))
    canvas.draw(lambda x, y: wheel(x, y) and y < c - s * 0.08, WHITE + (0.2,))
    return canvas


# name, size, drawing
MENU_ICONS = [
    ("menu_pin", 22, lambda n: pin_icon(n, False)),
    ("menu_unpin", 22, lambda n: pin_icon(n, True)),
    ("menu_qq", 20, lambda n: bubble_icon(n, BLUE, 3)),
    ("menu_wangwang", 25, lambda n: bubble_icon(n, ORANGE, 2)),
    ("menu_site", 22, globe_icon),
    ("menu_settings", 22, gear_icon),
]


# ---------------------------------------------------------------- check boxes

CHECK_CELL = 17
CHECK_BORDER = (0x6F / 255, 0x82 / 255, 0x9C / 255, 1.0)
CHECK_HALO = (0x9C / 255, 0xC8 / 255, 0xF5 / 255, 0.55)
CHECK_TICK = (0x1F / 255, 0x2D / 255, 0x3D / 255, 1.0)


def check_boxes(k=1.0):
    """Four cells: unchecked, unchecked with a halo, checked, checked with a halo."""
    height = dev(CHECK_CELL, k)
    canvas = Canvas(dev(4 * CHECK_CELL, k), height)
    side = dev(13, k)
    halo = dev(2, k)
    for cell in range(4):
        c0, c1 = dev(cell * CHECK_CELL, k), dev((cell + 1) * CHECK_CELL, k)
        x = c0 + (c1 - c0 - side) // 2  # a 13 x 13 box centred in its cell
        y = (height - side) // 2
        box = (c0, 0, c1, height)
        if cell in (1, 3):
            canvas.draw(difference(rounded_rect(x - halo, y - halo, x + side + halo, y + side + halo, 3.0 * k),
                                   rect(x, y, x + side, y + side)),
                        CHECK_HALO, box)
        canvas.draw(rect(x, y, x + side, y + side), WHITE + (1.0,), box)
        canvas.draw(outline(x, y, x + side, y + side, line_width(k)), CHECK_BORDER, box)
        if cell >= 2:
            canvas.draw(union(segment(x + 3 * k, y + 6.5 * k, x + 5.5 * k, y + 9 * k, 1.7 * k),
                              segment(x + 5.5 * k, y + 9 * k, x + 10 * k, y + 3.5 * k, 1.7 * k)),
                        CHECK_TICK, box)
    return canvas


# ---------------------------------------------------------------- menu tick

TICK_SIZE = 20
TICK_GREY = (0x50 / 255, 0x50 / 255, 0x50 / 255)


def menu_tick(k=1.0):
    """A grey tick centred in its 20 x 20 cell, drawn as two round-capped strokes."""
    canvas = Canvas(dev(TICK_SIZE, k), dev(TICK_SIZE, k))
    stroke = union(segment(5.5 * k, 10.5 * k, 8.5 * k, 13.5 * k, 2.0 * k),
                   segment(8.5 * k, 13.5 * k, 14.5 * k, 6.5 * k, 2.0 * k))
    canvas.draw(lambda x, y: stroke(x - 0.5 * k, y - 0.5 * k), (1.0, 1.0, 1.0, 0.6))  # a light bevel
    canvas.draw(stroke, TICK_GREY + (1.0,))
    return canvas


# ---------------------------------------------------------------- output


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


def byte_array_header(name, data, comment):
    lines = [
        "// Generated by tools/assetgen/assetgen.py; do not edit.",
        f"// {comment}",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace tandrel {",
        "",
        f"inline constexpr std::uint8_t {name}[] = {{",
    ]
    for at in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02X}" for b in data[at:at + 16]) + ",")
    lines += ["};", "", "}  // namespace tandrel", ""]
    return "\n".join(lines).encode()


# The skin's nine-grid: the caption band with its shadow on top and a margin on
# the other sides keep their size; the centre stretches. In skin pixels at 1x.
SKIN_GRID_TOP = CAPTION_BOTTOM + 2 - SKIN_ORIGIN
SKIN_GRID_MARGIN = 4


def skin_grid(k):
    """(width, height, left, top, right, bottom) of the skin at scale k; the four are the centre's edges."""
    m = SKIN_GRID_MARGIN
    return (dev(SKIN_WIDTH, k), dev(SKIN_HEIGHT, k), dev(m, k), dev(SKIN_GRID_TOP, k),
            dev(SKIN_WIDTH - m, k), dev(SKIN_HEIGHT - m, k))


def skin_grid_text():
    lines = ["# The skin's nine-grid per scale, written by tools/assetgen/assetgen.py.",
             "# file width height left top right bottom: the stretchable centre in image pixels;",
             "# outside it the caption band and the margins keep their size."]
    for k, suffix, _ in SCALES:
        lines.append(" ".join([f"skin{suffix}.png"] + [str(v) for v in skin_grid(k)]))
    return ("\n".join(lines) + "\n").encode()


def skin_grid_header():
    lines = [
        "// Generated by tools/assetgen/assetgen.py; do not edit.",
        "// The skin's nine-grid at each generated scale: the image size and the",
        "// stretchable centre (left, top, right, bottom) in image pixels; outside it",
        "// the caption band and the margins keep their size.",
        "#pragma once",
        "",
        "namespace tandrel {",
        "",
        "struct SkinNineGrid {",
        "  int percent;",
        "  int width;",
        "  int height;",
        "  int left;",
        "  int top;",
        "  int right;",
        "  int bottom;",
        "};",
        "",
        "inline constexpr SkinNineGrid kSkinNineGrids[] = {",
    ]
    for k, _, _ in SCALES:
        lines.append("    {" + ", ".join(str(v) for v in (round(k * 100),) + skin_grid(k)) + "},")
    lines += ["};", "", "}  // namespace tandrel", ""]
    return "\n".join(lines).encode()


def write_embedded(asset, header, symbol, canvas, whole=False):
    """Writes a canvas as a PNG asset and as a byte-array header (without the signature unless whole)."""
    png = png_bytes(canvas.width, canvas.height, canvas.rgba_rows())
    write(asset, png)
    if whole:
        write(header, byte_array_header(symbol, png, f"{asset}, whole."))
    else:
        write(header, byte_array_header(symbol, png[8:], f"{asset} without its 8-byte PNG signature, "
                                                          "which the loader puts back."))


def main():
    for k, suffix, header in SCALES:
        tag = header[1:]
        write_embedded(f"assets/caption_buttons{suffix}.png", f"dui/core/caption_button_artwork{header}.h",
                       f"kCaptionButtonArtwork{tag}", caption_buttons(k))
        write_embedded(f"assets/check_boxes{suffix}.png", f"dui/controls/list_view/check_box_artwork{header}_p.h",
                       f"kCheckBoxArtwork{tag}", check_boxes(k))
        write_embedded(f"assets/menu_tick{suffix}.png", f"dui/controls/menu/menu_tick_artwork{header}_p.h",
                       f"kMenuTickArtwork{tag}", menu_tick(k), whole=True)
        write(f"assets/skin{suffix}.png", png_bytes(dev(SKIN_WIDTH, k), dev(SKIN_HEIGHT, k), skin(k)))
        for name, size, draw in MENU_ICONS:
            n = dev(size, k)
            write(f"assets/{name}{suffix}.png", png_bytes(n, n, draw(n).rgba_rows()))
    # 16, 24, 32 and 48 serve 100 to 200 percent at small-icon and icon sizes.
    sizes = [16, 20, 24, 32, 40, 48, 64, 256]
    write("assets/window.ico", ico_bytes([(n, icon(n).rgba_rows()) for n in sizes]))
    write("assets/skin.grid", skin_grid_text())
    write("app/skin_nine_grid.h", skin_grid_header())


if __name__ == "__main__":
    main()
