"""SVG rasterising with a shared on-disk cache.

Every picture is rendered by rsvg-convert. The cache key is the SVG text, the requested box and
the rsvg-convert version, so a changed drawing or tool renders again and everything else is read
back from the cache folder (shared by all build folders).
"""
import hashlib
import io
import os
import subprocess
import tempfile

from PIL import Image

_RSVG_VERSION = None


def rsvg_version():
    global _RSVG_VERSION
    if _RSVG_VERSION is None:
        out = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True, check=True)
        _RSVG_VERSION = out.stdout.strip()
    return _RSVG_VERSION


def _cache_path(cache_dir, svg_bytes, box):
    h = hashlib.sha1()
    h.update(rsvg_version().encode())
    h.update(repr(box).encode())
    h.update(svg_bytes)
    key = h.hexdigest()
    return os.path.join(cache_dir, "raster", key[:2], key + ".png")


def render_svg_bytes(svg_bytes, box, cache_dir):
    """Renders SVG text into an RGBA image that fits inside box = (w, h), keeping the aspect.

    With box = ("exact", w, h) the picture is stretched to exactly w x h (used for our own rooms,
    whose view box already has the picture's aspect)."""
    path = _cache_path(cache_dir, svg_bytes, box)
    if os.path.exists(path):
        with Image.open(path) as im:
            return im.convert("RGBA")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if box[0] == "exact":
        args = ["-w", str(box[1]), "-h", str(box[2])]
    else:
        args = ["-a", "-w", str(box[0]), "-h", str(box[1])]
    with tempfile.NamedTemporaryFile(suffix=".svg", delete=False) as tmp:
        tmp.write(svg_bytes)
        src = tmp.name
    try:
        res = subprocess.run(["rsvg-convert", *args, "-f", "png", src], capture_output=True, check=False)
    finally:
        os.unlink(src)
    if res.returncode != 0 or not res.stdout:
        raise RuntimeError("rsvg-convert failed: " + res.stderr.decode(errors="replace").strip())
    im = Image.open(io.BytesIO(res.stdout)).convert("RGBA")
    # Write atomically: several build folders may share the cache at the same time.
    tmp_path = path + ".%d.tmp" % os.getpid()
    im.save(tmp_path, format="PNG", compress_level=1)
    os.replace(tmp_path, path)
    return im


def render_clipart(svg_path, long_side_px, cache_dir):
    """Renders a clip-art file trimmed to its alpha with its long side near long_side_px.

    Most library drawings sit on a full page, so a small probe render finds the drawing's share
    of the page first, and the final render is sized so that the trimmed drawing is sharp."""
    with open(svg_path, "rb") as f:
        data = f.read()
    probe = render_svg_bytes(data, (256, 256), cache_dir)
    bbox = probe.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    if bbox is None:
        raise RuntimeError("empty drawing: " + svg_path)
    frac = max((bbox[2] - bbox[0]) / probe.width, (bbox[3] - bbox[1]) / probe.height)
    page = int(min(4096, max(256, long_side_px / max(frac, 0.02) * 1.05)))
    full = render_svg_bytes(data, (page, page), cache_dir)
    bbox = full.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    return full.crop(bbox)
