"""The fairness and coherence rules of a crime scene, shared by the builder (which keeps to them
while it places things) and the validator (which measures the finished bundle against them).

All sizes are layout units (1/1024 of the picture width, y down) unless a name says px.
"""
import numpy as np
from PIL import Image

import masks

# ---------------------------------------------------------------------------------------------
# Size classes. A recipe gives its camera distance as "scale", layout units per real centimetre
# at the front of the room (a surface far back may carry its own). A thing's true size there is
# cm * scale. Small things may be drawn larger than true so that a finger can find them, but only
# up to a limit; large things are drawn at their true size, give or take a quarter.

MIN_MAG = 0.75            # never drawn smaller than three quarters of its true size
MAX_MAG_LARGE = 1.35      # a thing that is big enough to tap keeps close to its true size
MAX_MAG_SMALL = 4.0       # a small thing may be magnified, but never beyond this
FINDABLE_LONG = 72.0      # ... and never beyond this long side only to be findable (a thin
                          # thing, a pen, may be a little longer to keep a tappable width)


def elongation(long_units, area_units2):
    """How drawn-out a drawing is: its long side over its mean width (a ball 1.3, a pen 8), from
    the long side and the painted area; a thin thing lying on a slant counts as thin."""
    return long_units * long_units / max(1.0, area_units2)


def size_band(cm, scale, elong=1.0):
    """(smallest, largest) long side in layout units a thing of `cm` may have at `scale`."""
    real = cm * scale
    findable = FINDABLE_LONG * min(1.6, max(1.0, (elong / 3.0) ** 0.5))
    hi = max(MAX_MAG_LARGE * real, min(MAX_MAG_SMALL * real, findable))
    return MIN_MAG * real, hi


def size_ok(long_units, cm, scale, slack=0.03, elong=1.0):
    lo, hi = size_band(cm, scale, elong)
    return lo * (1 - slack) <= long_units <= hi * (1 + slack)


# ---------------------------------------------------------------------------------------------
# Mirroring: a picture with text, digits or a handedness (a clock face, a label, a right-handed
# tool) reads wrong mirrored. The catalogue marks the pictures that may be mirrored (mirror = 1);
# any other is drawn the way its artist drew it.

def may_mirror(entry):
    return str(entry.get("mirror", "")).strip() == "1"


# ---------------------------------------------------------------------------------------------
# Themes: a scene lists what belongs in it; an item belongs when one of its catalogue themes is
# on that list.

def item_themes(entry):
    return {t.strip() for t in entry.get("themes", "").split(",") if t.strip()}


def on_theme(entry, scene_themes):
    return bool(item_themes(entry) & set(scene_themes))


# ---------------------------------------------------------------------------------------------
# Contact: every thing rests on something. The supports of a scene are the furniture surfaces
# ("line": a shelf or a table top, at height y from x0 to x1), hooks ("hook" at x, y), wall
# areas for things that hang on a nail (catalogue place "wall") and floor areas. The floor right
# behind a standing piece of furniture is hidden by it: a thing whose base lies there, above the
# piece's feet, seems to hang in front of the piece (a jug in mid-air under a table).

LINE_TOLERANCE = 4.0      # base of a thing on a shelf within this of the shelf's line
HOOK_TOLERANCE = 9.0      # top of a hanging thing within this of the hook
FEET_BAND = 26.0          # floor visible right at a piece's feet (its footprint seen from the front)


def floor_frames(furniture):
    """The floor spans hidden behind standing furniture: (x0, x1, top, feet) boxes."""
    out = []
    for f in furniture:
        if not f.get("standing"):
            continue
        out.append((f["x"], f["x"] + f["w"], f["y"], f["y"] + f["h"] - FEET_BAND))
    return out


def in_frame(frames, bx, by):
    return any(x0 < bx < x1 and top < by < feet for x0, x1, top, feet in frames)


def supported(shape, supports, frames, place):
    """Whether a thing drawn with `shape` rests on one of `supports`; returns the support's name
    or None. `shape` has the thing's lowest opaque row "bottom", the x-range of its lowest rows
    "bx0".."bx1", its topmost opaque row "top" with the x-range "tx0".."tx1" of its top rows, its
    overall x-range "x0".."x1" and its centre "cx", "cy"."""
    bcx = (shape["bx0"] + shape["bx1"]) / 2
    for s in supports:
        k = s["kind"]
        if k == "line":
            if abs(shape["bottom"] - s["y"]) <= LINE_TOLERANCE and s["x0"] <= bcx <= s["x1"]:
                return s["name"]
        elif k == "hook":
            if -HOOK_TOLERANCE <= shape["top"] - s["y"] <= HOOK_TOLERANCE and shape["x0"] <= s["x"] <= shape["x1"]:
                return s["name"]
        elif k == "wall":
            if place == "wall" and s["x0"] - 4 <= shape["cx"] <= s["x1"] + 4 and s["y0"] - 4 <= shape["cy"] <= s["y1"] + 4:
                return s["name"]
        elif k == "floor":
            # a thing lying on the floor touches it anywhere along its lowest edge
            if s["x0"] - 4 <= shape["cx"] <= s["x1"] + 4 and s["y0"] - 4 <= shape["bottom"] <= s["y1"] + 4 and \
                    not in_frame(frames, shape["cx"], shape["bottom"]):
                return s["name"]
    return None


def shape_of(mask, x, y, unit):
    """The contact shape of an opaque mask drawn with its top-left corner at picture pixel (x, y);
    `unit` is picture pixels per layout unit. None for an empty mask."""
    rows = np.nonzero(mask.any(axis=1))[0]
    if not rows.size:
        return None
    band = max(2, int(3 * unit))
    yb, yt = int(rows[-1]), int(rows[0])
    bcols = np.nonzero(mask[max(0, yb - band):yb + 1].any(axis=0))[0]
    tcols = np.nonzero(mask[yt:yt + band + 1].any(axis=0))[0]
    h, w = mask.shape
    return {"bottom": (y + yb + 1) / unit, "bx0": (x + bcols[0]) / unit, "bx1": (x + bcols[-1] + 1) / unit,
            "top": (y + yt) / unit, "tx0": (x + tcols[0]) / unit, "tx1": (x + tcols[-1] + 1) / unit,
            "x0": x / unit, "x1": (x + w) / unit, "cx": (x + w / 2) / unit, "cy": (y + h / 2) / unit}


# ---------------------------------------------------------------------------------------------
# Pictures that do not read: only an outline (the inside is transparent, the thing reads as a
# wire drawing on the room) or pure black (no shading, a hole in the picture).

MIN_FILL = 0.45           # opaque share of the filled outline
MAX_BLACK = 0.7           # share of black-ink opaque pixels
BLACK_LEVEL = 72          # brightest channel below this: black ink, even softened to a line colour
BLACK_CHROMA = 28         # ... when its channels are this close (a dark blue book is not black)


def fill_holes(mask):
    return masks.fill_holes(mask)


def picture_problem(img):
    """None, or what is wrong with an RGBA picture as a findable thing."""
    a = np.asarray(img.convert("RGBA"))
    m = a[..., 3] >= 128
    n = int(m.sum())
    if not n:
        return "has no visible pixels"
    filled = int(fill_holes(m).sum())
    if n < MIN_FILL * filled:
        return "is drawn only as an outline (%.0f%% of its shape is painted)" % (100.0 * n / filled)
    rgb = a[..., :3].astype(np.int16)
    hi, lo = rgb.max(axis=2), rgb.min(axis=2)
    black = int(((hi < BLACK_LEVEL) & (hi - lo < BLACK_CHROMA))[m].sum())
    if black > MAX_BLACK * n:
        return "is almost all black (%.0f%% of its pixels)" % (100.0 * black / n)
    return None


# ---------------------------------------------------------------------------------------------
# Thick parts: a part of a picture that a player would tap (a lamp's arm, a pan's handle) is in
# the hit area. A thick part is what is left of the drawing after taking THICK_UNITS off every
# side; each one must lie in the polygon.

THICK_UNITS = 5.0
MIN_THICK_PART_UNITS2 = 40.0
MIN_THICK_INSIDE = 0.9


def erode(mask, px):
    if px <= 0:
        return mask
    return masks.shrink(mask, px)


def components(mask):
    """8-connected components of a boolean mask as a list of index arrays (flat), in the order
    of each component's first pixel."""
    labels, sizes = masks.label(mask)
    flat = labels.ravel()
    order = np.argsort(flat, kind="stable")
    out, at = [], sizes[0] + int((flat == 0).sum())
    for n in sizes[1:]:
        out.append(order[at:at + n])
        at += n
    return out


def missed_thick_parts(mask, polymask, unit):
    """Thick parts of `mask` (each a share of its area) that mostly lie outside `polymask`; both
    masks in the same frame, `unit` picture pixels per layout unit. Returns [(area units^2,
    share inside)]."""
    px = max(1, int(round(THICK_UNITS * unit)))
    small = Image.fromarray(erode(mask, px).astype(np.uint8) * 255)
    # Work at a quarter of the pixels: the parts are at least 2 * THICK_UNITS wide.
    f = 2
    h, w = mask.shape
    sm = np.asarray(small.resize((max(1, w // f), max(1, h // f)), Image.NEAREST)) > 0
    pm = np.asarray(Image.fromarray(polymask.astype(np.uint8) * 255).resize((max(1, w // f), max(1, h // f)),
                                                                            Image.NEAREST)) > 0
    out = []
    flat = pm.ravel()
    for comp in components(sm):
        area = len(comp) * f * f / (unit * unit)
        if area < MIN_THICK_PART_UNITS2:
            continue
        inside = float(flat[comp].mean())
        if inside < MIN_THICK_INSIDE:
            out.append((area, inside))
    return out


# ---------------------------------------------------------------------------------------------
# Silhouettes: in a silhouette level the panel shows the wanted things as dark outlines. Each one
# must be told apart, by its outline alone, from everything else in the scene. Outlines are
# compared at panel size, each fitted into the same square, by the overlap of their areas
# (intersection over union).

PANEL_PX = 48
MAX_SILHOUETTE_OVERLAP = 0.88


def panel_outline(mask):
    """A boolean mask fitted (keeping its aspect) and centred in a PANEL_PX square."""
    rows = np.nonzero(mask.any(axis=1))[0]
    cols = np.nonzero(mask.any(axis=0))[0]
    if not rows.size:
        return np.zeros((PANEL_PX, PANEL_PX), dtype=bool)
    m = mask[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]
    h, w = m.shape
    s = (PANEL_PX - 2) / max(h, w)
    nw, nh = max(1, round(w * s)), max(1, round(h * s))
    im = Image.fromarray(fill_holes(m).astype(np.uint8) * 255).resize((nw, nh), Image.BILINEAR)
    out = np.zeros((PANEL_PX, PANEL_PX), dtype=bool)
    x0, y0 = (PANEL_PX - nw) // 2, (PANEL_PX - nh) // 2
    out[y0:y0 + nh, x0:x0 + nw] = np.asarray(im) >= 128
    return out


def outline_overlap(a, b):
    u = int((a | b).sum())
    return float((a & b).sum()) / u if u else 1.0


# ---------------------------------------------------------------------------------------------
# Reach: the camera shows the whole picture width at zoom 1 and half of that at zoom 2, always
# inside the picture, in the view above the items panel; the pause and hint buttons stay in the
# view's top-left and bottom-right corners. At zoom 2 on a 16:9 phone, a wanted thing must cover
# a finger's square (7 mm) of hit area, and hold a core 3 mm wide (a touch lands within a
# couple of millimetres of where the player aims) outside the buttons.

PHONE_MM = (140.0, 66.0)          # a 16:9 phone held sideways (screen, millimetres)
CANVAS = (1920.0, 1080.0)         # the level screen's reference canvas
PANEL_CANVAS = 112.0              # items panel height
BUTTONS_CANVAS = ((0.0, 0.0, 130.0, 120.0), (1920.0 - 128.0, 1080.0 - 112.0 - 128.0, 1920.0, 1080.0 - 112.0))
FINGER_MM = 7.0
CORE_MM = 3.0
ZOOM_CLOSE = 2.0


def view_at_zoom2(layout_w=1024.0):
    """(units per canvas px, view width, view height) of the camera's view at zoom 2."""
    view_h_canvas = CANVAS[1] - PANEL_CANVAS
    aspect = CANVAS[0] / view_h_canvas
    vw = layout_w / ZOOM_CLOSE
    return vw / CANVAS[0], vw, vw / aspect


def mm_units(mm):
    """A length on the phone's screen in layout units at zoom 2."""
    per_canvas, _, _ = view_at_zoom2()
    mm_per_canvas = PHONE_MM[0] / CANVAS[0]
    return mm / mm_per_canvas * per_canvas


def button_zones(layout_w=1024.0, layout_h=768.0):
    """Picture areas (layout units) that stay under a button whichever way the view is panned at
    zoom 2: the button's footprint with the view pushed into that corner."""
    k, vw, vh = view_at_zoom2(layout_w)
    (ax0, ay0, ax1, ay1), (bx0, by0, bx1, by1) = BUTTONS_CANVAS
    top_left = (ax0 * k, ay0 * k, ax1 * k, ay1 * k)
    # the hint button sits at the view's bottom right; pushed into the picture's corner
    ox, oy = layout_w - vw, layout_h - vh
    bottom_right = (ox + bx0 * k, oy + by0 * k, ox + bx1 * k, oy + by1 * k)
    return (top_left, bottom_right)
