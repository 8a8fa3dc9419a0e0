"""Rider and bystander templates: the 14-part stick figure with its bones and joints, dressed in
each character's colours and props."""
from art import obj, sprite, outline, poly, rbox, box, circle, capsule, line, body, hinge, capsule_collider, circle_collider
from figure import PARTS, HEAD_R, HEAD_C, S, solve

INK = "#1E1E24"
BONE_ORDER = 11  # above the impact effects (front layer, order 10)
STAND = {"hip": (0, 0.78), "torso": 90, "arms": ((-100, -95), (-80, -85)), "legs": ((-95, -92), (-85, -88)), "foot": 0}


def part_sprite(name, length, r, rest, color, order):
    if name == "head":
        s = sprite("circle", color, order, size=(2 * HEAD_R, 2 * HEAD_R), pivot=(0.5, -(HEAD_C - HEAD_R) / (2 * HEAD_R)))
    elif rest == 0:
        s = sprite("capsule", color, order, size=(length, 2 * r), pivot=(0.12, 0.5))
    elif rest > 0:
        # the chest runs on into the neck
        extra = 0.06 if name == "spine3" else 0.0
        s = sprite("capsule", color, order, size=(2 * r, length + extra), pivot=(0.5, 0))
    else:
        s = sprite("capsule", color, order, size=(2 * r, length), pivot=(0.5, 1))
    return outline(s, INK, 0.025)


def part_collider(name, length, r, rest):
    if name == "head":
        return circle_collider(HEAD_R, 0, HEAD_C)
    if rest == 0:
        return capsule_collider(r, length, 0, length * 0.38, 0)
    return capsule_collider(r, length, 1, 0, length / 2 if rest > 0 else -length / 2)


def bone_object(name, length, r, rest):
    """The sprite shown when the part breaks: the whole part flashes grey and fades back to its
    colour, so a break reads at the launch view's size. It is drawn in the front layer, over the
    hit stars that a crash throws around the figure, and a little wider than the part so that
    its pale rim frames it over any colour, red too."""
    if name == "head":
        s = sprite("circle", "#727272", BONE_ORDER, size=(HEAD_R * 2.2, HEAD_R * 2.2))
        pos = (0, HEAD_C)
    elif rest == 0:
        s = sprite("capsule", "#727272", BONE_ORDER, size=(length * 1.08, r * 2.6))
        pos = (length * 0.38, 0)
    else:
        s = sprite("capsule", "#727272", BONE_ORDER, size=(r * 2.6, length * 1.08))
        pos = (0, length / 2 if rest > 0 else -length / 2)
    s["sorting_layer"] = "fg"
    outline(s, "#FFFFFF", 0.045)
    return obj("bone", pos, comps=[s, {"type": "StickManXuong"}], active=False)


def figure(root_name, look, enemy=False):
    """One figure. look: {"body": colour, "skin": colour, "limbs": colour or None, "legs": colour or None,
    "props": {part: [objects]}, "palette": [colours]}."""
    pose = solve(STAND)
    part_type = "StickEnemyRigibody" if enemy else "StickManRigibody"
    children = []
    for name, parent, length, r, rest, mass, order in PARTS:
        x, y, rz = pose[name]
        if name == "head":
            color = look["skin"]
        elif name.startswith("arm"):
            color = look.get("arms", look["body"]) if name.endswith("U") else look.get("hands", look.get("arms", look["body"]))
        elif name.startswith("leg"):
            color = look.get("legs", look["body"])
        elif name.startswith("foot"):
            color = look.get("shoes", look.get("legs", look["body"]))
        else:
            color = look["body"]
        comps = [body(mass, kinematic=True, angular_drag=0.2), part_collider(name, length, r, rest),
                 part_sprite(name, length, r, rest, color, order)]
        if parent:
            comps.append(hinge("#" + parent))
        pc = {"type": part_type, "spriteBone": "#%s/bone" % name}
        if enemy:
            pc["stickEnemy"] = "#"
        comps.append(pc)
        kids = [bone_object(name, length, r, rest)]
        if name == "head":
            kids.append(circle(0.08, HEAD_C + 0.03, 0.05, INK, order + 1, name="eye"))
        props = look.get("props", {}).get(name, [])
        if props:
            look_obj = obj("look", comps=None, children=props)
            look_obj["transform"] = {"scale": S}
            kids.append(look_obj)
        children.append(obj(name, (x, y), rz, comps, kids, tag="StickEnemy" if enemy else "StickMan"))
    root_comps = []
    if enemy:
        root_comps.append({"type": "StickManEnemy", "colorThis": look["palette"]})
    else:
        root_comps.append({"type": "StickMan", "objArow": "#head/arrow", "colorThis": look["palette"]})
        root_comps.append({"type": "Animator", "controller": "anims/rider/controller", "default_state": "stand"})
        # the arrow marks the rider until the launch
        arrow = obj("arrow", (0, 1.1), 0, [outline(sprite("polygon", "#FFD23F", 20,
                                                          points=[(-0.25, 0.3), (0.25, 0.3), (0, -0.05)]), INK, 0.03)])
        for c in children:
            if c["name"] == "head":
                c["children"].append(arrow)
    return obj(root_name, comps=root_comps, children=children)


# --- Props (in the local frame of the part they sit on: head: origin at the neck, up +y, face +x) ---

def hat_top(color, band, order=13):
    return [rbox(0, HEAD_C + 0.18, 0.5, 0.06, color, order, 0.02, line=INK),
            rbox(0, HEAD_C + 0.36, 0.32, 0.32, color, order, 0.03, line=INK),
            box(0, HEAD_C + 0.24, 0.32, 0.06, band, order + 1)]


HC = 0.27  # props are authored for the unscaled head
LOOKS = [
    # 0 No Name: a plain figure that takes a random colour of its palette
    {"body": "#F4F4F4", "skin": "#F4F4F4",
     "palette": ["#F94144", "#F3722C", "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E", "#577590", "#B56576", "#F4F4F4"]},
    # 1 Babie: bonnet, dummy, nappy
    {"body": "#FFD6E0", "skin": "#FFE3C8", "legs": "#FFE3C8", "arms": "#FFE3C8",
     "props": {"head": [poly([(-0.23, HC - 0.02), (-0.2, HC + 0.2), (0.0, HC + 0.26), (0.16, HC + 0.2), (0.2, HC + 0.1),
                              (-0.02, HC + 0.16), (-0.1, HC - 0.05)], "#9AD1F5", 13, INK),
                        circle(0.2, HC - 0.08, 0.1, "#F77F9F", 13, line=INK)],
               "spine1": [rbox(0.0, 0.06, 0.3, 0.26, "#FFFFFF", 12, 0.1, line=INK)]},
     "palette": ["#FFD6E0", "#BDE0FE", "#FFF1A8"]},
    # 2 Chief: a cook's tall hat, white jacket and red neckerchief
    {"body": "#FFFFFF", "skin": "#F1C27D", "legs": "#2B2D42", "shoes": "#111111",
     "props": {"head": [rbox(-0.02, HC + 0.2, 0.36, 0.1, "#FFFFFF", 13, 0.03, line=INK),
                        circle(-0.12, HC + 0.36, 0.24, "#FFFFFF", 13, line=INK),
                        circle(0.08, HC + 0.38, 0.26, "#FFFFFF", 13, line=INK),
                        line([(0.18, HC - 0.1), (0.06, HC - 0.12)], 0.03, INK, 13)],
               "spine3": [poly([(-0.09, 0.3), (0.12, 0.3), (0.02, 0.12)], "#D62828", 12, INK)]},
     "palette": ["#FFFFFF", "#EDEDED"]},
    # 3 Girl: pony tail, bow and dress
    {"body": "#FF5D8F", "skin": "#FAD4B4", "legs": "#FAD4B4", "arms": "#FAD4B4", "shoes": "#C9184A",
     "props": {"head": [poly([(-0.2, HC + 0.12), (-0.05, HC + 0.24), (0.14, HC + 0.2), (0.05, HC + 0.3), (-0.18, HC + 0.22)],
                             "#8B4513", 13, INK),
                        capsule(-0.3, HC + 0.0, 0.12, 0.36, "#8B4513", 7, rot=-20, line=INK),
                        poly([(-0.24, HC + 0.2), (-0.36, HC + 0.3), (-0.36, HC + 0.12)], "#FF006E", 14, INK),
                        poly([(-0.24, HC + 0.2), (-0.12, HC + 0.3), (-0.12, HC + 0.12)], "#FF006E", 14, INK)],
               "spine1": [poly([(-0.12, 0.3), (0.12, 0.3), (0.22, -0.08), (-0.22, -0.08)], "#FF5D8F", 12, INK)]},
     "palette": ["#FF5D8F", "#C77DFF", "#FFB703"]},
    # 4 Hero: cape, mask and chest badge
    {"body": "#1D4ED8", "skin": "#F1C27D", "legs": "#1D4ED8", "shoes": "#DC2626", "hands": "#DC2626",
     "props": {"spine3": [poly([(-0.04, 0.3), (-0.1, 0.3), (-0.55, -0.55), (-0.2, -0.6)], "#DC2626", 3, INK),
                          poly([(0.0, 0.22), (0.1, 0.12), (0.0, 0.02), (-0.1, 0.12)], "#FACC15", 12, INK)],
               "head": [rbox(0.05, HC + 0.04, 0.36, 0.1, "#111111", 13, 0.04)]},
     "palette": ["#1D4ED8", "#16A34A"]},
    # 5 Old Man: bald with white fringe, glasses, beard, brown cardigan
    {"body": "#8D6E63", "skin": "#EAC7A0", "legs": "#5D4037", "shoes": "#3E2723",
     "props": {"head": [capsule(-0.16, HC + 0.02, 0.1, 0.2, "#F5F5F5", 13, line=INK),
                        poly([(0.02, HC - 0.06), (0.22, HC - 0.08), (0.14, HC - 0.3), (0.02, HC - 0.22)], "#F5F5F5", 13, INK),
                        circle(0.13, HC + 0.04, 0.11, "#BDE0FE", 14, line=INK)],
               "armRL": [line([(0.02, -0.36), (0.02, -1.0)], 0.05, "#6D4C41", 12),
                         line([(0.02, -0.36), (-0.12, -0.38)], 0.05, "#6D4C41", 12)]},
     "palette": ["#8D6E63", "#9E9E9E"]},
    # 6 Santa: red suit, hat with bobble, white beard, black belt
    {"body": "#C1121F", "skin": "#F1C27D", "legs": "#C1121F", "shoes": "#111111",
     "props": {"head": [poly([(-0.22, HC + 0.14), (0.18, HC + 0.14), (-0.28, HC + 0.58)], "#C1121F", 13, INK),
                        rbox(-0.02, HC + 0.15, 0.48, 0.1, "#FFFFFF", 14, 0.05, line=INK),
                        circle(-0.3, HC + 0.58, 0.14, "#FFFFFF", 14, line=INK),
                        poly([(-0.06, HC - 0.04), (0.22, HC - 0.04), (0.12, HC - 0.36), (-0.02, HC - 0.3)], "#FFFFFF", 13, INK)],
               "spine1": [box(0, 0.2, 0.2, 0.06, "#111111", 12), box(0.02, 0.2, 0.07, 0.07, "#FFD166", 12)]},
     "palette": ["#C1121F", "#2D6A4F"]},
    # 7 Native: feather headdress and face paint
    {"body": "#A0522D", "skin": "#C68642", "legs": "#8B5A2B", "shoes": "#5C4033",
     "props": {"head": [rbox(0, HC + 0.14, 0.44, 0.07, "#E63946", 14, 0.02, line=INK)]
               + [capsule(-0.16 + 0.08 * i, HC + 0.32 - abs(i - 2) * 0.03, 0.08, 0.3,
                          ["#F4A261", "#FFFFFF", "#E9C46A", "#FFFFFF", "#F4A261"][i], 12, rot=25 - 12 * i, line=INK)
                  for i in range(5)]
               + [line([(0.06, HC - 0.02), (0.18, HC - 0.02)], 0.03, "#E63946", 13),
                  line([(0.06, HC - 0.07), (0.18, HC - 0.07)], 0.03, "#FFFFFF", 13)]},
     "palette": ["#A0522D", "#6B8E23"]},
    # 8 Mummy: bandage wraps everywhere, one eye showing
    {"body": "#E8DCC4", "skin": "#E8DCC4", "legs": "#E8DCC4",
     "props": dict({"head": [line([(-0.2, HC - 0.08), (0.2, HC + 0.02)], 0.03, "#B8A98A", 13),
                            line([(-0.2, HC + 0.1), (0.2, HC + 0.16)], 0.03, "#B8A98A", 13),
                            circle(0.1, HC + 0.04, 0.09, "#FFEE88", 14, line=INK)]},
                   **{p: [line([(-0.07, -0.1 * k - 0.06), (0.07, -0.1 * k - 0.1)], 0.025, "#B8A98A", 13) for k in range(3)]
                      for p in ("armLU", "armRU", "legLU", "legRU", "armLL", "armRL", "legLL", "legRL")},
                   **{p: [line([(-0.09, 0.1 * k + 0.06), (0.09, 0.1 * k + 0.1)], 0.025, "#B8A98A", 13) for k in range(3)]
                      for p in ("spine1", "spine2", "spine3")}),
     "palette": ["#E8DCC4", "#CFC1A4"]},
    # 9 Nurse: white dress, cap with a red cross, hair bun
    {"body": "#FFFFFF", "skin": "#FAD4B4", "legs": "#FAD4B4", "arms": "#FFFFFF", "hands": "#FAD4B4", "shoes": "#FFFFFF",
     "props": {"head": [circle(-0.2, HC + 0.12, 0.18, "#4A2C2A", 7, line=INK),
                        poly([(-0.16, HC + 0.16), (0.16, HC + 0.16), (0.12, HC + 0.32), (-0.12, HC + 0.32)], "#FFFFFF", 13, INK),
                        box(0, HC + 0.24, 0.1, 0.03, "#E63946", 14), box(0, HC + 0.24, 0.03, 0.1, "#E63946", 14)],
               "spine1": [poly([(-0.12, 0.3), (0.12, 0.3), (0.2, -0.1), (-0.2, -0.1)], "#FFFFFF", 12, INK)],
               "spine3": [box(0.0, 0.18, 0.08, 0.025, "#E63946", 12), box(0.0, 0.18, 0.025, 0.08, "#E63946", 12)]},
     "palette": ["#FFFFFF", "#A2D2FF"]},
]

BYSTANDERS = [
    # a worker in a hard hat and high-visibility vest
    ("bystander_worker", {"body": "#FF8C00", "skin": "#E0AC69", "legs": "#264653", "shoes": "#3D2B1F",
                          "props": {"head": [poly([(-0.23, HC + 0.12), (0.26, HC + 0.12), (0.18, HC + 0.3), (0.0, HC + 0.36),
                                                   (-0.2, HC + 0.3)], "#FFD60A", 13, INK)],
                                    "spine2": [box(0, 0.13, 0.17, 0.04, "#E5E5E5", 12)]},
                          "palette": ["#FF8C00", "#ADFF2F", "#FFD60A"]}),
    # a man in a suit with a tie and a bowler hat
    ("bystander_suit", {"body": "#343A40", "skin": "#F1C27D", "legs": "#212529", "shoes": "#000000",
                        "props": {"head": [rbox(0, HC + 0.17, 0.5, 0.05, "#111111", 13, 0.02),
                                           circle(0, HC + 0.24, 0.34, "#111111", 12)],
                                  "spine3": [poly([(0.0, 0.3), (0.05, 0.25), (0.02, 0.05), (-0.02, 0.05), (-0.05, 0.25)],
                                                  "#B5179E", 12, INK)]},
                        "palette": ["#343A40", "#6C757D", "#7F5539", "#1D3557"]}),
]


# The rider shop's entry of each look, by number: display name and price in coins (the game's
# balance). A new look needs its entry here.
SHOP = [("No Name", 0), ("Babie", 2000), ("Chief", 3000), ("Girl", 3000), ("Hero", 3000), ("Old Man", 5000),
        ("Santa", 5000), ("Native", 8000), ("Mummy", 8000), ("Nurse", 20000)]


def rider_templates():
    return [("rider%d" % i, figure("rider%d" % i, look)) for i, look in enumerate(LOOKS)]


def bystander_templates():
    return [(name, figure(name, look, enemy=True)) for name, look in BYSTANDERS]
