"""The stick figure shared by riders and bystanders: its 14 parts, their sizes and joints, and
the pose solver that turns a compact pose (hip, torso, hand and foot targets) into part poses."""
import math

# The figure is drawn at S times the sizes below (a rider about 1.8 m tall); props are authored
# at the unscaled sizes and scaled with it.
S = 0.8
# name, parent, length, radius, rest direction (deg: 90 up, -90 down, 0 forward), mass, order
_PARTS = [
    ("spine1", None, 0.28, 0.085, 90, 4.0, 8),
    ("spine2", "spine1", 0.26, 0.085, 90, 4.0, 8),
    ("spine3", "spine2", 0.30, 0.085, 90, 4.0, 8),
    ("head", "spine3", 0.48, 0.21, 90, 3.0, 9),
    ("armLU", "spine3", 0.36, 0.06, -90, 1.5, 6),
    ("armRU", "spine3", 0.36, 0.06, -90, 1.5, 11),
    ("armLL", "armLU", 0.36, 0.055, -90, 1.2, 6),
    ("armRL", "armRU", 0.36, 0.055, -90, 1.2, 11),
    ("legLU", "spine1", 0.46, 0.075, -90, 3.0, 6),
    ("legRU", "spine1", 0.46, 0.075, -90, 3.0, 10),
    ("legLL", "legLU", 0.44, 0.065, -90, 2.2, 6),
    ("legRL", "legRU", 0.44, 0.065, -90, 2.2, 10),
    ("footL", "legLL", 0.24, 0.05, 0, 0.8, 6),
    ("footR", "legRL", 0.24, 0.05, 0, 0.8, 10),
]
PARTS = [(n, p, round(l * S, 4), round(r * S, 4), d, m, o) for n, p, l, r, d, m, o in _PARTS]
PART = {p[0]: p for p in PARTS}
IDS = {"spine1": 1, "armLU": 2, "armRU": 3, "armLL": 4, "armRL": 5, "head": 6, "legLU": 7, "legRU": 8,
       "legLL": 9, "legRL": 10, "footL": 11, "footR": 12, "spine2": 13, "spine3": 14}
HEAD_R = 0.21 * S
HEAD_C = 0.27 * S  # head centre above the neck
THIGH, SHIN = PART["legLU"][2], PART["legLL"][2]
UPPER, FORE = PART["armLU"][2], PART["armLL"][2]
TORSO = PART["spine1"][2] + PART["spine2"][2] + PART["spine3"][2]


def unit(deg):
    r = math.radians(deg)
    return (math.cos(r), math.sin(r))


def add(a, b, s=1.0):
    return (a[0] + b[0] * s, a[1] + b[1] * s)


def two_bone(origin, target, a, b, bend):
    """World directions (deg) of the upper and lower bone reaching from origin towards target.
    bend +1 turns the joint anticlockwise of the line (knees forward when the leg points down),
    -1 clockwise (elbows down and back when the arm reaches forward)."""
    dx, dy = target[0] - origin[0], target[1] - origin[1]
    d = math.hypot(dx, dy)
    d = max(abs(a - b) + 1e-3, min(a + b - 1e-3, d))
    theta = math.degrees(math.atan2(dy, dx))
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, (a * a + d * d - b * b) / (2 * a * d)))))
    upper = theta + bend * alpha
    joint = add(origin, unit(upper), a)
    reach = add(origin, unit(theta), d)
    lower = math.degrees(math.atan2(reach[1] - joint[1], reach[0] - joint[0]))
    return upper, lower


def solve(p):
    """p: {"hip": (x, y), "torso": deg (90 upright), "curve": deg, "head": deg from the chest,
    "hands": ((x, y), (x, y)) or None, "arms": ((upper, lower), (upper, lower)) world degrees,
    "feet": ((x, y), (x, y)) or None, "legs": ((upper, lower), (upper, lower)),
    "knees": +1/-1, "elbows": +1/-1, "foot": deg or (degL, degR)}.
    Returns {part: (x, y, rotation_z)} and the world directions."""
    hip = p["hip"]
    t = p.get("torso", 90)
    c = p.get("curve", 0)
    ang = {"spine1": t - c, "spine2": t, "spine3": t + c}
    pos = {"spine1": hip}
    pos["spine2"] = add(hip, unit(ang["spine1"]), PART["spine1"][2])
    pos["spine3"] = add(pos["spine2"], unit(ang["spine2"]), PART["spine2"][2])
    shoulder = add(pos["spine3"], unit(ang["spine3"]), PART["spine3"][2])
    pos["head"] = shoulder
    ang["head"] = ang["spine3"] + p.get("head", 0)
    elbows = p.get("elbows", -1)
    knees = p.get("knees", 1)
    for side, k in (("L", 0), ("R", 1)):
        pos["arm%sU" % side] = shoulder
        if p.get("hands"):
            u, l = two_bone(shoulder, p["hands"][k], UPPER, FORE, elbows)
        else:
            u, l = p["arms"][k]
        ang["arm%sU" % side], ang["arm%sL" % side] = u, l
        pos["arm%sL" % side] = add(shoulder, unit(u), UPPER)
        pos["leg%sU" % side] = hip
        if p.get("feet"):
            u, l = two_bone(hip, p["feet"][k], THIGH, SHIN, knees)
        else:
            u, l = p["legs"][k]
        ang["leg%sU" % side], ang["leg%sL" % side] = u, l
        pos["leg%sL" % side] = add(hip, unit(u), THIGH)
        pos["foot%s" % side] = add(pos["leg%sL" % side], unit(l), SHIN)
        f = p.get("foot", 0)
        ang["foot%s" % side] = f[k] if isinstance(f, (tuple, list)) else f
    out = {}
    for name, _parent, _len, _r, rest, _m, _o in PARTS:
        rz = ang[name] - rest
        rz = (rz + 180) % 360 - 180
        out[name] = (round(pos[name][0], 4), round(pos[name][1], 4), round(rz, 2))
    return out


def lowest_point(pose):
    """Lowest y any part reaches (segment ends and the head circle)."""
    low = 1e9
    for name, _parent, length, r, rest, _m, _o in PARTS:
        x, y, rz = pose[name]
        if name == "head":
            cx, cy = add((x, y), unit(rest + rz), HEAD_C)
            low = min(low, cy - HEAD_R)
            continue
        ex, ey = add((x, y), unit(rest + rz), length)
        low = min(low, y - r, ey - r)
    return low
