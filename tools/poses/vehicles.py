"""The 21 vehicle templates, drawn from shapes. Each vehicle's root is its main body with its
origin on the ground under the vehicle's middle (wheels touch y = 0), facing +x. Children are art
(no body), wheels (body, circle collider, motor-driven hinge to the main body) and parts that can
break off (body, collider, fixed joint to the main body, scrpit_bx)."""
import math

from art import (obj, sprite, outline, poly, rbox, box, circle, capsule, line, ellipse_points, body, box_collider,
                 poly_collider, circle_collider, hinge, fixed)
from poses import sit, stand, lie, lie_back, hang, kneel, trail

INK = "#1E1E24"


def wheel(name, x, r, tyre="#2B2B2B", rim="#C8C8C8", spokes=0, mass=None, motor=(-1800, 300), order=4, y=None,
          hub="#555555", rim_frac=0.62):
    kids = [circle(0, 0, 2 * r, tyre, order, line=INK), circle(0, 0, 2 * r * rim_frac, rim, order + 1, line=INK)]
    for k in range(spokes):
        a = math.radians(180.0 * k / spokes)
        d = (math.cos(a) * r * 0.9, math.sin(a) * r * 0.9)
        kids.append(line([(-d[0], -d[1]), d], 0.025, "#8A8A8A", order + 2))
    if not spokes:
        # a mark so the turning shows
        kids.append(box(r * 0.3, 0, r * 0.35, r * 0.12, hub, order + 2))
    kids.append(circle(0, 0, r * 0.3, hub, order + 3, line=INK))
    comps = [body(mass or max(2.0, 14 * r * r), angular_drag=0.05), circle_collider(r),
             hinge("#", motor), {"type": "scrpit_bx"}]
    # The turning body is named "banh", as the hazards know a wheel; its holder tells back from front.
    return obj(name, (x, r if y is None else y), 0, None, [obj("banh", comps=comps, children=kids, tag="boxxe")],
               tag="boxxe")


def part(name, pos, art, collider, mass=4.0):
    """A piece that breaks off: art and collider in the piece's own space around pos."""
    comps = [body(mass), collider, fixed("#"), {"type": "scrpit_bx"}]
    return obj(name, pos, 0, comps, art, tag="boxxe")


def vehicle(vid, name, mass, drag, hull, art, wheels=(), parts=(), mounts=(), phyt=False, sound=False,
            com=((0.1, 0.35), (0.0, 0.5)), dh=False, extra=None):
    comps = [body(mass, drag=drag, angular_drag=0.2)] + hull
    rigi = [w["name"] + "/banh" for w in wheels] + [p["name"] for p in parts]
    comps.append({"type": "car_controll", "targetaddForce": ["#"], "rigiCar": ["#" + n for n in rigi],
                  "checkBanhxe": bool(wheels), "banhxe": ["#" + w["name"] + "/banh" for w in wheels], "phyt": phyt,
                  "soundCar": sound, "boolcheckDH": dh, "abc": [com[0][0], com[0][1], 0],
                  "abcLao": [com[1][0], com[1][1], 0]})
    if extra:
        comps += extra
    root = obj("vehicle%d" % vid, comps=comps, children=list(art) + list(wheels) + list(parts), tag="boxxe")
    return {"id": vid, "name": name, "template": root, "mounts": list(mounts), "hull": hull}


# --- Motorcycles and their kin share a layout: wheels at ±wb/2, seat behind the middle --------

def motorbike(vid, name, colour, accent, r=0.36, wb=1.5, seat=(-0.25, 0.86), bar=(0.46, 1.22), peg=(-0.02, 0.58),
              style="street", mass=120, drag=0.35, sound=True):
    xb, xf = -wb / 2, wb / 2
    art = []
    # frame and engine
    if style == "sport":
        art += [poly([(xf - 0.05, 0.62), (0.55, 1.15), (0.2, 1.05), (-0.1, 0.95), (-0.05, 0.45), (0.35, 0.35)], colour, 7, INK),
                poly([(0.45, 1.05), (0.7, 0.95), (0.8, 0.62), (0.55, 0.55)], accent, 8, INK),
                poly([(-0.15, 0.92), (-0.8, 1.05), (-0.95, 0.98), (-0.55, 0.78)], colour, 7, INK),
                poly([(0.55, 1.12), (0.62, 1.32), (0.7, 1.3), (0.66, 1.1)], "#9FD8FF", 8, INK)]
    elif style == "cruiser":
        art += [capsule(0.12, 0.95, 0.7, 0.3, colour, 7, rot=-5, line=INK),
                poly([(-0.1, 0.5), (0.35, 0.5), (0.4, 0.78), (-0.15, 0.8)], "#9A9A9A", 6, INK),
                line([(0.12, 0.55), (0.0, 0.78)], 0.1, "#C0C0C0", 7), line([(0.25, 0.55), (0.35, 0.78)], 0.1, "#C0C0C0", 7),
                poly([(-0.55, 0.9), (-1.0, 0.95), (-1.0, 0.55), (-0.6, 0.55)], accent, 8, INK),
                line([(-0.2, 0.35), (-1.1, 0.42)], 0.08, "#D0D0D0", 8),
                line([(xf, r), (0.55, 1.45)], 0.06, "#C0C0C0", 5), line([(0.55, 1.45), (0.3, 1.5)], 0.05, "#C0C0C0", 8)]
    elif style == "dirt":
        art += [poly([(0.1, 1.15), (0.6, 1.05), (0.45, 0.85), (0.0, 0.9)], colour, 7, INK),
                poly([(-0.2, 1.0), (-0.9, 1.1), (-0.6, 0.92)], colour, 7, INK),
                rbox(0.05, 0.62, 0.4, 0.32, "#6C6C6C", 6, 0.05, line=INK),
                poly([(0.62, 1.15), (0.8, 1.3), (0.86, 1.0)], accent, 8, INK),
                line([(xf, r), (0.5, 1.2)], 0.07, "#D8D8D8", 5),
                rbox(0.6, 1.05, 0.26, 0.2, "#FFFFFF", 9, 0.04, line=INK)]
    elif style == "naked":
        art += [rbox(0.15, 1.0, 0.55, 0.28, colour, 7, 0.12, line=INK),
                line([(-0.5, 0.95), (0.2, 0.6), (0.55, 1.0)], 0.07, accent, 6),
                rbox(0.1, 0.6, 0.42, 0.3, "#5E5E5E", 6, 0.05, line=INK),
                line([(0.0, 0.5), (0.05, 0.75), (0.15, 0.5), (0.22, 0.75)], 0.03, "#B0B0B0", 7),
                line([(xf, r), (0.5, 1.15)], 0.07, "#C8A000", 5),
                circle(0.62, 1.1, 0.18, "#FFF3B0", 8, line=INK)]
    elif style == "scooter":
        art += [poly([(-0.8, 0.55), (-0.75, 0.95), (-0.25, 0.9), (-0.1, 0.5), (0.35, 0.45), (0.45, 0.95), (0.6, 1.2),
                      (0.72, 1.15), (0.75, 0.6), (0.3, 0.3), (-0.6, 0.3)], colour, 7, INK),
                poly([(0.5, 0.75), (0.95, 0.62), (0.9, 0.35), (0.55, 0.4)], colour, 8, INK),
                circle(0.66, 1.15, 0.16, "#FFF3B0", 9, line=INK),
                rbox(-0.05, 0.32, 0.5, 0.06, "#4A4A4A", 8, 0.02)]
    elif style == "electric":
        art += [poly([(-0.75, 0.95), (-0.2, 0.92), (0.35, 1.12), (0.7, 1.08), (0.4, 0.55), (-0.3, 0.5)], colour, 7, INK),
                rbox(0.0, 0.68, 0.6, 0.26, accent, 8, 0.06, line=INK),
                poly([(0.02, 0.74), (0.08, 0.66), (0.0, 0.66), (0.06, 0.58)], "#FFFFFF", 9),
                line([(xf, r), (0.55, 1.2)], 0.06, "#202020", 5)]
    else:  # classic
        art += [capsule(0.18, 1.0, 0.6, 0.3, colour, 7, line=INK),
                box(0.18, 1.0, 0.08, 0.3, accent, 8),
                rbox(0.05, 0.6, 0.36, 0.3, "#8E8E8E", 6, 0.04, line=INK),
                line([(-0.5, 0.5), (0.3, 0.45), (0.55, 1.1)], 0.06, "#2E2E2E", 5),
                line([(xf, r), (0.55, 1.2)], 0.06, "#A0A0A0", 5),
                circle(0.66, 1.1, 0.16, "#FFF3B0", 8, line=INK),
                line([(-0.2, 0.35), (-0.95, 0.45)], 0.07, "#D0D0D0", 8)]
    art += [rbox(seat[0] - 0.05, seat[1] - 0.04, 0.55, 0.1, "#1A1A1A", 9, 0.05),
            line([(bar[0] - 0.08, bar[1] - 0.05), (bar[0] + 0.05, bar[1])], 0.05, "#1A1A1A", 12),
            line([(xb, r), (-0.1, 0.55)], 0.06, "#3A3A3A", 5)]
    spokes = 8 if style in ("classic", "cruiser", "dirt") else 0
    tyre = "#202020"
    rim = "#D0D0D0" if spokes else accent
    wheels = [wheel("wheelB", xb, r, tyre, rim, spokes, motor=(-2400, 400)),
              wheel("wheelF", xf, r * (0.95 if style == "cruiser" else 1.0), tyre, rim, spokes, motor=(-2400, 400))]
    parts = [part("seatBox", (-0.6, 0.98), [rbox(0, 0, 0.42, 0.14, accent, 8, 0.05, line=INK)], box_collider(0.42, 0.14), 4),
             part("lamp", (0.72, 1.0), [circle(0, 0, 0.16, "#FFF3B0", 10, line=INK)], circle_collider(0.08), 1.5)]
    hull = [poly_collider([(-0.55, 0.28), (0.5, 0.28), (0.55, 0.5), (-0.5, 0.55)])]
    mounts = [sit(seat, bar, peg, lean=18 if style == "sport" else 8),
              lie((seat[0] - 0.05, seat[1] + 0.12), hands=bar, torso=12),
              stand((seat[0] + 0.05, seat[1] - 0.02), hands=None, crouch=0.3),
              sit((seat[0] - 0.45, seat[1] + 0.02), arms=((-120, -100), (-60, -40)), legs=((-40, -100), (-30, -95)),
                  lean=-5, kind="sit_free")]
    return vehicle(vid, name, mass, drag, hull, art, wheels, parts, mounts, sound=sound,
                   com=((0.15, 0.35), (0.0, 0.55)))


def car(vid, name, colour, accent, body_pts, roof_pts, window_pts, wheels_x, r, seat, wheel_pos=None, mass=600, drag=0.3,
        sound=True, extra_art=(), parts=(), hull_top=0.75, roof_y=1.7, front_x=1.3, back_x=-1.3, mounts=None, rims="#BFC7D5"):
    art = [poly(body_pts, colour, 13, INK), poly(roof_pts, colour, 3, INK), poly(window_pts, "#9FD8FF", 4, INK)]
    art += list(extra_art)
    wheels = [wheel("wheelB", wheels_x[0], r, "#1C1C1C", rims, 0, motor=(-2000, 1200)),
              wheel("wheelF", wheels_x[1], r, "#1C1C1C", rims, 0, motor=(-2000, 1200))]
    hull = [poly_collider([(back_x, r * 0.8), (front_x, r * 0.8), (front_x, hull_top), (back_x, hull_top)])]
    bar = (seat[0] + 0.55, seat[1] + 0.35)
    mounts = mounts or [
        sit(seat, bar, (seat[0] + 0.85, r * 0.9 + 0.1), lean=5),
        sit((seat[0] + 0.1, roof_y), arms=((-60, -80), (-50, -70)), legs=((0, -80), (5, -75)), kind="sit_free"),
        lie((seat[0] - 0.3, roof_y + 0.1), torso=3, hands=(seat[0] + 0.7, roof_y - 0.02)),
        stand((seat[0], roof_y), crouch=0.1),
        trail((back_x + 0.05, hull_top + 0.2)),
    ]
    return vehicle(vid, name, mass, drag, hull, art, wheels, list(parts), mounts, sound=sound,
                   com=((0.3, 0.45), (0.0, 0.6)))


# The vehicle shop's price in coins of each vehicle, by number (the rider alone, 0, is free). A new
# vehicle needs its price here; these are the game's balance.
PRICES = {1: 12000, 2: 1500, 3: 70000, 4: 3000, 5: 2500, 6: 14000, 7: 5000, 8: 1000, 9: 2000, 10: 6000,
          11: 3500, 12: 16000, 13: 50000, 14: 7000, 15: 20000, 16: 35000, 17: 25000, 18: 30000, 19: 4000,
          20: 8000, 21: 10000}


def build():
    V = []
    # 1 UFO: a saucer with a glass dome, standing high on three landing legs; lifts at launch
    u = 0.9  # the saucer's height above the rider-alone ground
    saucer = ellipse_points(0, 1.0 + u, 2.0, 0.3, 28)
    art = [poly(ellipse_points(0, 1.15 + u, 0.95, 0.85, 24, 0, 180), "#BDE8FF", 3, INK),
           poly(saucer, "#9AA5B1", 12, INK), poly(ellipse_points(0, 0.92 + u, 1.6, 0.14, 24), "#6B7683", 13),
           ] + [circle(-1.4 + 0.56 * i, 0.92 + u, 0.16, ["#FF5964", "#FFE74C", "#35A7FF", "#6BF178", "#FF5964", "#FFE74C"][i], 14,
                       line=INK) for i in range(6)]
    legs = [part("legB", (-1.1, 0.35 + u / 2), [line([(0.2, 0.45 + u / 2), (-0.25, -0.3 - u / 2)], 0.08, "#6B7683", 11),
                                                 rbox(-0.25, -0.3 - u / 2, 0.34, 0.08, "#6B7683", 11, 0.03)],
                 box_collider(0.34, 0.1, -0.25, -0.3 - u / 2), 6),
            part("legF", (1.1, 0.35 + u / 2), [line([(-0.2, 0.45 + u / 2), (0.25, -0.3 - u / 2)], 0.08, "#6B7683", 11),
                                                rbox(0.25, -0.3 - u / 2, 0.34, 0.08, "#6B7683", 11, 0.03)],
                 box_collider(0.34, 0.1, 0.25, -0.3 - u / 2), 6),
            part("antenna", (0.0, 2.05 + u), [line([(0, 0), (0, 0.35)], 0.04, "#6B7683", 5), circle(0, 0.38, 0.14, "#FF5964", 6, line=INK)],
                 circle_collider(0.07, 0, 0.38), 1)]
    V.append(vehicle(1, "UFO", 160, 1.2, [poly_collider(ellipse_points(0, 1.0 + u, 2.0, 0.3, 12))], art, (), legs,
                     [sit((0.0, 1.22 + u), arms=((-50, 30), (-40, 40)), legs=((0, -90), (5, -85)), kind="sit_free"),
                      stand((0.0, 2.0 + u), crouch=0.0),
                      lie((-0.5, 1.42 + u), torso=2, arms=((-70, -60), (-60, -50))),
                      hang((1.3, 0.8 + u), torso=95),
                      kneel((-1.2, 1.3 + u), hands=(-0.8, 1.28 + u))],
                     phyt=True, sound=True, com=((0.0, 0.9 + u), (0.0, 1.0 + u))))

    # 2 Skateboard: a kicked-up deck on four small wheels. Heavier than a real board: the launch
    # pushes only the vehicle, and a light one is pulled from under the rider instead of carrying it.
    deck = [(-0.62, 0.2), (-0.52, 0.16), (0.52, 0.16), (0.62, 0.2), (0.66, 0.26), (0.55, 0.22), (-0.55, 0.22), (-0.66, 0.26)]
    art = [poly(deck, "#F77F00", 7, INK), line([(-0.5, 0.23), (0.5, 0.23)], 0.03, "#2B2D42", 8),
           poly([(-0.45, 0.16), (-0.35, 0.1), (-0.25, 0.16)], "#8D99AE", 6), poly([(0.25, 0.16), (0.35, 0.1), (0.45, 0.16)], "#8D99AE", 6)]
    V.append(vehicle(2, "Skateboard", 40, 0.15, [box_collider(1.2, 0.06, 0, 0.19)], art,
                     [wheel("wheelB", -0.35, 0.08, "#F1FAEE", "#E63946", 0, motor=(-3000, 40), mass=1),
                      wheel("wheelF", 0.35, 0.08, "#F1FAEE", "#E63946", 0, motor=(-3000, 40), mass=1)], (),
                     [stand((0.0, 0.22), arms=((-160, -170), (-20, -10))),
                      stand((0.0, 0.22), crouch=0.35),
                      sit((-0.15, 0.22), arms=((-60, -80), (-50, -70)), legs=((5, -60), (10, -55)), kind="sit_free", lean=15),
                      lie((-0.35, 0.35), torso=2, hands=(0.55, 0.22)),
                      kneel((0.1, 0.25), hands=(0.45, 0.24))],
                     com=((0.0, 0.15), (0.0, 0.2))))

    # 3 Tricycles: a motor trike with a long fork in front and a wide twin-wheel rear
    art = [poly([(-1.1, 0.55), (-1.2, 1.0), (-0.4, 0.95), (-0.2, 0.6)], "#6A040F", 13, INK),
           circle(-0.75, 0.48, 0.78, "#3A3A3A", 2, line=INK),
           rbox(-0.1, 0.75, 0.5, 0.32, "#8E8E8E", 6, 0.05, line=INK),
           capsule(0.25, 1.05, 0.6, 0.26, "#9D0208", 7, line=INK),
           line([(0.95, 0.4), (0.55, 1.35)], 0.07, "#C0C0C0", 5), line([(0.55, 1.35), (0.3, 1.45)], 0.05, "#C0C0C0", 8),
           rbox(-0.45, 0.95, 0.55, 0.12, "#111111", 9, 0.05), rbox(-0.75, 1.12, 0.14, 0.45, "#111111", 9, 0.05)]
    V.append(vehicle(3, "Tricycles", 260, 0.35, [poly_collider([(-1.1, 0.45), (0.6, 0.4), (0.6, 0.75), (-1.1, 0.8)])], art,
                     [wheel("wheelB", -0.75, 0.42, "#1A1A1A", "#FFBA08", 0, motor=(-2200, 700), order=3),
                      wheel("wheelF", 0.95, 0.4, "#1A1A1A", "#D0D0D0", 10, motor=(-2200, 400))],
                     [part("trunk", (-1.25, 0.8), [rbox(0, 0, 0.3, 0.4, "#9D0208", 12, 0.06, line=INK)], box_collider(0.3, 0.4), 5),
                      part("lamp", (0.7, 1.2), [circle(0, 0, 0.18, "#FFF3B0", 10, line=INK)], circle_collider(0.09), 1.5)],
                     [sit((-0.45, 0.98), (0.38, 1.42), (0.35, 0.65), lean=-8),
                      stand((-0.45, 0.98), crouch=0.2),
                      sit((-0.95, 1.02), arms=((-110, -90), (-70, -50)), legs=((-30, -95), (-20, -90)), kind="sit_free"),
                      lie((-0.7, 1.18), torso=8, hands=(0.4, 1.42)),
                      trail((-1.3, 1.0))],
                     sound=True, com=((0.0, 0.45), (-0.2, 0.6))))

    # 4 Bicycle: diamond frame, spoked wheels, saddle and a basket on the front (weighted like the
    # skateboard, so the launch carries the rider)
    fr = "#2A9D8F"
    art = [line([(-0.75, 0.42), (-0.1, 0.42), (-0.3, 0.95), (-0.75, 0.42)], 0.06, fr, 6),
           line([(-0.1, 0.42), (0.55, 0.98), (-0.3, 0.95)], 0.06, fr, 6),
           line([(0.75, 0.42), (0.52, 1.05), (0.45, 1.22)], 0.05, "#264653", 6),
           line([(0.45, 1.22), (0.3, 1.25)], 0.05, "#264653", 12),
           rbox(-0.32, 0.99, 0.3, 0.07, "#1A1A1A", 9, 0.03),
           circle(-0.1, 0.42, 0.16, "#8D99AE", 7, line=INK), line([(-0.2, 0.3), (0.0, 0.54)], 0.04, "#555555", 8)]
    V.append(vehicle(4, "Bicycle", 40, 0.3, [poly_collider([(-0.5, 0.35), (0.4, 0.35), (0.4, 0.5), (-0.5, 0.5)])], art,
                     [wheel("wheelB", -0.75, 0.4, "#1A1A1A", "#E9ECEF", 12, motor=(-1600, 90), rim_frac=0.85, mass=2),
                      wheel("wheelF", 0.75, 0.4, "#1A1A1A", "#E9ECEF", 12, motor=(-1600, 90), rim_frac=0.85, mass=2)],
                     [part("basket", (0.75, 1.05), [rbox(0, 0, 0.36, 0.26, "#C49A6C", 10, 0.04, line=INK),
                                                     line([(-0.15, 0.0), (0.15, 0.0)], 0.02, "#8B5E34", 11)],
                           box_collider(0.36, 0.26), 1.5),
                      part("rack", (-0.75, 0.95), [rbox(0, 0, 0.4, 0.06, "#264653", 7, 0.02)], box_collider(0.4, 0.06), 1)],
                     [sit((-0.32, 0.98), (0.32, 1.25), (-0.05, 0.42), lean=22),
                      stand((-0.1, 0.42), hands=(0.32, 1.25), crouch=0.15, stance=0.2, dx=0.05),
                      sit((-0.75, 1.02), arms=((-100, -90), (-80, -70)), legs=((-50, -95), (-45, -90)), kind="sit_free"),
                      stand((-0.32, 1.03), crouch=0.35, stance=0.18)],
                     com=((0.1, 0.5), (0.0, 0.6))))

    # 5 electric motorbike
    V.append(motorbike(5, "electric motorbike", "#1B998B", "#2D3047", style="electric", mass=90))
    # 6 electric car: a rounded little hatchback with a charging flash on the door
    body_pts = [(-1.25, 0.3), (1.25, 0.3), (1.35, 0.55), (1.2, 0.85), (0.6, 0.95), (-1.2, 0.95), (-1.32, 0.6)]
    roof = [(-1.15, 0.9), (-1.0, 1.75), (0.15, 1.8), (0.7, 0.95)]
    win = [(-0.85, 0.95), (-0.8, 1.65), (0.1, 1.7), (0.55, 0.97)]
    flash = poly([(-0.3, 0.85), (-0.1, 0.85), (-0.2, 0.65), (0.0, 0.65), (-0.35, 0.4), (-0.25, 0.6), (-0.45, 0.6)], "#FFE66D", 14, INK)
    V.append(car(6, "electric car", "#4ECDC4", "#1A535C", body_pts, roof, win, (-0.85, 0.85), 0.3, (-0.35, 0.62),
                 mass=500, extra_art=[flash, circle(1.22, 0.7, 0.14, "#FFF3B0", 15, line=INK)],
                 parts=[part("bumperF", (1.35, 0.38), [rbox(0, 0, 0.14, 0.2, "#1A535C", 15, 0.05, line=INK)], box_collider(0.14, 0.2), 8),
                        part("spoiler", (-1.1, 1.62), [poly([(-0.2, 0.05), (0.25, 0.05), (0.2, -0.05), (-0.15, -0.05)], "#1A535C", 5, INK)],
                             box_collider(0.4, 0.1), 4)],
                 hull_top=0.55, roof_y=1.82, front_x=1.2, back_x=-1.2))

    # 7 snow plows: an orange truck with a big blade in front and a roof beacon
    body_pts = [(-1.5, 0.45), (1.3, 0.45), (1.3, 1.05), (0.6, 1.1), (0.5, 1.9), (-0.6, 1.9), (-0.6, 1.05), (-1.5, 1.05)]
    art = [poly(body_pts, "#FF8C42", 2, INK), poly([(-0.45, 1.15), (-0.45, 1.78), (0.38, 1.78), (0.5, 1.15)], "#9FD8FF", 3, INK),
           box(-1.05, 0.75, 0.9, 0.5, "#E76F51", 13, line=INK), rbox(0.95, 0.75, 0.65, 0.45, "#FF8C42", 13, 0.06, line=INK),
           line([(1.3, 0.6), (1.75, 0.45)], 0.1, "#555555", 12)]
    blade = part("blade", (1.95, 0.45), [poly([(-0.1, -0.4), (0.35, -0.42), (0.1, 0.0), (0.05, 0.5), (-0.15, 0.55)], "#FFD166", 14, INK)],
                 poly_collider([(-0.1, -0.4), (0.35, -0.42), (0.1, 0.0), (0.05, 0.5), (-0.15, 0.55)]), 40)
    beacon = part("beacon", (0.0, 2.0), [rbox(0, 0, 0.25, 0.18, "#FFBE0B", 5, 0.06, line=INK)], box_collider(0.25, 0.18), 2)
    V.append(vehicle(7, "snow plows", 1200, 0.35, [poly_collider([(-1.5, 0.35), (1.3, 0.35), (1.3, 0.98), (-1.5, 0.98)])], art,
                     [wheel("wheelB", -0.9, 0.45, "#1C1C1C", "#E9C46A", 0, motor=(-1500, 2500)),
                      wheel("wheelF", 0.85, 0.45, "#1C1C1C", "#E9C46A", 0, motor=(-1500, 2500))],
                     [blade, beacon],
                     [sit((-0.15, 1.05), (0.45, 1.4), (0.45, 0.9), lean=3),
                      stand((1.7, 0.95), hands=None, crouch=0.15),
                      sit((-0.1, 1.92), arms=((-60, -80), (-50, -70)), legs=((0, -80), (5, -75)), kind="sit_free"),
                      trail((-1.5, 1.1), angle=200)],
                     sound=True, com=((0.4, 0.6), (0.0, 0.8))))

    # 8 cart: a wire shopping trolley
    basket = [(-0.55, 0.45), (0.45, 0.45), (0.65, 1.15), (-0.6, 1.15)]
    art = [poly(basket, "#CED4DA", 13, ("#495057", 0.05))] + \
          [line([(-0.55 + 0.2 * i, 0.45), (-0.6 + 0.25 * i, 1.15)], 0.025, "#495057", 14) for i in range(1, 5)] + \
          [line([(-0.57, 0.8), (0.55, 0.8)], 0.025, "#495057", 14),
           line([(-0.5, 0.15), (0.45, 0.15)], 0.05, "#495057", 6), line([(-0.55, 0.45), (-0.45, 0.15)], 0.04, "#495057", 6),
           line([(0.45, 0.45), (0.4, 0.15)], 0.04, "#495057", 6), line([(-0.6, 1.15), (-0.85, 1.3)], 0.05, "#495057", 12),
           rbox(-0.9, 1.32, 0.12, 0.08, "#D62828", 12, 0.03)]
    V.append(vehicle(8, "cart", 18, 0.3, [box_collider(1.0, 0.06, -0.05, 0.45)], art,
                     [wheel("wheelB", -0.45, 0.1, "#212529", "#ADB5BD", 0, motor=(-2500, 40), mass=1),
                      wheel("wheelF", 0.4, 0.1, "#212529", "#ADB5BD", 0, motor=(-2500, 40), mass=1)],
                     [part("child_seat", (-0.45, 1.05), [rbox(0, 0, 0.3, 0.16, "#D62828", 15, 0.04, line=INK)], box_collider(0.3, 0.16), 1.5)],
                     [sit((0.0, 0.5), arms=((-60, 20), (-50, 30)), legs=((40, -20), (45, -15)), kind="sit_free", lean=-10),
                      stand((0.0, 0.5), hands=(0.55, 1.15), crouch=0.1),
                      stand((0.0, 0.5), crouch=0.4),
                      stand((-0.95, 0.13), hands=(-0.85, 1.32), crouch=0.05, stance=0.3),
                      lie((-0.45, 1.28), torso=4, hands=(0.62, 1.16))],
                     com=((0.0, 0.4), (0.0, 0.55))))

    # 9 wheelbarrow: one wheel in front, a tray and two handles behind
    tray = [(-0.35, 0.45), (0.45, 0.45), (0.8, 0.9), (-0.75, 0.9)]
    art = [poly(tray, "#2A9D8F", 13, INK), line([(-0.3, 0.5), (-1.3, 0.75)], 0.06, "#8B5E34", 12),
           line([(0.55, 0.3), (-0.1, 0.5)], 0.05, "#555555", 6), line([(-0.3, 0.45), (-0.45, 0.02)], 0.05, "#555555", 6)]
    V.append(vehicle(9, "wheelbarrow", 25, 0.4, [poly_collider([(-0.35, 0.42), (0.45, 0.42), (0.55, 0.55), (-0.45, 0.55)])], art,
                     [wheel("wheelF", 0.55, 0.3, "#1C1C1C", "#E76F51", 0, motor=(-1800, 120), mass=3)],
                     [part("legs", (-0.45, 0.25), [rbox(0, -0.2, 0.1, 0.08, "#555555", 6, 0.02)], box_collider(0.12, 0.1, 0, -0.2), 1),
                      part("handle", (-1.25, 0.75), [rbox(0, 0, 0.22, 0.09, "#1A1A1A", 12, 0.04)], box_collider(0.22, 0.09), 1)],
                     [sit((0.0, 0.58), arms=((-40, 10), (-30, 20)), legs=((30, -40), (40, -30)), kind="sit_free", lean=-25),
                      lie_back((0.15, 0.7), torso=160),
                      stand((0.0, 0.58), crouch=0.45),
                      stand((0.0, 0.58), crouch=0.05),
                      stand((-1.75, -0.06), hands=(-1.25, 0.78), crouch=0.1, stance=0.45)],
                     com=((0.15, 0.45), (0.0, 0.55))))

    # 10 tractor: green, a big rear wheel, a small front one, exhaust stack and a roll bar
    art = [poly([(-0.3, 0.55), (1.4, 0.55), (1.45, 1.1), (-0.2, 1.15)], "#2D6A4F", 7, INK),
           line([(-0.85, 1.1), (-0.85, 2.2), (-0.2, 2.2), (-0.2, 1.1)], 0.08, "#1B4332", 5),
           poly([(-1.3, 0.9), (-1.3, 1.35), (-0.35, 1.35), (-0.35, 0.9)], "#40916C", 13, INK),
           line([(0.85, 1.1), (0.85, 1.75)], 0.09, "#343A40", 6),
           rbox(-0.7, 1.1, 0.45, 0.1, "#111111", 9, 0.04), line([(0.05, 1.2), (-0.15, 1.5)], 0.05, "#111111", 11),
           circle(-0.15, 1.5, 0.22, INK, 11)]
    V.append(vehicle(10, "tractor", 900, 0.4, [poly_collider([(-0.3, 0.5), (1.4, 0.5), (1.45, 1.05), (-0.3, 1.05)])], art,
                     [wheel("wheelB", -0.8, 0.72, "#1C1C1C", "#F9C74F", 0, motor=(-1200, 3000), rim_frac=0.5),
                      wheel("wheelF", 1.15, 0.38, "#1C1C1C", "#F9C74F", 0, motor=(-1200, 1500), rim_frac=0.5)],
                     [part("stack", (0.85, 1.9), [rbox(0, 0, 0.14, 0.35, "#212529", 6, 0.04)], box_collider(0.14, 0.35), 2),
                      part("weights", (1.6, 0.75), [rbox(0, 0, 0.22, 0.4, "#E9C46A", 12, 0.04, line=INK)], box_collider(0.22, 0.4), 30)],
                     [sit((-0.7, 1.15), (-0.2, 1.5), (0.2, 1.15), lean=2),
                      stand((0.9, 1.15), crouch=0.1, arms=((-60, -80), (-120, -100))),
                      sit((-1.1, 1.42), arms=((-110, -90), (-70, -50)), legs=((-10, -90), (0, -85)), kind="sit_free"),
                      lie((0.2, 1.3), torso=5, arms=((-80, -60), (-70, -50)))],
                     sound=True, com=((0.2, 0.6), (0.0, 0.8))))

    # 11 Monowheel: the rider sits inside one big ring
    art = [line([(-0.55, 0.35), (0.0, 0.75), (0.55, 0.35)], 0.08, "#6C757D", 5),
           rbox(0.0, 0.75, 0.5, 0.1, "#111111", 9, 0.04), line([(0.0, 0.75), (0.2, 1.3), (0.4, 1.3)], 0.05, "#343A40", 12)]
    ring = wheel("wheelB", 0.0, 1.05, "#212529", "#F8F9FA", 0, motor=(-1200, 900), rim_frac=0.9, mass=40, order=2)
    tyre = ring["children"][0]["children"]
    for k in (0, 1):
        tyre[k]["components"][0]["color"] = "#00000000"
    tyre[0]["components"][0]["outline_width"] = 0.16
    tyre[1]["components"][0]["outline_width"] = 0.04
    V.append(vehicle(11, "Monowheel", 60, 0.35, [box_collider(1.0, 0.1, 0, 0.3)], art, [ring],
                     [part("frame", (0.0, 0.25), [rbox(0, 0, 0.7, 0.12, "#ADB5BD", 6, 0.04, line=INK)], box_collider(0.7, 0.12), 6),
                      part("lamp", (0.55, 1.05), [circle(0, 0, 0.14, "#FFF3B0", 10, line=INK)], circle_collider(0.07), 1)],
                     [sit((0.0, 0.78), (0.38, 1.3), (0.35, 0.4), lean=0),
                      stand((0.0, 0.35), hands=(0.38, 1.3), crouch=0.25),
                      sit((0.0, 0.78), arms=((-60, 60), (-50, 70)), legs=((20, -60), (25, -55)), kind="sit_free"),
                      hang((0.0, 2.05), torso=92)],
                     com=((0.0, 0.6), (0.0, 0.8))))

    # 12 classic car: long hood, sweeping fenders, running board, spare wheel, folded top
    body_pts = [(-1.9, 0.45), (1.9, 0.45), (2.0, 0.7), (1.7, 1.05), (0.2, 1.1), (-1.7, 1.1), (-2.0, 0.8)]
    roof = [(-1.3, 1.05), (-1.1, 1.7), (-0.1, 1.72), (0.05, 1.1)]
    win = [(-1.05, 1.1), (-0.95, 1.6), (-0.2, 1.62), (-0.1, 1.12)]
    extra = [poly(ellipse_points(-1.3, 0.5, 0.6, 0.35, 16, 0, 180), "#5C0A0A", 14, INK),
             poly(ellipse_points(1.3, 0.5, 0.6, 0.35, 16, 0, 180), "#5C0A0A", 14, INK),
             rbox(0.0, 0.4, 1.4, 0.07, "#222222", 15, 0.02), line([(0.3, 1.12), (0.3, 1.5)], 0.04, "#DDDDDD", 4),
             circle(1.9, 0.9, 0.2, "#FFF3B0", 15, line=INK), line([(0.4, 0.9), (1.6, 0.9)], 0.03, "#D4AF37", 15)]
    spare = part("spare", (-2.1, 0.85), [circle(0, 0, 0.5, "#1C1C1C", 12, line=INK), circle(0, 0, 0.25, "#D4AF37", 13)],
                 circle_collider(0.25), 10)
    V.append(car(12, "classic car", "#800F2F", "#D4AF37", body_pts, roof, win, (-1.3, 1.3), 0.36, (-0.6, 0.9),
                 mass=800, extra_art=extra, parts=[spare,
                                                   part("hood_ornament", (1.75, 1.15), [poly([(0, 0), (0.12, 0.1), (0.05, 0.0)], "#D4AF37", 15)],
                                                        box_collider(0.1, 0.1), 0.5)],
                 hull_top=0.9, roof_y=1.74, front_x=1.9, back_x=-1.9, rims="#D4AF37",
                 mounts=[sit((-0.6, 0.9), (-0.05, 1.25), (0.25, 0.5), lean=5),
                         sit((1.0, 1.12), arms=((-60, -80), (-50, -70)), legs=((-20, -90), (-15, -85)), kind="sit_free"),
                         stand((0.1, 0.44), hands=(-0.2, 1.15), crouch=0.05, stance=0.3),
                         lie((-1.0, 1.85), torso=3, hands=(-0.1, 1.72))]))

    # 13 to 17: motorcycles
    V.append(motorbike(13, "sport motorcycle", "#D00000", "#FFBA08", style="sport", seat=(-0.3, 0.92), bar=(0.42, 1.12),
                       peg=(-0.15, 0.6), mass=150, drag=0.25))
    V.append(motorbike(14, "classic motorcycle", "#1D3557", "#E9C46A", style="classic", mass=140))
    V.append(motorbike(15, "H-D motorcycle", "#111111", "#6F1D1B", style="cruiser", r=0.38, wb=1.8, seat=(-0.35, 0.82),
                       bar=(0.35, 1.42), peg=(0.35, 0.55), mass=260, drag=0.35))
    V.append(motorbike(16, "light motorcycle", "#FFD60A", "#3A86FF", style="dirt", r=0.4, wb=1.6, seat=(-0.25, 1.05),
                       bar=(0.42, 1.3), peg=(-0.02, 0.62), mass=95, drag=0.3))
    V.append(motorbike(17, "naked motorcycle", "#3C096C", "#FF9E00", style="naked", mass=160))

    # 18 truck: a cab and a long box on big wheels
    art = [poly([(1.0, 0.6), (2.3, 0.6), (2.4, 1.2), (2.1, 1.3), (2.0, 2.1), (1.0, 2.15)], "#E63946", 2, INK),
           poly([(1.4, 1.35), (1.4, 1.95), (1.95, 1.95), (2.05, 1.35)], "#9FD8FF", 3, INK),
           poly([(1.0, 0.6), (2.3, 0.6), (2.4, 1.2), (1.0, 1.25)], "#E63946", 13, INK),
           rbox(-0.9, 1.55, 3.6, 1.9, "#F1FAEE", 4, 0.05, line=INK),
           box(-0.9, 1.55, 3.2, 0.3, "#457B9D", 5), circle(2.3, 0.95, 0.16, "#FFF3B0", 14, line=INK),
           line([(1.0, 2.15), (1.0, 2.6)], 0.08, "#6C757D", 1)]
    V.append(vehicle(18, "truck", 3000, 0.3, [poly_collider([(-2.7, 0.45), (2.35, 0.45), (2.35, 1.2), (-2.7, 1.2)]),
                                              box_collider(3.6, 1.25, -0.9, 1.85)], art,
                     [wheel("wheelB", -1.6, 0.52, "#1C1C1C", "#CED4DA", 0, motor=(-1400, 6000)),
                      wheel("wheelF", 1.6, 0.52, "#1C1C1C", "#CED4DA", 0, motor=(-1400, 6000))],
                     [part("bumper", (2.5, 0.55), [rbox(0, 0, 0.2, 0.3, "#6C757D", 15, 0.04, line=INK)], box_collider(0.2, 0.3), 30),
                      part("horn", (1.1, 2.3), [rbox(0, 0, 0.3, 0.12, "#FFD166", 6, 0.04, line=INK)], box_collider(0.3, 0.12), 3)],
                     [sit((1.5, 1.3), (2.0, 1.6), (2.1, 0.95), lean=3),
                      sit((0.0, 2.52), arms=((-60, -80), (-50, -70)), legs=((0, -80), (5, -75)), kind="sit_free"),
                      lie((1.2, 2.27), torso=3, hands=(2.0, 2.18)),
                      stand((-1.5, 2.52), crouch=0.1)],
                     sound=True, com=((0.6, 0.8), (0.2, 1.1))))

    # 19 snowboards: a long board with bindings, no wheels: it slides on the launch pushes
    board = [(-0.8, 0.02), (0.8, 0.02), (0.92, 0.1), (0.8, 0.12), (-0.8, 0.12), (-0.92, 0.1)]
    art = [poly(board, "#3A0CA3", 7, INK), line([(-0.7, 0.08), (0.7, 0.08)], 0.03, "#F72585", 8),
           rbox(-0.22, 0.16, 0.18, 0.08, "#111111", 9, 0.03), rbox(0.22, 0.16, 0.18, 0.08, "#111111", 9, 0.03)]
    V.append(vehicle(19, "snowboards", 8, 0.6, [poly_collider(board)], art, (),
                     [part("binding_back", (-0.22, 0.17), [rbox(0, 0, 0.2, 0.08, "#F72585", 10, 0.03)], box_collider(0.2, 0.08), 0.5)],
                     [stand((0.0, 0.12), stance=0.44, arms=((-170, -175), (-10, 0))),
                      stand((0.0, 0.12), crouch=0.4, stance=0.44),
                      sit((-0.2, 0.12), arms=((-130, -120), (-50, -40)), legs=((10, -40), (15, -35)), kind="sit_free", lean=20),
                      lie((-0.35, 0.28), torso=2, arms=((-20, 0), (-10, 10)))],
                     com=((0.05, 0.04), (0.0, 0.06))))

    # 20 sleigh: red body on curled runners, a bench and a sack of gifts
    art = [line([(-1.2, 0.08), (1.1, 0.08), (1.35, 0.3), (1.25, 0.5)], 0.07, "#D4AF37", 6),
           line([(-0.7, 0.08), (-0.7, 0.35)], 0.05, "#D4AF37", 6), line([(0.6, 0.08), (0.6, 0.35)], 0.05, "#D4AF37", 6),
           poly([(-1.2, 0.35), (0.9, 0.35), (1.05, 0.7), (0.5, 0.75), (0.3, 0.6), (-0.7, 0.6), (-1.0, 1.25), (-1.3, 1.1)],
                "#C1121F", 13, INK),
           line([(-1.15, 1.0), (0.85, 0.55)], 0.03, "#D4AF37", 14)]
    sack = part("sack", (-1.3, 1.2), [poly(ellipse_points(0, 0, 0.28, 0.32, 14), "#8B5E34", 4, INK),
                                      rbox(0.05, 0.1, 0.2, 0.2, "#2D6A4F", 5, 0.03, line=INK)], circle_collider(0.28), 4)
    V.append(vehicle(20, "sleigh", 80, 0.6, [poly_collider([(-1.2, 0.05), (1.2, 0.05), (1.2, 0.5), (-1.2, 0.5)])], art, (),
                     [sack, part("bell", (1.2, 0.72), [circle(0, 0, 0.14, "#FFD166", 12, line=INK)], circle_collider(0.07), 0.5)],
                     [sit((-0.4, 0.62), (0.9, 0.9), (0.5, 0.55), lean=-5),
                      stand((0.0, 0.6), crouch=0.05),
                      lie_back((0.3, 0.72), torso=172),
                      kneel((0.4, 0.62), hands=(1.1, 0.72))],
                     com=((0.1, 0.25), (0.0, 0.35))))

    # 21 scooter
    V.append(motorbike(21, "scooter", "#A8DADC", "#E63946", style="scooter", r=0.26, wb=1.4, seat=(-0.45, 0.92),
                       bar=(0.5, 1.25), peg=(0.0, 0.4), mass=100, drag=0.4))
    for v in V:
        if v["id"] not in PRICES:
            raise SystemExit("vehicle %d (%s) has no price in vehicles.PRICES" % (v["id"], v["name"]))
        v["price"] = PRICES[v["id"]]
    return V
