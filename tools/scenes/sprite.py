"""Normalising clip art into scene sprites, and tracing hit polygons from alpha.

Every sprite of a scene goes through the same treatment so that pieces from different artists
read as one illustration: scaled to its real-world size class, pulled a little toward the
scene's palette, its black ink softened to the scene's line colour, rotated as placed, ringed by
one thin line of that colour and given a soft shadow that falls away from the scene's light.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import masks

OUTLINE_PX = 1          # outline width in picture pixels (half a layout unit): a thin, even line
OUTLINE_ALPHA = 0.7
INK_LUMA = 0.2          # darker than this is the artist's ink, drawn in the scene's line colour
INK_BLEND = 0.75
SHADOW_OFFSET = (7, 8)  # picture pixels, right and down, when a scene names no light
SHADOW_LENGTH = 10.5    # picture pixels from the drawing to its drop shadow
SHADOW_BLUR = 5
SHADOW_ALPHA = 0.38


def _rgb_array(img):
    return np.asarray(img, dtype=np.float32) / 255.0


def tint(img, color, amount=0.12, desaturate=0.15):
    """Pulls the colours toward a palette colour and takes a little of the saturation away."""
    a = _rgb_array(img)
    rgb, alpha = a[..., :3], a[..., 3:]
    grey = (rgb * np.array([0.3, 0.59, 0.11], dtype=np.float32)).sum(axis=2, keepdims=True)
    rgb = rgb * (1 - desaturate) + grey * desaturate
    c = np.array(color, dtype=np.float32) / 255.0
    # Multiply-style tint keeps the shading; the blend keeps whites from going dull.
    rgb = rgb * (1 - amount) + (rgb * c * 1.25) * amount
    out = np.concatenate([np.clip(rgb, 0, 1), alpha], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def trim(img):
    bbox = img.getchannel("A").point(lambda v: 255 if v > 8 else 0).getbbox()
    return img.crop(bbox) if bbox else img


def scale_to(img, long_px, min_short_px=0):
    w, h = img.size
    s = long_px / max(w, h)
    if min_short_px and min(w, h) * s < min_short_px:
        s = min(min_short_px / min(w, h), 1.7 * s)
    nw, nh = max(1, round(w * s)), max(1, round(h * s))
    return img.resize((nw, nh), Image.LANCZOS)


def soften_ink(img, color, luma=INK_LUMA, blend=INK_BLEND):
    """Clip art comes with black ink of every weight; drawn in the scene's (warm, lighter) line
    colour the heavy lines stop reading as stickers' rims."""
    a = _rgb_array(img)
    rgb, alpha = a[..., :3], a[..., 3:]
    y = (rgb * np.array([0.3, 0.59, 0.11], dtype=np.float32)).sum(axis=2, keepdims=True)
    c = np.array(color, dtype=np.float32) / 255.0
    k = np.clip((luma - y) / luma, 0, 1) * blend
    rgb = rgb * (1 - k) + (c * 1.35 + rgb * 0.3) * k
    out = np.concatenate([np.clip(rgb, 0, 1), alpha], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def add_outline(img, color, width=OUTLINE_PX):
    pad = width + 2
    w, h = img.size
    canvas = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    canvas.paste(img, (pad, pad))
    alpha = canvas.getchannel("A").point(lambda v: 255 if v > 60 else 0)
    ring = alpha.filter(ImageFilter.MaxFilter(2 * width + 1)).filter(ImageFilter.GaussianBlur(0.5))
    ring = ring.point(lambda v: int(v * OUTLINE_ALPHA))
    base = Image.new("RGBA", canvas.size, tuple(color) + (0,))
    base.putalpha(ring)
    base.alpha_composite(canvas)
    return trim(base)


def normalise(img, long_px, rotation=0.0, flip=False, palette_tint=(255, 255, 255), outline=(40, 32, 28),
              tint_amount=0.12, min_short_px=0):
    """The whole treatment of one clip-art drawing (already trimmed to its alpha)."""
    img = scale_to(img, max(8, long_px - 2 * OUTLINE_PX), min_short_px)
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    img = tint(img, palette_tint, tint_amount)
    img = soften_ink(img, outline)
    if rotation:
        img = img.rotate(rotation, resample=Image.BICUBIC, expand=True)
        img = trim(img)
    return add_outline(img, outline)


CONTACT_ALPHA = 0.47    # stays below the opaque threshold (128) so a shadow never counts as cover
CONTACT_BLUR = 2.5


def shadow_offset(light, x, y):
    """Where the drop shadow of a thing at picture pixel (x, y) falls: away from the scene's main
    light at `light` (picture pixels), never upward (a shadow falls on the surface below)."""
    if light is None:
        return SHADOW_OFFSET
    dx, dy = x - light[0], y - light[1]
    n = math.hypot(dx, dy) or 1.0
    dx, dy = dx / n, max(0.55, dy / n)
    n = math.hypot(dx, dy)
    return (round(SHADOW_LENGTH * dx / n), round(SHADOW_LENGTH * dy / n))


def shadow_of(img, contact=False, offset=SHADOW_OFFSET):
    """Soft drop shadow of a sprite; returns (image, dx, dy) where (dx, dy) is its top-left
    corner relative to the sprite's top-left corner in picture pixels.

    With contact, a thin dark ellipse also sits under the lowest part of the drawing, where it
    touches the surface it stands on: without it things float above tables and floors."""
    pad = SHADOW_BLUR * 2 + 6
    w, h = img.size
    a = img.getchannel("A")
    canvas = Image.new("L", (w + 2 * pad, h + 2 * pad), 0)
    canvas.paste(a, (pad, pad))
    canvas = canvas.filter(ImageFilter.GaussianBlur(SHADOW_BLUR)).point(lambda v: int(v * SHADOW_ALPHA))
    if contact:
        m = np.asarray(a) >= 128
        rows = np.nonzero(m.any(axis=1))[0]
        if rows.size:
            yb = int(rows[-1])
            band = m[max(0, yb - max(3, int(h * 0.08))):yb + 1]
            cols = np.nonzero(band.any(axis=0))[0]
            xa, xb = int(cols[0]), int(cols[-1])
            ox, oy = pad - offset[0], pad - offset[1]
            rx = (xb - xa) / 2 + 4
            ry = max(4.0, min(12.0, rx * 0.2))
            cx, cy = (xa + xb) / 2 + ox + 2, yb + oy + 1
            el = Image.new("L", canvas.size, 0)
            ImageDraw.Draw(el).ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=int(255 * CONTACT_ALPHA))
            el = el.filter(ImageFilter.GaussianBlur(CONTACT_BLUR))
            canvas = Image.fromarray(np.maximum(np.asarray(canvas), np.asarray(el)))
    sh = Image.new("RGBA", canvas.size, (20, 14, 10, 0))
    sh.putalpha(canvas)
    return sh, offset[0] - pad, offset[1] - pad


AMBIENT = 0.14          # how much of the surface's colour a thing takes on


def ambient_tint(img, surface_rgb, amount=AMBIENT):
    """A slight tint of the surface a thing stands on (light bounced off a red table cloth, a
    green lawn), strongest at its foot, so it sits in the room instead of on top of it."""
    a = _rgb_array(img)
    rgb, alpha = a[..., :3], a[..., 3:]
    c = np.array(surface_rgb, dtype=np.float32) / 255.0
    c = c / max(1e-3, float(c.mean()))              # the surface's hue, not its brightness
    h = rgb.shape[0]
    ramp = (0.5 + 0.5 * np.linspace(0.0, 1.0, h, dtype=np.float32))[:, None, None]
    k = amount * ramp
    rgb = rgb * (1 - k) + np.clip(rgb * c, 0, 1) * k
    out = np.concatenate([np.clip(rgb, 0, 1), alpha], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


# ---------------------------------------------------------------------------------------------
# Hit polygons

def opaque_mask(img, threshold=128):
    return np.asarray(img.getchannel("A")) >= threshold


def _components(mask):
    """Labels 8-connected components; returns (labels, sizes)."""
    return masks.label(mask)


def _dilate(mask, k):
    if k <= 0:
        return mask
    return masks.grow(mask, k)


def _erode(mask, k):
    if k <= 0:
        return mask
    return masks.shrink(mask, k)


def _fill_holes(mask):
    return masks.fill_holes(mask)


def _trace(mask):
    """Moore-neighbour boundary tracing of the single component in mask (clockwise on screen)."""
    h, w = mask.shape
    ys, xs = np.nonzero(mask)
    i = np.lexsort((xs, ys))[0]
    start = (int(xs[i]), int(ys[i]))
    # Neighbour offsets clockwise starting at west.
    nbr = [(-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1)]

    def fg(x, y):
        return 0 <= x < w and 0 <= y < h and mask[y, x]

    pts = [start]
    cur = start
    back = 0  # we entered start from the west (the pixel to its west is background)
    for _ in range(4 * (w + h) * 4 + 16):
        found = False
        for k in range(8):
            d = (back + 1 + k) % 8
            nx, ny = cur[0] + nbr[d][0], cur[1] + nbr[d][1]
            if fg(nx, ny):
                # Next search starts from the neighbour just before d, seen from the new pixel.
                back = (d + 4) % 8
                cur = (nx, ny)
                found = True
                break
        if not found:
            break  # a single pixel
        if cur == start:
            break
        pts.append(cur)
    return pts


def _dp(points, eps):
    """Douglas-Peucker on an open chain."""
    if len(points) < 3:
        return points
    a, b = np.array(points[0], float), np.array(points[-1], float)
    ab = b - a
    L = math.hypot(*ab)
    inner = np.array(points[1:-1], float) - a
    if L == 0:
        d = [math.hypot(*p) for p in inner]
        idx = max(range(len(d)), key=lambda i: (d[i], -i)) + 1
        best = d[idx - 1]
    else:
        d = np.abs(ab[0] * inner[:, 1] - ab[1] * inner[:, 0]) / L
        idx = int(np.argmax(d)) + 1          # the first farthest point
        best = float(d[idx - 1])
    if best <= eps:
        return [points[0], points[-1]]
    left = _dp(points[: idx + 1], eps)
    right = _dp(points[idx:], eps)
    return left[:-1] + right


def simplify_closed(pts, eps):
    if len(pts) <= 4:
        return pts
    # Split at the point farthest from the first one so both halves are well conditioned.
    p0 = np.array(pts[0], float)
    far = max(range(len(pts)), key=lambda i: (pts[i][0] - p0[0]) ** 2 + (pts[i][1] - p0[1]) ** 2)
    a = _dp(pts[: far + 1], eps)
    b = _dp(pts[far:] + [pts[0]], eps)
    return a[:-1] + b[:-1]


def polygon_area(poly):
    s = 0.0
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        s += x1 * y2 - x2 * y1
    return abs(s) * 0.5


def trace_polygon(img, max_points=40):
    """Hit polygon of a sprite in its own pixel coordinates (y down), following its opaque
    pixels. Parts that are not connected (a bunch of cherries) are joined by growing the mask
    with a closing just wide enough to make one piece; specks below 1% of the area are ignored."""
    mask = opaque_mask(img)
    pad = 16
    h, w = mask.shape
    big = np.zeros((h + 2 * pad, w + 2 * pad), dtype=bool)
    big[pad:pad + h, pad:pad + w] = mask
    total = int(mask.sum())
    comp = None
    for k in range(0, 15):
        # Closing (grow, then shrink back) bridges gaps narrower than 2k while the outline
        # elsewhere stays on the drawing.
        m = _fill_holes(_erode(_dilate(big, k), k) | big)
        labels, sizes = _components(m)
        keep = [i for i in range(1, len(sizes)) if sizes[i] >= 0.01 * max(total, 1)]
        if len(keep) == 1 or k == 14:
            j = max(range(1, len(sizes)), key=lambda i: sizes[i])
            comp = labels == j
            break
    pts = _trace(comp)
    eps = 1.0
    poly = simplify_closed(pts, eps)
    while len(poly) > max_points:
        eps *= 1.3
        poly = simplify_closed(pts, eps)
    # Pixel centres -> pixel-edge coordinates, a half pixel outward is close enough: keep centres
    # but shift by the padding.
    return [(x - pad + 0.5, y - pad + 0.5) for x, y in poly]


def rasterise_polygon(poly, size):
    im = Image.new("L", size, 0)
    ImageDraw.Draw(im).polygon([tuple(p) for p in poly], fill=255, outline=255)
    return np.asarray(im) > 0
