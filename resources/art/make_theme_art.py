#!/usr/bin/env python3
"""Draws the pictures of the default theme and the program icon.

Every picture is built from shapes, gradients and noise with ImageMagick's
`convert` (6.x) and the DejaVu fonts, with fixed random seeds, so running the
script again gives the same pictures. Usage:

    resources/art/make_theme_art.py [output folder]   (default: resources/theme)

The icon goes to resources/launcher.ico beside the theme folder. Needs
imagemagick and fonts-dejavu-core (both installed by ./run deps).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
FONTS = "/usr/share/fonts/truetype/dejavu/"
SERIF_BOLD = FONTS + "DejaVuSerif-Bold.ttf"
SANS_BOLD = FONTS + "DejaVuSans-Bold.ttf"
CONVERT = shutil.which("convert") or "convert"

WORK = tempfile.mkdtemp(prefix="theme-art-")
_counter = [0]


def tmp(name="t"):
    _counter[0] += 1
    return os.path.join(WORK, "%s%03d.png" % (name, _counter[0]))


def im(*args):
    cmd = [CONVERT]
    for a in args:
        if isinstance(a, (list, tuple)):
            cmd.extend(str(x) for x in a)
        else:
            cmd.append(str(a))
    subprocess.run(cmd, check=True)


def pts(points):
    return " ".join("%.1f,%.1f" % p for p in points)


# ---------------------------------------------------------------- building blocks

def canvas(w, h, out, color="none"):
    im("-size", "%dx%d" % (w, h), "xc:" + color, out)
    return out


def mask(w, h, draw, blur=0):
    """White shape on transparent, for clipping with DstIn."""
    out = tmp("m")
    args = ["-size", "%dx%d" % (w, h), "xc:none", "-fill", "white", "-stroke", "none",
            "-draw", draw]
    if blur:
        args += ["-channel", "A", "-blur", "0x%g" % blur, "+channel"]
    im(args, out)
    return out


def vgradient(w, h, stops):
    """Vertical gradient through the colours of `stops`, equal steps."""
    out = tmp("g")
    parts = len(stops) - 1
    heights = [h // parts] * parts
    heights[-1] += h - sum(heights)
    args = []
    for i in range(parts):
        args += ["(", "-size", "%dx%d" % (w, heights[i]),
                 "gradient:%s-%s" % (stops[i], stops[i + 1]), ")"]
    im(args, "-append", out)
    return out


def clip(image, shape):
    out = tmp("c")
    im(image, shape, "-alpha", "on", "-compose", "DstIn", "-composite", out)
    return out


def layer(base, top, x=0, y=0, compose="Over"):
    out = tmp("l")
    im(base, top, "-geometry", "%+d%+d" % (x, y), "-compose", compose, "-composite", out)
    return out


def stack(base, *tops):
    for t in tops:
        base = layer(base, t)
    return base


def noise_texture(w, h, seed, dark, light, blur=1.2):
    """Opaque grain between two colours."""
    out = tmp("n")
    im("-seed", seed, "-size", "%dx%d" % (w, h), "xc:", "+noise", "Random",
       "-colorspace", "gray", "-blur", "0x%g" % blur, "-auto-level",
       "-level", "25%,75%", "-colorspace", "sRGB", "-type", "TrueColor",
       "+level-colors", "%s,%s" % (dark, light), out)
    return out


def cloud_texture(w, h, seed, dark, light, blur=8):
    """Opaque clouds between two colours."""
    out = tmp("p")
    im("-seed", seed, "-size", "%dx%d" % (w, h), "plasma:fractal", "-colorspace", "gray",
       "-blur", "0x%g" % blur, "-auto-level", "-colorspace", "sRGB", "-type", "TrueColor",
       "+level-colors", "%s,%s" % (dark, light), out)
    return out


def mist(w, h, seed, color, opacity, blur=8):
    """Clouds of one colour whose density is the opacity."""
    out = tmp("p")
    im("-seed", seed, "-size", "%dx%d" % (w, h), "plasma:fractal", "-colorspace", "gray",
       "-blur", "0x%g" % blur, "-auto-level", "-alpha", "off",
       "(", "+clone", "-colorspace", "sRGB", "-fill", color, "-colorize", "100", ")", "+swap",
       "-compose", "CopyOpacity", "-composite", "-channel", "A", "-evaluate", "multiply", opacity,
       "+channel", out)
    return out


def glow(shape, color, radius, opacity):
    """A soft halo of `color` around a white shape."""
    out = tmp("h")
    im(shape, "-fill", color, "-colorize", "100", "-channel", "A", "-blur", "0x%g" % radius,
       "-evaluate", "multiply", opacity, "+channel", out)
    return out


def text_image(w, h, text, font, size, stops, dx=0, dy=0, shadow=True, stroke=None,
               gravity="center", kerning=0):
    """Text filled with a vertical gradient, with a dark drop shadow."""
    shape = tmp("tm")
    im("-size", "%dx%d" % (w, h), "xc:none", "-font", font, "-pointsize", size,
       "-kerning", kerning, "-gravity", gravity, "-fill", "white",
       "-annotate", "%+d%+d" % (dx, dy), text, shape)
    filled = clip(vgradient(w, h, stops), shape)
    parts = []
    if shadow:
        sh = tmp("ts")
        im(shape, "-fill", "black", "-colorize", "100", "-channel", "A", "-blur", "0x2",
           "-evaluate", "multiply", "0.9", "+channel", sh)
        sh2 = tmp("ts")
        im(canvas(w, h, tmp()), sh, "-geometry", "+2+3", "-composite", sh2)
        parts.append(sh2)
    if stroke:
        edge = tmp("te")
        im("-size", "%dx%d" % (w, h), "xc:none", "-font", font, "-pointsize", size,
           "-kerning", kerning, "-gravity", gravity, "-fill", stroke, "-stroke", stroke,
           "-strokewidth", 3, "-annotate", "%+d%+d" % (dx, dy), text, edge)
        parts.append(edge)
    parts.append(filled)
    return stack(canvas(w, h, tmp()), *parts)


def modulate(image, brightness, saturation=100):
    out = tmp("d")
    im(image, "-modulate", "%d,%d" % (brightness, saturation), out)
    return out


def grey(image, brightness):
    out = tmp("d")
    im(image, "-colorspace", "gray", "-modulate", brightness, "-colorspace", "sRGB",
       "-define", "png:color-type=6", out)
    return out


def save(image, path):
    # 8-bit RGBA always, whatever the picture's colours.
    im(image, "-alpha", "on", "-depth", "8", "-define", "png:color-type=6",
       "-strip", "PNG32:" + path)


GOLD = ["#fff1c2", "#e0b35c", "#8a5a1c", "#d9a648", "#6e4514"]
GOLD_SOFT = ["#f6dc9a", "#b8873a", "#5c3a12"]
TEXT_GOLD = ["#fffbe6", "#f5d77f", "#c48a2c"]


def chamfer_poly(x0, y0, x1, y1, c):
    m = (y0 + y1) / 2.0
    return [(x0 + c, y0), (x1 - c, y0), (x1, m), (x1 - c, y1), (x0 + c, y1), (x0, m)]


def poly_draw(points):
    return "polygon " + pts(points)


# ---------------------------------------------------------------- plates (big buttons)

def plate(w, h, margin, inner_stops, state, label=None, label_size=44, chamfer=None):
    """A bevelled metal plate with a coloured face, inset `margin` from the picture
    edge so that the hover glow fits. state: normal, hover, pressed, disabled."""
    x0, y0, x1, y1 = margin, margin, w - 1 - margin, h - 1 - margin
    c = chamfer if chamfer is not None else (y1 - y0) * 0.42
    outer = chamfer_poly(x0, y0, x1, y1, c)
    rim = 5 if h > 80 else 3
    mid = chamfer_poly(x0 + rim, y0 + rim, x1 - rim, y1 - rim, c - rim * 0.6)
    line = chamfer_poly(x0 + rim + 4, y0 + rim + 4, x1 - rim - 4, y1 - rim - 4, c - rim * 0.6 - 3)

    outer_m = mask(w, h, poly_draw(outer))
    mid_m = mask(w, h, poly_draw(mid))
    parts = []
    if state == "hover":
        parts.append(glow(outer_m, "#ffc45a", max(4, margin * 0.6), 0.95))
    elif state in ("normal", "pressed"):
        parts.append(glow(outer_m, "#000000", max(3, margin * 0.4), 0.8))
    parts.append(clip(vgradient(w, h, GOLD), outer_m))
    face_stops = inner_stops
    parts.append(clip(vgradient(w, h, face_stops), mid_m))
    # Worn-metal grain over the face.
    grain = noise_texture(w, h, 11 + w, "#000000", "#ffffff", blur=0.8)
    grain_a = tmp("ga")
    im(grain, "-alpha", "on", "-channel", "A", "-evaluate", "set", "9%", "+channel", grain_a)
    parts.append(clip(grain_a, mid_m))
    # Gloss on the upper half of the face.
    gloss_m = mask(w, h, poly_draw(mid), blur=0)
    gloss = clip(vgradient(w, h, ["#ffffff50", "#ffffff10", "#ffffff00", "#00000000", "#00000040"]), gloss_m)
    parts.append(gloss)
    # Thin engraved gold line inside the face.
    line_img = tmp("ln")
    im("-size", "%dx%d" % (w, h), "xc:none", "-fill", "none", "-stroke", "#e8c06a",
       "-strokewidth", 1.2 if h > 80 else 1, "-draw", poly_draw(line), "-channel", "A",
       "-evaluate", "multiply", 0.75, "+channel", line_img)
    parts.append(line_img)
    # Studs on the pointed ends.
    if h > 80:
        m = h / 2.0
        studs = tmp("st")
        im("-size", "%dx%d" % (w, h), "xc:none", "-fill", "#f3d28a", "-stroke", "#5a3a10",
           "-strokewidth", 1.5,
           "-draw", "circle %g,%g %g,%g" % (x0 + c * 0.55, m, x0 + c * 0.55 + 5, m),
           "-draw", "circle %g,%g %g,%g" % (x1 - c * 0.55, m, x1 - c * 0.55 + 5, m), studs)
        parts.append(studs)
    if label:
        parts.append(text_image(w, h, label, SERIF_BOLD, label_size, TEXT_GOLD,
                                dy=1 if state != "pressed" else 3, stroke="#2a0c04", kerning=3))
    img = stack(canvas(w, h, tmp()), *parts)
    if state == "hover":
        img = modulate(img, 118, 110)
    elif state == "pressed":
        img = modulate(img, 82)
    elif state == "disabled":
        img = grey(img, 62)
    return img


# ---------------------------------------------------------------- small parts

def progress_track(w, h):
    outer = mask(w, h, "roundrectangle 0,0 %d,%d %g,%g" % (w - 1, h - 1, h / 2.0, h / 2.0))
    inner = mask(w, h, "roundrectangle 2,2 %d,%d %g,%g" % (w - 3, h - 3, h / 2.0 - 2, h / 2.0 - 2))
    rim = clip(vgradient(w, h, ["#5e4a2a", "#c8a25a", "#4a3618"]), outer)
    groove = clip(vgradient(w, h, ["#020203", "#0c0b10", "#1b1820"]), inner)
    return stack(canvas(w, h, tmp()), rim, groove)


def progress_fill(w, h):
    body = mask(w, h, "roundrectangle 2,2 %d,%d %g,%g" % (w - 3, h - 3, h / 2.0 - 2, h / 2.0 - 2))
    fire = tmp("fi")
    base_fire = vgradient(w, h, ["#fff0b0", "#ffc24a", "#e07a18", "#9a3c08"])
    # Flowing embers: a horizontal streak texture lightened over the gradient.
    streak = tmp("sk")
    im("-seed", 5, "-size", "%dx%d" % (w, h), "xc:", "+noise", "Random", "-colorspace", "gray",
       "-motion-blur", "0x18+0", "-auto-level", "-level", "40%,100%", streak)
    im(base_fire, streak, "-compose", "SoftLight", "-composite", fire)
    highlight = tmp("hl")
    im("-size", "%dx%d" % (w, h), "xc:none", "-stroke", "#fff8dc", "-strokewidth", 1,
       "-draw", "line %d,%d %d,%d" % (h // 2, 4, w - h // 2, 4), "-channel", "A",
       "-evaluate", "multiply", 0.7, "+channel", highlight)
    return stack(canvas(w, h, tmp()), clip(fire, body), clip(highlight, body))


def small_square(w, h, glyph, state, danger=False):
    outer = mask(w, h, "roundrectangle 0,0 %d,%d 4,4" % (w - 1, h - 1))
    inner = mask(w, h, "roundrectangle 2,2 %d,%d 3,3" % (w - 3, h - 3))
    if state == "hover":
        face = ["#7a2216", "#3a0a06"] if danger else ["#4a3c28", "#1e1810"]
        ink = "#fff4d0"
    else:
        face = ["#26222a", "#0e0c10"]
        ink = "#d8b062"
    parts = [clip(vgradient(w, h, ["#e8c47a", "#6a4a1c"]), outer),
             clip(vgradient(w, h, face), inner)]
    g = tmp("gl")
    if glyph == "min":
        im("-size", "%dx%d" % (w, h), "xc:none", "-stroke", ink, "-strokewidth", 2.4,
           "-draw", "line %g,%g %g,%g" % (w * 0.3, h * 0.62, w * 0.7, h * 0.62), g)
    else:
        im("-size", "%dx%d" % (w, h), "xc:none", "-stroke", ink, "-strokewidth", 2.2,
           "-draw", "line %g,%g %g,%g" % (w * 0.33, h * 0.3, w * 0.67, h * 0.7),
           "-draw", "line %g,%g %g,%g" % (w * 0.67, h * 0.3, w * 0.33, h * 0.7), g)
    parts.append(g)
    return stack(canvas(w, h, tmp()), *parts)


def medallion(w, h, glyph, state):
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    r = min(w, h) / 2.0 - 5
    ring = mask(w, h, "circle %g,%g %g,%g" % (cx, cy, cx + r, cy))
    face_m = mask(w, h, "circle %g,%g %g,%g" % (cx, cy, cx + r - 4, cy))
    parts = []
    if state == "hover":
        parts.append(glow(ring, "#ffc45a", 4, 1.0))
    else:
        parts.append(glow(ring, "#000000", 3, 0.8))
    parts.append(clip(vgradient(w, h, GOLD), ring))
    parts.append(clip(vgradient(w, h, ["#3a2c44", "#120e18"]), face_m))
    ink = "#fff2c8" if state == "hover" else "#e2b864"
    g = tmp("gy")
    if glyph == "bubble":
        draw = ["-draw", "roundrectangle %g,%g %g,%g 6,6" % (cx - 15, cy - 12, cx + 15, cy + 7),
                "-draw", "polygon %s" % pts([(cx - 8, cy + 6), (cx - 11, cy + 15), (cx + 1, cy + 6)])]
        im("-size", "%dx%d" % (w, h), "xc:none", "-fill", ink, draw,
           "-fill", "#1a1420", "-draw", "circle %g,%g %g,%g" % (cx - 7, cy - 2.5, cx - 5, cy - 2.5),
           "-draw", "circle %g,%g %g,%g" % (cx, cy - 2.5, cx + 2, cy - 2.5),
           "-draw", "circle %g,%g %g,%g" % (cx + 7, cy - 2.5, cx + 9, cy - 2.5), g)
    elif glyph == "play":
        im("-size", "%dx%d" % (w, h), "xc:none", "-fill", ink,
           "-draw", "roundrectangle %g,%g %g,%g 5,5" % (cx - 16, cy - 11, cx + 16, cy + 11),
           "-fill", "#1a1420",
           "-draw", "polygon %s" % pts([(cx - 5, cy - 6), (cx + 7, cy), (cx - 5, cy + 6)]), g)
    else:  # a crossed sword and quill: the game's chronicles
        im("-size", "%dx%d" % (w, h), "xc:none", "-stroke", ink, "-strokewidth", 3,
           "-draw", "line %g,%g %g,%g" % (cx - 12, cy + 12, cx + 11, cy - 11),
           "-strokewidth", 2,
           "-draw", "line %g,%g %g,%g" % (cx - 13, cy + 5, cx - 5, cy + 13),
           "-fill", ink, "-stroke", "none",
           "-draw", "polygon %s" % pts([(cx + 12, cy + 12), (cx - 4, cy - 10), (cx - 9, cy - 14),
                                        (cx - 6, cy - 6), (cx + 10, cy + 14)]), g)
    parts.append(g)
    img = stack(canvas(w, h, tmp()), *parts)
    if state == "pressed":
        img = modulate(img, 80)
    return img


def banner(w, h, state):
    body = [(14, 8), (w - 15, 8), (w - 4, h / 2.0), (w - 15, h - 9), (14, h - 9), (3, h / 2.0)]
    inner = [(19, 13), (w - 20, 13), (w - 10, h / 2.0), (w - 20, h - 14), (19, h - 14), (9, h / 2.0)]
    outer_m = mask(w, h, poly_draw(body))
    inner_m = mask(w, h, poly_draw(inner))
    parts = []
    if state == "hover":
        parts.append(glow(outer_m, "#ffc45a", 5, 0.9))
    else:
        parts.append(glow(outer_m, "#000000", 3, 0.7))
    parts.append(clip(vgradient(w, h, GOLD_SOFT), outer_m))
    face = ["#1c2a36", "#0a1016"] if state != "hover" else ["#28405a", "#0e1a24"]
    parts.append(clip(vgradient(w, h, face), inner_m))
    parts.append(clip(mist(w, h, 21, "#3c6a8a", 0.3, blur=3), inner_m))
    dy = 2 if state == "pressed" else 0
    parts.append(text_image(w, h, "TARNHOLLOW PORTALI", SERIF_BOLD, 25, TEXT_GOLD, dy=-9 + dy,
                            stroke="#0a0604", kerning=2))
    parts.append(text_image(w, h, "Haberler  \u2022  Etkinlikler  \u2022  Rehberler", SANS_BOLD, 13,
                            ["#d8e6f0", "#9ab4c8"], dy=17 + dy, shadow=True))
    img = stack(canvas(w, h, tmp()), *parts)
    if state == "pressed":
        img = modulate(img, 82)
    return img


# ---------------------------------------------------------------- background

def ridge(seed, w, base_y, rough, step=8):
    rnd = random.Random(seed)
    heights = [0.0, 0.0]
    n = 1
    while n < w // step:
        nxt = [heights[0]]
        for a, b in zip(heights, heights[1:]):
            nxt += [(a + b) / 2 + rnd.uniform(-rough, rough), b]
        heights = nxt
        rough *= 0.55
        n = len(heights)
    xs = [i * w / (len(heights) - 1) for i in range(len(heights))]
    return [(x, base_y + hgt) for x, hgt in zip(xs, heights)]


def castle(cx, ground, s):
    """Silhouette of a keep on a crag: list of polygons."""
    polys = []
    polys.append([(cx - 150 * s, ground), (cx - 90 * s, ground - 60 * s), (cx - 30 * s, ground - 75 * s),
                  (cx + 60 * s, ground - 70 * s), (cx + 140 * s, ground - 30 * s), (cx + 190 * s, ground)])
    def tower(x, w, top, roof):
        polys.append([(x - w, ground - 60 * s), (x - w, top), (x + w, top), (x + w, ground - 60 * s)])
        polys.append([(x - w - 4 * s, top), (x, top - roof), (x + w + 4 * s, top)])
    tower(cx - 60 * s, 16 * s, ground - 190 * s, 70 * s)
    tower(cx + 5 * s, 24 * s, ground - 260 * s, 95 * s)
    tower(cx + 70 * s, 14 * s, ground - 170 * s, 55 * s)
    polys.append([(cx - 60 * s, ground - 60 * s), (cx - 60 * s, ground - 120 * s),
                  (cx + 70 * s, ground - 120 * s), (cx + 70 * s, ground - 60 * s)])
    return polys


def background(out_path, W=1600, H=945):
    # Window outline: a framed panel with a crest rising over its top edge.
    P0, P1 = (96, 128), (1504, 912)
    crest = [(600, 136), (640, 52), (800, 20), (960, 52), (1000, 136)]
    shape_draw = "roundrectangle %d,%d %d,%d 22,22" % (P0[0], P0[1], P1[0], P1[1])
    crest_draw = poly_draw(crest + [(1000, 180), (600, 180)])
    shape = stack(mask(W, H, shape_draw), mask(W, H, crest_draw))

    # Scene: night sky, moon, three mountain ranges, a keep, fog.
    sky = vgradient(W, H, ["#0b1020", "#1a2a44", "#3a3a52", "#1c1624", "#08070a"])
    # The halo is blurred at a quarter of its size: soft to its very edge.
    moon_halo = tmp("mh")
    # Opaque light on black: screening black changes nothing, so the halo has no rim.
    im("-size", "400x236", "xc:black", "-fill", "#f6deaa", "-draw", "circle 302,72 302,40",
       "-blur", "0x28", "-evaluate", "multiply", 0.9, "-resize", "%dx%d!" % (W, H), moon_halo)
    scene = layer(sky, moon_halo, 0, 0, "Screen")
    moon = tmp("mo")
    im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "#f4e6c4",
       "-draw", "circle 1210,290 1210,238", "-fill", "#e2d0a8",
       "-draw", "circle 1196,278 1196,268", "-draw", "circle 1226,306 1226,299",
       "-channel", "A", "-blur", "0x1", "+channel", moon)
    scene = layer(scene, moon)
    stars = tmp("sr")
    rnd = random.Random(7)
    draws = []
    for _ in range(160):
        x, y = rnd.uniform(100, 1500), rnd.uniform(130, 470)
        r = rnd.choice([0.6, 0.8, 1.0, 1.4])
        draws += ["-fill", "#ffffff%02x" % rnd.randint(60, 220),
                  "-draw", "circle %.1f,%.1f %.1f,%.1f" % (x, y, x + r, y)]
    im("-size", "%dx%d" % (W, H), "xc:none", draws, stars)
    scene = layer(scene, stars)
    clouds = mist(W, H, 3, "#8a8aa8", 0.22, blur=14)
    scene = layer(scene, clouds)

    ranges = [(41, 470, 130, "#26243a", 2.5), (42, 540, 110, "#191726", 1.5), (43, 610, 90, "#0f0d16", 0)]
    for i, (seed, base, rough, color, blur) in enumerate(ranges):
        line = ridge(seed, W, base, rough)
        poly = line + [(W, H), (0, H)]
        rng_img = tmp("rg")
        im("-size", "%dx%d" % (W, H), "xc:none", "-fill", color, "-draw", poly_draw(poly),
           *(["-channel", "A", "-blur", "0x%g" % blur, "+channel"] if blur else []), rng_img)
        scene = layer(scene, rng_img)
        if i == 1:
            keep = tmp("kp")
            draws = []
            for p in castle(440, 560, 1.0):
                draws += ["-draw", poly_draw(p)]
            im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "#120f1a", draws, keep)
            lights = tmp("li")
            ld = []
            for (x, y) in [(385, 430), (440, 360), (452, 400), (510, 450), (505, 420), (420, 470)]:
                ld += ["-draw", "rectangle %d,%d %d,%d" % (x, y, x + 3, y + 6)]
            im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "#ffb84a", ld, lights)
            lights_glow = tmp("lg")
            im(lights, "-channel", "A", "-blur", "0x6", "-evaluate", "multiply", 1.6, "+channel", lights_glow)
            scene = stack(scene, keep, lights_glow, lights)
            fog = mist(W, H, 9, "#6a6a88", 0.45, blur=10)
            fog_band = clip(fog, mask(W, H, "rectangle 0,470 %d,640" % W, blur=30))
            scene = layer(scene, fog_band)

    # Darker ground under the controls, so texts stay readable.
    shade = vgradient(W, H, ["#00000000", "#00000000", "#00000000", "#000000a0", "#000000e0"])
    scene = layer(scene, shade)
    vign = tmp("vg")
    im("-size", "%dx%d" % (W, H), "radial-gradient:#00000000-#000000c0", vign)
    scene = layer(scene, vign)
    # Stone dais behind the start button and the banner.
    dais = [(470, 640), (1130, 640), (1160, 905), (440, 905)]
    dais_m = mask(W, H, poly_draw(dais))
    dais_stone = noise_texture(W, H, 17, "#0c0a0e", "#1e1b22", blur=1.5)
    dais_lit = tmp("dl")
    im(dais_stone, vgradient(W, H, ["#ffffff", "#ffffff", "#ffffff", "#a09890", "#504840"]),
       "-compose", "Multiply", "-composite", dais_lit)
    dais_img = clip(dais_lit, dais_m)
    dais_edge = tmp("de")
    im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "none", "-stroke", "#b08a48", "-strokewidth", 1.5,
       "-draw", poly_draw(dais), dais_edge)
    dais_glow = glow(dais_m, "#000000", 12, 0.9)
    scene = stack(scene, dais_glow, dais_img, dais_edge)
    for (x0, x1) in [(180, 428), (1240, 1430)]:
        ped = mask(W, H, "roundrectangle %d,700 %d,808 10,10" % (x0, x1))
        ped_img = clip(noise_texture(W, H, 19 + x0, "#0a090c", "#19171c", blur=1.5), ped)
        ped_edge = tmp("pe")
        im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "none", "-stroke", "#8a6a34", "-strokewidth", 1.2,
           "-draw", "roundrectangle %d,700 %d,808 10,10" % (x0, x1), ped_edge)
        scene = stack(scene, glow(ped, "#000000", 8, 0.8), ped_img, ped_edge)

    # Stone frame around the scene, gold trim on both edges.
    ring_outer = mask(W, H, shape_draw)
    hole = mask(W, H, "roundrectangle %d,%d %d,%d 12,12" % (P0[0] + 22, P0[1] + 22, P1[0] - 22, P1[1] - 22))
    ring = tmp("ri")
    im(ring_outer, hole, "-compose", "DstOut", "-composite", ring)
    stone = noise_texture(W, H, 23, "#17151a", "#4a443e", blur=1.3)
    stone_cracks = cloud_texture(W, H, 29, "#000000", "#ffffff", blur=2)
    stone2 = tmp("s2")
    im(stone, stone_cracks, "-compose", "Multiply", "-composite", stone2)
    frame = clip(stone2, ring)
    trim = tmp("tr")
    im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "none",
       "-stroke", "#d8b060", "-strokewidth", 2.5,
       "-draw", "roundrectangle %d,%d %d,%d 22,22" % (P0[0] + 1, P0[1] + 1, P1[0] - 1, P1[1] - 1),
       "-stroke", "#f0cc7a", "-strokewidth", 2,
       "-draw", "roundrectangle %d,%d %d,%d 12,12" % (P0[0] + 22, P0[1] + 22, P1[0] - 22, P1[1] - 22),
       "-stroke", "#6a4a1c", "-strokewidth", 1,
       "-draw", "roundrectangle %d,%d %d,%d 14,14" % (P0[0] + 19, P0[1] + 19, P1[0] - 19, P1[1] - 19),
       trim)
    inner_shadow = tmp("is")
    im(hole, "-alpha", "extract", "-negate", "-blur", "0x10",
       "(", "+clone", "-fill", "black", "-colorize", "100", ")", "+swap",
       "-compose", "CopyOpacity", "-composite", inner_shadow)
    inner_shadow = clip(inner_shadow, hole)

    # Corner ornaments: gold lozenges with a red stone.
    orn = tmp("or")
    od = []
    for (x, y) in [(P0[0] + 11, P0[1] + 11), (P1[0] - 11, P0[1] + 11), (P0[0] + 11, P1[1] - 11),
                   (P1[0] - 11, P1[1] - 11), (800, P1[1] - 11), (P0[0] + 11, 520), (P1[0] - 11, 520)]:
        od += ["-fill", "#d8ae58", "-stroke", "#4a300c", "-strokewidth", 1.5,
               "-draw", poly_draw([(x, y - 18), (x + 16, y), (x, y + 18), (x - 16, y)]),
               "-fill", "#8a1410", "-stroke", "#f0c878", "-strokewidth", 1,
               "-draw", "circle %d,%d %d,%d" % (x, y, x + 5, y)]
    im("-size", "%dx%d" % (W, H), "xc:none", od, orn)

    # Crest with the game's name.
    crest_m = mask(W, H, crest_draw)
    crest_inner = [(616, 140), (652, 64), (800, 34), (948, 64), (984, 140), (984, 170), (616, 170)]
    crest_stone = clip(noise_texture(W, H, 31, "#141218", "#3c3640", blur=1.3), crest_m)
    crest_face = clip(vgradient(W, H, ["#3a1418", "#1a080c"]), mask(W, H, poly_draw(crest_inner)))
    crest_trim = tmp("ct")
    im("-size", "%dx%d" % (W, H), "xc:none", "-fill", "none", "-stroke", "#e6bc68", "-strokewidth", 2.5,
       "-draw", poly_draw(crest_inner), crest_trim)
    title = text_image(W, H, "TARNHOLLOW", SERIF_BOLD, 40, TEXT_GOLD, dy=-(H // 2) + 104,
                       stroke="#1a0604", kerning=4)
    sub = text_image(W, H, "\u2014  G\u00d6LGELER\u0130N KRALLI\u011eI  \u2014", SERIF_BOLD, 13,
                     ["#e8cc90", "#a07a3a"], dy=-(H // 2) + 146, kerning=3)
    title_glow = glow(mask(W, H, "ellipse 800,104 240,40 0,360"), "#ff9a3a", 26, 0.35)

    drop = glow(shape, "#000000", 14, 0.75)
    body = clip(scene, ring_outer)
    img = stack(canvas(W, H, tmp()), drop, body, inner_shadow, frame, trim, orn,
                crest_stone, crest_face, title_glow, crest_trim, title, sub)
    # Nothing outside the window's outline except the soft shadow.
    save(img, out_path)


# ---------------------------------------------------------------- icon

def icon(out_path):
    S = 256
    shield = [(28, 30), (228, 30), (228, 120), (128, 236), (28, 120)]
    shield_m = mask(S, S, poly_draw(shield))
    inner = [(44, 46), (212, 46), (212, 116), (128, 214), (44, 116)]
    inner_m = mask(S, S, poly_draw(inner))
    rim = clip(vgradient(S, S, GOLD), shield_m)
    face = clip(vgradient(S, S, ["#5a1a1e", "#22080c"]), inner_m)
    letter = text_image(S, S, "T", SERIF_BOLD, 150, TEXT_GOLD, dy=-14, stroke="#1a0604")
    img = stack(canvas(S, S, tmp()), glow(shield_m, "#000000", 6, 0.6), rim, face, letter)
    sizes = []
    for s in (16, 24, 32, 48, 64, 128, 256):
        p = tmp("ic")
        im(img, "-resize", "%dx%d" % (s, s), "-define", "png:color-type=6", "PNG32:" + p)
        sizes.append(p)
    im(sizes, out_path)


# ---------------------------------------------------------------- all pictures

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RESOURCES, "theme")
    os.makedirs(out, exist_ok=True)
    states3 = [("", "normal"), ("-hover", "hover"), ("-basili", "pressed")]
    try:
        background(os.path.join(out, "th-arka.png"))
        save(progress_track(619, 17), os.path.join(out, "th-cubuk-bos.png"))
        save(progress_fill(619, 17), os.path.join(out, "th-cubuk.png"))
        crimson = ["#c23a22", "#7a140c", "#3a0604", "#5a0e08"]
        for suffix, state in states3 + [("-pasif", "disabled")]:
            save(plate(537, 122, 16, crimson, state, label="BA\u015eLAT", label_size=50),
                 os.path.join(out, "th-start%s.png" % suffix))
        bronze = ["#8a5a24", "#4a2c10", "#1e1206", "#3a2410"]
        for suffix, state in states3:
            save(plate(537, 122, 16, bronze, state), os.path.join(out, "th-yeniden%s.png" % suffix))
        steel = ["#4a4e58", "#24262e", "#0e0f12", "#1c1e24"]
        for suffix, state in states3:
            save(plate(146, 52, 5, steel, state, chamfer=14), os.path.join(out, "th-onar%s.png" % suffix))
        for suffix, state in [("", "normal"), ("-hover", "hover")]:
            save(small_square(30, 26, "min", state), os.path.join(out, "th-kucult%s.png" % suffix))
            save(small_square(30, 26, "x", state, danger=True), os.path.join(out, "th-x%s.png" % suffix))
        for suffix, state in states3:
            save(banner(586, 77, state), os.path.join(out, "th-portal%s.png" % suffix))
            save(medallion(70, 69, "bubble", state), os.path.join(out, "th-topluluk%s.png" % suffix))
            save(medallion(71, 70, "play", state), os.path.join(out, "th-video%s.png" % suffix))
            save(medallion(71, 70, "chronicle", state), os.path.join(out, "th-kronik%s.png" % suffix))
        icon(os.path.join(RESOURCES, "launcher.ico"))
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()
