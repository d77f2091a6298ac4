"""Drawing toolkit for the game's cartoon art.

Everything is drawn in *screen units*: the scenes show their root layer at a vertical scale of 0.75,
so an image that is W x H pixels shows as W x 0.75H on the screen.  We draw what the player should
see (round things round) and let the canvas stretch it by 4/3 vertically into the image's pixels.
Drawing happens at SS times the final resolution and is averaged down for clean edges.
"""
import io
import math

import cairo
import numpy as np
from PIL import Image

SS = 2                 # supersampling factor
YS = 4.0 / 3.0         # image pixels per screen unit, vertically
FONT = "Comic Neue"

# The visible layer: screen y 0 (top) .. 1024 (bottom) shows layer heights 1194.67 .. -170.67.
LAYER_TOP = 896.0 / 0.75


def layer_to_screen_y(y_layer):
    """Layer height (y up) -> screen Y (down) on the 768 x 1024 screen."""
    return 896.0 - 0.75 * y_layer


def hexc(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


INK = hexc("#4a2238")


def dark(c, t=0.25):
    return mix(c, (0.18, 0.06, 0.14), t)


def light(c, t=0.45):
    return mix(c, (1.0, 1.0, 1.0), t)


def ink_of(c):
    return mix(c, INK, 0.7)


class Canvas:
    """An image of W x H pixels, drawn in screen units (W x 0.75H)."""

    def __init__(self, w, h, origin=None, ss=SS):
        self.W, self.H = int(w), int(h)
        self.ss = ss
        self.surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.W * ss, self.H * ss)
        self.ctx = cairo.Context(self.surf)
        if origin is None:
            self.ctx.scale(ss, ss * YS)
        else:
            # origin = (x0, ytop_layer): the pixel grid of a sprite whose left edge is at layer x0
            # and whose top edge is at layer height ytop, drawn from screen coordinates.
            x0, ytop = origin
            self.ctx.scale(ss, ss * YS)
            self.ctx.translate(-x0, 0.75 * (ytop - LAYER_TOP))
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        self.sw = self.W
        self.sh = self.H * 0.75

    def array(self):
        """Straight-alpha RGBA uint8 array at the final size."""
        self.surf.flush()
        buf = np.frombuffer(self.surf.get_data(), dtype=np.uint8)
        ss = self.ss
        a = buf.reshape(self.H * ss, self.surf.get_stride() // 4, 4)[:, :self.W * ss, :].astype(np.float64)
        a = a.reshape(self.H, ss, self.W, ss, 4).mean(axis=(1, 3))
        b, g, r, al = a[..., 0], a[..., 1], a[..., 2], a[..., 3]
        safe = np.where(al > 0, al, 1.0)
        out = np.zeros((self.H, self.W, 4), dtype=np.float64)
        out[..., 0] = np.where(al > 0, r * 255.0 / safe, 0)
        out[..., 1] = np.where(al > 0, g * 255.0 / safe, 0)
        out[..., 2] = np.where(al > 0, b * 255.0 / safe, 0)
        out[..., 3] = al
        return np.clip(np.rint(out), 0, 255).astype(np.uint8)

    def image(self):
        return Image.fromarray(self.array(), "RGBA")


def png_bytes(img):
    from . import pngsplit
    if pngsplit.segment_count(*img.size) > 1:
        return pngsplit.png_bytes(img)   # large pictures: decodable on several threads
    bio = io.BytesIO()
    img.save(bio, format="PNG", optimize=False, compress_level=9)
    return bio.getvalue()


# ---------------------------------------------------------------- paths

def p_ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def p_rrect(ctx, x, y, w, h, r):
    r = max(0.01, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def p_poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def p_smooth(ctx, pts, close=True, tension=0.5):
    """Closed Catmull-Rom curve through pts."""
    n = len(pts)
    if n < 3:
        p_poly(ctx, pts, close)
        return
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if (close or i > 0) else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (close or i + 2 < n) else p2
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        ctx.close_path()


def p_star(ctx, cx, cy, r1, r2, n=5, rot=-math.pi / 2, round_=0.0):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if round_ > 0:
        p_smooth(ctx, pts, True, round_)
    else:
        p_poly(ctx, pts)


def p_heart(ctx, cx, cy, s):
    ctx.move_to(cx, cy + 0.9 * s)
    ctx.curve_to(cx - 1.3 * s, cy + 0.1 * s, cx - 1.0 * s, cy - 1.0 * s, cx, cy - 0.45 * s)
    ctx.curve_to(cx + 1.0 * s, cy - 1.0 * s, cx + 1.3 * s, cy + 0.1 * s, cx, cy + 0.9 * s)
    ctx.close_path()


def p_flower(ctx, cx, cy, r, n=5, petal=0.55):
    for i in range(n):
        a = -math.pi / 2 + i * 2 * math.pi / n
        p_ellipse(ctx, cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * petal, r * petal)


# ---------------------------------------------------------------- painting

_LIT = [True]


class unlit:
    """Within it, shapes are drawn in the flat style: one fill with a flat glint (small printed
    motifs, where a gradient would only blur them)."""

    def __enter__(self):
        _LIT.append(False)

    def __exit__(self, *exc):
        _LIT.pop()


def _body_gradient(fill, y1, y2, shade):
    if not _LIT[-1]:
        return cairo.SolidPattern(*fill)
    """The fill of a lit body: lighter at its top, the plain colour in the middle, deeper at its foot
    (only a touch deeper for the flat shapes that take no shade)."""
    g = cairo.LinearGradient(0, y1, 0, max(y2, y1 + 1))
    g.add_color_stop_rgb(0, *light(fill, 0.38))
    g.add_color_stop_rgb(0.45, *fill)
    g.add_color_stop_rgb(1, *dark(fill, 0.2 if shade > 0 else 0.08))
    return g


def soft_shadow(ctx, cx, cy, rx, ry, alpha=0.28, color=(0.35, 0.16, 0.2)):
    """The soft contact shadow of a thing standing on a surface: dense under it, fading out."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, color[0], color[1], color[2], alpha)
    g.add_color_stop_rgba(0.6, color[0], color[1], color[2], alpha * 0.55)
    g.add_color_stop_rgba(1, color[0], color[1], color[2], 0)
    ctx.set_source(g)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def shape(ctx, path, fill, lw=4.0, ink=None, shade=0.2, hl=0.5, shade_off=(2.5, 4.0), alpha=1.0,
          hl_pos=(0.3, 0.22), hl_size=(0.2, 0.1), outline=True):
    """Flat cartoon fill with a shade crescent, a soft highlight and a thick dark outline."""
    ctx.save()
    ctx.new_path()
    path(ctx)
    p = ctx.copy_path()
    x1, y1, x2, y2 = ctx.path_extents()
    ctx.push_group()
    ctx.new_path()
    ctx.append_path(p)
    # light falls from above: the body is a gradient, lit at the top and deeper at the foot
    ctx.set_source(_body_gradient(fill, y1, y2, shade))
    ctx.fill()
    if shade > 0 or hl > 0:
        ctx.save()
        ctx.append_path(p)
        ctx.clip()
        if shade > 0:
            ctx.set_source_rgb(*dark(fill, shade))
            ctx.paint()
            ctx.save()
            ctx.translate(-shade_off[0], -shade_off[1])
            ctx.append_path(p)
            ctx.restore()
            ctx.set_source(_body_gradient(fill, y1, y2, shade))
            ctx.fill()
        if hl > 0:
            w, h = x2 - x1, y2 - y1
            hx, hy = x1 + w * hl_pos[0], y1 + h * hl_pos[1]
            rx, ry = max(2, w * hl_size[0]), max(1.5, h * hl_size[1])
            if _LIT[-1]:
                # a soft glint: a bright core that fades out, instead of a flat white spot
                ctx.save()
                ctx.translate(hx, hy)
                ctx.scale(rx, ry)
                g = cairo.RadialGradient(0, 0, 0, 0, 0, 1.35)
                g.add_color_stop_rgba(0, 1, 1, 1, min(1.0, hl * 1.0))
                g.add_color_stop_rgba(0.55, 1, 1, 1, hl * 0.7)
                g.add_color_stop_rgba(1, 1, 1, 1, 0)
                ctx.set_source(g)
                ctx.arc(0, 0, 1.35, 0, 2 * math.pi)
                ctx.fill()
                ctx.restore()
            else:
                p_ellipse(ctx, hx, hy, rx, ry)
                ctx.set_source_rgba(1, 1, 1, hl * 0.8)
                ctx.fill()
        ctx.restore()
    if outline and lw > 0:
        ctx.append_path(p)
        ctx.set_source_rgb(*(ink or ink_of(fill)))
        ctx.set_line_width(lw)
        ctx.stroke()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def flat(ctx, path, fill, alpha=1.0):
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.set_source_rgba(fill[0], fill[1], fill[2], alpha)
    ctx.fill()
    ctx.restore()


def line(ctx, pts, color, lw, alpha=1.0, smooth=False):
    ctx.save()
    ctx.new_path()
    if smooth:
        p_smooth(ctx, pts, close=False)
    else:
        p_poly(ctx, pts, close=False)
    ctx.set_source_rgba(color[0], color[1], color[2], alpha)
    ctx.set_line_width(lw)
    ctx.stroke()
    ctx.restore()


def stroke_path(ctx, path, color, lw, alpha=1.0):
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.set_source_rgba(color[0], color[1], color[2], alpha)
    ctx.set_line_width(lw)
    ctx.stroke()
    ctx.restore()


def shine(ctx, cx, cy, rx, ry, alpha=0.6):
    flat(ctx, lambda c: p_ellipse(c, cx, cy, rx, ry), (1, 1, 1), alpha)


def text(ctx, s, cx, cy, size, fill=(1, 1, 1), ink=INK, lw=None, bold=True, max_w=None, rot=0.0, sheen=True):
    """Outlined cartoon lettering centred on (cx, cy)."""
    ctx.save()
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    if max_w and ext.width > max_w:
        size *= max_w / ext.width
        ctx.set_font_size(size)
        ext = ctx.text_extents(s)
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    ctx.move_to(-ext.width / 2 - ext.x_bearing, -ext.height / 2 - ext.y_bearing)
    ctx.text_path(s)
    p = ctx.copy_path()
    if lw is None:
        lw = max(2.0, size * 0.16)
    if ink is not None:
        ctx.set_source_rgb(*ink)
        ctx.set_line_width(lw)
        ctx.stroke_preserve()
    ctx.set_source_rgb(*fill)
    ctx.fill()
    if not sheen:
        ctx.restore()
        return
    # a light top sheen
    ctx.new_path()
    ctx.append_path(p)
    ctx.clip()
    ctx.rectangle(-ext.width, -ext.height / 2 - size, ext.width * 2, size * 0.62)
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.fill()
    ctx.restore()


def glow(ctx, cx, cy, r, color, alpha=0.8):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    g.add_color_stop_rgba(0, color[0], color[1], color[2], alpha)
    g.add_color_stop_rgba(1, color[0], color[1], color[2], 0)
    ctx.save()
    ctx.set_source(g)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def vgrad(ctx, x, y, w, h, c1, c2):
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgb(0, *c1)
    g.add_color_stop_rgb(1, *c2)
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()


class Rng:
    """Small deterministic random source (xorshift), independent of Python's own."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 0x9E3779B9) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]


# ---------------------------------------------------------------- sprite builders

def sprite(w_screen, h_screen, draw):
    """A standalone sprite: w_screen x h_screen screen units -> w x round(h/0.75) pixels."""
    w = int(round(w_screen))
    h = int(round(h_screen / 0.75))
    cv = Canvas(w, h)
    draw(cv.ctx, cv.sw, cv.sh)
    return cv.image()


def alpha_bbox_layer(draws, pad=6):
    """Render screen-space drawings of the whole visible screen and find their bounding box,
    as layer coordinates (x0, x1, y0, y1) with y upwards."""
    cv = Canvas(1568, 1800, origin=(-400, 1400), ss=1)
    for d in draws:
        d(cv.ctx)
    cv.surf.flush()
    buf = np.frombuffer(cv.surf.get_data(), dtype=np.uint8).reshape(cv.H, cv.surf.get_stride() // 4, 4)
    al = buf[:, :cv.W, 3]
    ys, xs = np.nonzero(al > 2)
    if len(xs) == 0:
        return None
    x0 = xs.min() - 400 - pad
    x1 = xs.max() + 1 - 400 + pad
    ytop = 1400 - ys.min() + pad
    ybot = 1400 - (ys.max() + 1) - pad
    return x0, x1, ybot, ytop


def frame_size(pos, draws, pad=6, min_size=(8, 8)):
    bb = alpha_bbox_layer(draws, pad)
    px, py = pos
    if bb is None:
        return min_size
    x0, x1, y0, y1 = bb
    hw = max(px - x0, x1 - px, min_size[0] / 2)
    hh = max(py - y0, y1 - py, min_size[1] / 2)
    return int(math.ceil(hw)) * 2, int(math.ceil(hh)) * 2


def frame_sprite(pos, draw, size):
    """Render a screen-space drawing as the sprite that stands at layer point pos with the given
    pixel size, so that it lines up exactly with every other sprite drawn in the same frame."""
    w, h = size
    px, py = pos
    cv = Canvas(w, h, origin=(px - w / 2.0, py + h / 2.0))
    draw(cv.ctx)
    return cv.image()
