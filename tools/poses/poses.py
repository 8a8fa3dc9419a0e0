"""Pose kinds: how a rider sits, stands, crouches, lies, kneels or hangs on a vehicle, written as
the few points that matter (seat, hand grip, foot rest) and solved into part poses. Each kind also
says which parts are pushed at launch, fastened by seat joints, and keep their pose springs."""

import math

from figure import S, TORSO, THIGH, SHIN, UPPER, FORE

LEG = THIGH + SHIN

# kind -> (int_Point: pushed, int_PointCar: fastened, SLPoint: springs on from the second id)
CATALOGUE = {
    "sit": ("1 13 14", "1 4 5", "1 7 8 9 10 2 3"),
    "sit_free": ("1 13 14", "1 9 10", "1 7 8 9 10 2 3 4 5"),
    "stand": ("1 13 14", "11 12 1", "1 7 8 9 10 2 3"),
    "crouch": ("1 13", "1 11 12", "1 7 8 9 10 2 3 4 5"),
    "lie": ("1 13 14", "13 14 1", "1 2 3 7 8"),
    "lie_back": ("1 13 14", "1 14 13", "1 7 8 9 10"),
    "hang": ("1 14", "4 5", "1 2 3"),
    "kneel": ("1 13 14", "9 10 1", "1 7 8 9 10 2 3"),
}

BALANCE = ((-150, -160), (-30, -15))  # far arm back and up, near arm forward
DOWN = ((-100, -95), (-82, -88))


def pair(p, spread=0.07, dy=0.0):
    """Far-side and near-side copies of one point, a little apart so both limbs show."""
    return ((p[0] - spread, p[1] + dy), (p[0] + spread * 0.3, p[1]))


def sit(seat, hands=None, feet=None, lean=10, head=0, curve=0, arms=None, legs=None, kind="sit", knees=1):
    p = {"hip": (seat[0], seat[1] + 0.09), "torso": 90 - lean, "curve": curve, "head": head, "knees": knees}
    if hands:
        p["hands"] = pair(hands)
    else:
        p["arms"] = arms or DOWN
    if feet:
        p["feet"] = pair(feet, 0.08)
    else:
        p["legs"] = legs or ((-20, -95), (-15, -90))
    return p, kind


def stand(base, hands=None, crouch=0.0, lean=4, stance=0.36, arms=None, head=0, dx=-0.04):
    fy = base[1] + 0.06
    hip = (base[0] + dx, fy + (LEG - 0.04) * (1 - crouch))
    p = {"hip": hip, "torso": 90 - lean - 40 * crouch, "curve": 4 * crouch, "head": head + 30 * crouch,
         "feet": ((base[0] - stance / 2, fy), (base[0] + stance / 2, fy)), "knees": 1}
    if hands:
        p["hands"] = pair(hands)
    else:
        p["arms"] = arms or BALANCE
    return p, ("crouch" if crouch >= 0.25 else "stand")


def lie(hip, hands=None, torso=4, head=22, arms=None, legs=None):
    p = {"hip": hip, "torso": torso, "head": head, "legs": legs or ((178, 176), (182, 180)), "foot": -80}
    if hands:
        p["hands"] = pair(hands, 0.05)
        p["elbows"] = -1
    else:
        p["arms"] = arms or ((-60, -20), (-50, -10))
    return p, "lie"


def lie_back(hip, torso=176, head=-30, arms=None, legs=None):
    p = {"hip": hip, "torso": torso, "head": head, "legs": legs or ((2, -4), (6, 0)), "foot": 80,
         "arms": arms or ((140, 120), (150, 130))}
    return p, "lie_back"


def hang(grip, torso=98, legs=None, reach=None):
    reach = reach or (UPPER + FORE) * 0.88
    shoulder = (grip[0] - 0.1, grip[1] - reach)
    t = math.radians(torso)
    hip = (shoulder[0] - TORSO * math.cos(t), shoulder[1] - TORSO * math.sin(t))
    p = {"hip": hip, "torso": torso, "head": 10, "hands": pair(grip, 0.05), "elbows": -1,
         "legs": legs or ((-115, -95), (-100, -82))}
    return p, "hang"


def trail(grip, angle=195, bend=8):
    """Hanging on behind with both hands, the body streaming out back like a flag."""
    d = (math.cos(math.radians(angle)), math.sin(math.radians(angle)))
    arm = (UPPER + FORE) * 0.9
    shoulder = (grip[0] + d[0] * arm, grip[1] + d[1] * arm)
    hip = (shoulder[0] + d[0] * TORSO, shoulder[1] + d[1] * TORSO)
    p = {"hip": hip, "torso": angle - 180, "head": 15, "hands": pair(grip, 0.04), "elbows": -1,
         "legs": ((angle + bend, angle - bend), (angle - bend, angle + bend)), "foot": angle - 100}
    return p, "hang"


def kneel(knee, hands=None, lean=8):
    hip = (knee[0] + 0.02, knee[1] + THIGH + 0.05)
    p = {"hip": hip, "torso": 90 - lean, "head": 0, "legs": ((-88, 186), (-92, 182)), "foot": (-100, -96)}
    if hands:
        p["hands"] = pair(hands)
    else:
        p["arms"] = ((-70, -20), (-60, -10))
    return p, "kneel"


# The rider alone: positions on the ground, the figure's feet at y = 0.
ALONE = [
    (stand((0, -0.06), arms=((-60, -10), (-50, 0)), crouch=0.05), ("1 13 14", "", "1 7 8 9 10")),
    ({"hip": (0, 0.720), "torso": 72, "head": 10, "arms": ((-130, -80), (-40, 20)),
      "legs": ((-60, -120), (-120, -100)), "foot": (-20, 0)}, ("1 7 8", "", "1 2 3 7 8 9 10")),
    ({"hip": (0, 0.496), "torso": 35, "curve": 5, "head": 45, "arms": ((-80, -85), (-95, -92)),
      "feet": ((-0.36, 0.05), (0.2, 0.05)), "knees": 1}, ("1 9 10", "", "1 7 8 9 10 2 3")),
    ({"hip": (0, 0.960), "torso": 6, "head": 25, "arms": ((20, 20), (15, 15)), "legs": ((180, 178), (182, 181)), "foot": -80},
     ("6 14 13", "", "1 2 3 4 5 7 8")),
    ({"hip": (0, 0.800), "torso": 60, "curve": 10, "head": 40, "feet": ((0.24, 0.8), (0.27, 0.76)), "knees": 1,
      "hands": ((0.3, 0.84), (0.34, 0.8))}, ("1 9 10 4 5", "", "1 7 8 9 10 2 3 4 5")),
    ({"hip": (0, 0.096), "torso": 3, "head": 30, "arms": ((-40, 10), (-30, 20)), "legs": ((179, 179), (181, 181)), "foot": -80},
     ("1 13 14", "", "1 2 3")),
    ({"hip": (0, 0.752), "torso": 108, "head": -25, "arms": ((120, 100), (80, 70)),
      "feet": ((-0.08, 0.05), (0.18, 0.05)), "knees": 1}, ("1 13 14 6", "", "1 7 8 9 10 2 3")),
]
