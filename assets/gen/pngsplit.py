"""PNG files that a decoder can inflate on several threads at once.

A PNG holds its pixels in one zlib stream, so one thread has to inflate a whole background by itself.
Here the stream is written in segments of whole rows: at the end of each segment the compressor does a
full flush (the output is byte-aligned and later data never refers back across it), and the first row
of every segment uses a filter that does not look at the row above (None or Sub). A private ancillary
chunk "reST" lists where each segment after the first starts: for each, the first row (u32, big
endian) and the offset of its first byte in the zlib stream (the IDAT data joined, u32). The chunk is
unsafe to copy (its last letter is upper case): an editor that rewrites the pixels drops it.

Every other decoder reads the file as a plain PNG; the game's decoder inflates the segments in parallel
and checks the segments' Adler-32 sums against the stream's own before it trusts the result.
"""
import struct
import zlib

import numpy as np

SEGMENT_PIXELS = 131072   # about this many pixels per segment
MAX_SEGMENTS = 8
MIN_PIXELS = 2 * SEGMENT_PIXELS


def segment_count(w, h):
    if w * h < MIN_PIXELS:
        return 1
    return max(1, min(MAX_SEGMENTS, (w * h) // SEGMENT_PIXELS, h))


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def _filtered_rows(px, bpp, first_rows):
    """Each row filtered with the type of least absolute sum (the usual heuristic); rows in first_rows
    may only use None or Sub."""
    h, rowbytes = px.shape
    raw = px.astype(np.int16)
    left = np.zeros_like(raw)
    left[:, bpp:] = raw[:, :-bpp]
    up = np.zeros_like(raw)
    up[1:] = raw[:-1]
    upleft = np.zeros_like(raw)
    upleft[1:, bpp:] = raw[:-1, :-bpp]
    p = left + up - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
    cands = [raw, raw - left, raw - up, raw - ((left + up) >> 1), raw - paeth]
    cands = [(c & 0xFF).astype(np.uint8) for c in cands]
    # The sum of the bytes taken as signed values, as libpng's heuristic does.
    scores = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in cands])
    for r in first_rows:
        scores[2:, r] = np.iinfo(np.int32).max
    best = scores.argmin(axis=0)
    out = np.empty((h, rowbytes + 1), dtype=np.uint8)
    out[:, 0] = best
    for t in range(5):
        rows = best == t
        out[rows, 1:] = cands[t][rows]
    return out


def png_bytes(img):
    """The PNG file of a PIL image (RGBA or RGB), in segments when it is large."""
    mode = img.mode if img.mode in ("RGB", "RGBA") else "RGBA"
    if img.mode != mode:
        img = img.convert(mode)
    w, h = img.size
    bpp = 4 if mode == "RGBA" else 3
    px = np.asarray(img, dtype=np.uint8).reshape(h, w * bpp)
    n = segment_count(w, h)
    starts = [h * k // n for k in range(n)]
    rows = _filtered_rows(px, bpp, starts)
    comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    stream = bytearray()
    points = []
    for k, first in enumerate(starts):
        end = starts[k + 1] if k + 1 < n else h
        if k > 0:
            points.append((first, len(stream)))
        stream += comp.compress(rows[first:end].tobytes())
        if k + 1 < n:
            stream += comp.flush(zlib.Z_FULL_FLUSH)
    stream += comp.flush(zlib.Z_FINISH)
    colour = 6 if bpp == 4 else 2
    out = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0))
    if points:
        out += _chunk(b"reST", b"".join(struct.pack(">II", r, o) for r, o in points))
    out += _chunk(b"IDAT", bytes(stream)) + _chunk(b"IEND", b"")
    return out
