"""Connected parts of boolean masks, by runs.

A mask is cut into horizontal runs of set pixels; runs of neighbouring rows that touch are joined
with a union-find. That is a few thousand Python steps per picture instead of one per pixel, and
the results are exactly those of a pixel-by-pixel flood: parts are numbered in the order of their
first pixel in row-major order, and a filled mask holds every pixel not reachable from the border
through unset pixels (4-connected, as a paint-bucket fill from outside the picture).
"""

import numpy as np


def _runs(mask):
    """(rows, starts, ends) of the runs of set pixels, ends exclusive, in row-major order."""
    h, w = mask.shape
    p = np.zeros((h, w + 2), dtype=np.int8)
    p[:, 1:-1] = mask
    d = np.diff(p, axis=1)
    rs, ss = np.nonzero(d == 1)
    _, es = np.nonzero(d == -1)
    return rs, ss, es


def _run_roots(rows, starts, ends, diagonal):
    """Union-find over runs; returns the root run of each run."""
    n = len(rows)
    parent = list(range(n))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    rows_l, starts_l, ends_l = rows.tolist(), starts.tolist(), ends.tolist()
    # Runs of one row are consecutive; walk each pair of neighbouring rows with two pointers.
    row_begin = {}
    for i, r in enumerate(rows_l):
        row_begin.setdefault(r, i)
    slack = 1 if diagonal else 0
    for r, b in row_begin.items():
        nb = row_begin.get(r + 1)
        if nb is None:
            continue
        i, j = b, nb
        while i < n and rows_l[i] == r and j < n and rows_l[j] == r + 1:
            # [s1, e1) and [s2, e2) touch when they overlap, or meet at a corner if diagonal.
            if starts_l[i] < ends_l[j] + slack and starts_l[j] < ends_l[i] + slack:
                a, c = find(i), find(j)
                if a != c:
                    if a < c:
                        parent[c] = a
                    else:
                        parent[a] = c
            if ends_l[i] < ends_l[j]:
                i += 1
            else:
                j += 1
    return [find(i) for i in range(n)]


def label(mask, diagonal=True):
    """Labels the connected parts of mask (8-connected, or 4 when diagonal is False).
    Returns (labels, sizes): labels 1.. in the order of each part's first pixel, sizes[0] = 0."""
    mask = np.asarray(mask, dtype=bool)
    labels = np.zeros(mask.shape, dtype=np.int32)
    rows, starts, ends = _runs(mask)
    roots = _run_roots(rows, starts, ends, diagonal)
    ids = {}
    run_label = []
    for root in roots:
        lab = ids.get(root)
        if lab is None:
            lab = ids[root] = len(ids) + 1
        run_label.append(lab)
    for r, s, e, lab in zip(rows.tolist(), starts.tolist(), ends.tolist(), run_label):
        labels[r, s:e] = lab
    sizes = [0] * (len(ids) + 1)
    for s, e, lab in zip(starts.tolist(), ends.tolist(), run_label):
        sizes[lab] += e - s
    return labels, sizes


def fill_holes(mask):
    """mask with every hole filled: unset pixels that no 4-connected path of unset pixels joins
    to the border are set."""
    mask = np.asarray(mask, dtype=bool)
    h, w = mask.shape
    if h == 0 or w == 0:
        return mask.copy()
    labels, _ = label(~mask, diagonal=False)
    border = np.concatenate([labels[0], labels[-1], labels[:, 0], labels[:, -1]])
    outside = np.zeros(labels.max() + 1, dtype=bool)
    outside[border] = True
    outside[0] = False
    return ~outside[labels]


def _any_along(mask, k, axis):
    """out[i] = any of mask[i - k .. i + k] along axis, the window clipped to the mask."""
    n = mask.shape[axis]
    c = np.cumsum(mask, axis=axis, dtype=np.int32)
    c = np.concatenate([np.zeros_like(np.take(c, [0], axis=axis)), c], axis=axis)
    i = np.arange(n)
    hi = np.minimum(i + k + 1, n)
    lo = np.maximum(i - k, 0)
    return (np.take(c, hi, axis=axis) - np.take(c, lo, axis=axis)) > 0


def grow(mask, k):
    """Dilation by a (2k+1)-square: a set pixel sets every pixel within k on both axes. The same
    as a max filter of that size whose window is clipped at the border (edge pixels repeat)."""
    mask = np.asarray(mask, dtype=bool)
    if k <= 0 or mask.size == 0:
        return mask.copy()
    return _any_along(_any_along(mask, k, 1), k, 0)


def shrink(mask, k):
    """Erosion by a (2k+1)-square, the counterpart of grow (a min filter of that size)."""
    mask = np.asarray(mask, dtype=bool)
    if k <= 0 or mask.size == 0:
        return mask.copy()
    return ~grow(~mask, k)
