#!/usr/bin/env python3
"""Writes resources/scenes/SampleScene.json, the play scene: the run controller with every
reference wired, the run camera, the pools and the whole run UI (launch gauge, mount
position controls, placement view switch, release button, countdown, end panel).

The UI is laid out on the 1920 x 1080 reference canvas. Run from anywhere; --check only tells whether the file is up to date:
    python3 tools/scenes/make_play_scene.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_file import content_count, write_or_check  # noqa: E402

VEHICLES = content_count("vehicle_counts", "kVehicleCount")  # vehicle 0 is the rider alone
RIDERS = content_count("vehicle_counts", "kRiderCount")
ITEMS = content_count("map_counts", "kItemCount")  # item 0 is none

WHITE = "#FFFFFF"
GOLD = "#FFC83D"
ACCENT = "#FF5A3C"
GREEN = "#3CC46B"


def rect(anchor, pos, size, pivot=None):
    r = {"type": "UIRect", "anchor_min": anchor, "anchor_max": anchor, "position": pos, "size": size}
    if pivot:
        r["pivot"] = pivot
    return r


SHADOW = "#00000088"  # under text that sits on the scene rather than on a panel


def text(name, anchor, pos, size, value, font=48, color=WHITE, align="middle_center", bold=True, active=True, shadow=None):
    t = {"type": "Text", "text": value, "font_size": font, "color": color, "alignment": align, "bold": bold,
         "raycast_target": False}
    if shadow:
        t["shadow"] = shadow
    return {"name": name, "active": active, "components": [rect(anchor, pos, size), t]}


def button(name, anchor, pos, size, label, calls, color=ACCENT, font=44, active=True, children=(), keys=None, hint_side="above"):
    label_text = text("Label", [0.5, 0.5], [-60 if children else 0, 0], size, label, font)
    components = [rect(anchor, pos, size),
                  {"type": "Image", "shape": "rounded_rect", "corner_radius": 28, "color": color},
                  {"type": "Button", "on_click": calls}]
    kids = [label_text] + list(children)
    if keys:
        components.append(shortcut(*keys))
        kids.append(key_hint(*keys[:2], side=hint_side))
    return {"name": name, "active": active, "components": components, "children": kids}


def shortcut(key, pad, hold=False):
    return {"type": "KeyShortcut", "key": key, "pad": pad, "hold": hold}


# What the hint beside a control reads for each key and gamepad button.
KEY_LABELS = {"space": "SPACE", "left": "\u2190", "right": "\u2192", "h": "H", "j": "J", "v": "V", "c": "C"}
PAD_LABELS = {"a": "A", "b": "B", "x": "X", "y": "Y", "dpad left": "\u25C0", "dpad right": "\u25B6", "left shoulder": "LB"}


def key_hint(key, pad, side="above"):
    """Beside its control (above it, or left of it): the key while the keyboard was used last,
    the button while a gamepad was."""
    if side == "left":
        t = text("KeyHint", [0, 0.5], [-90, 0], [160, 60], "", 40, GOLD, shadow=SHADOW)
    else:
        t = text("KeyHint", [0.5, 1], [0, 34], [300, 60], "", 40, GOLD, shadow=SHADOW)
    t["components"].append({"type": "InputHint", "key": KEY_LABELS[key], "pad": PAD_LABELS[pad]})
    return t


def call(target, type_, method, arg=0):
    return {"target": target, "type": type_, "method": method, "arg": arg}


RUN = "#Run"
CLICK = "#Run"  # Click_main sits beside the run controller


def launch_controls():
    # Slot 0: the gauge and the launch button. Pressing the button arms the gauge; holding moves
    # it; letting go launches.
    # Level marks at a quarter, half, three quarters and full, so a launch can be aimed.
    marks = []
    for k, level in enumerate((25, 50, 75, 100)):
        y = -202 + 404 * level / 100
        marks.append({"name": "Mark%d" % level, "components": [
            rect([0.5, 0.5], [0, y], [70, 4]), {"type": "Image", "color": "#FFFFFFCC", "raycast_target": False}]})
        marks.append(text("Level%d" % level, [0.5, 0.5], [-80, y], [90, 40], "%d%%" % level, 26, "#FFFFFFDD",
                          "middle_right", bold=False, shadow=SHADOW))
    gauge = {"name": "Gauge", "components": [
        rect([1, 0], [-150, 345], [70, 420]),
        {"type": "Image", "shape": "rounded_rect", "corner_radius": 20, "color": "#00000099", "raycast_target": False}],
        "children": [{"name": "Fill", "components": [
            rect([0.5, 0.5], [0, 0], [54, 404]),
            {"type": "Image", "shape": "rounded_rect", "corner_radius": 16, "color": ACCENT,
             "fill_method": "vertical", "fill_amount": 0, "raycast_target": False},
            {"type": "run_add_Force", "run_timeFore": 0}]}] + marks}
    launch = {"name": "LaunchButton", "components": [
        rect([1, 0], [-150, 70], [240, 120]),
        {"type": "Image", "shape": "rounded_rect", "corner_radius": 36, "color": ACCENT},
        {"type": "Button", "on_click": []},
        {"type": "PointerCalls", "on_down": [call(CLICK, "Click_main", "clickedThis")],
         # A press dragged off the button and released there does not launch.
         "on_exit": [call(CLICK, "Click_main", "outThis")]},
        shortcut("space", "a", True)],
        "children": [text("Label", [0.5, 0.5], [0, 0], [240, 120], "HOLD", 56), key_hint("space", "a", "left")]}
    hint = text("Hint", [1, 0], [-220, 600], [400, 60], "hold, let go to launch", 30, "#FFFFFFCC", bold=False, shadow=SHADOW)
    return {"name": "LaunchControls", "active": False,
            "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
            "children": [gauge, launch, hint]}


def mount_controls():
    # Slot 5: the mount position, stepped before launch.
    return {"name": "MountControls",
            "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
            "children": [
                button("Previous", [0, 0], [75, 80], [100, 120], "<", [call(RUN, "controll_game", "ClickVitri", 1)], "#3A4A66", 64,
                       keys=("left", "dpad left")),
                {"name": "Caption", "components": [
                    rect([0, 0], [225, 80], [180, 120]),
                    {"type": "Text", "text": "POSE 1/1", "font_size": 30, "color": WHITE, "alignment": "middle_center",
                     "bold": True, "raycast_target": False, "shadow": SHADOW},
                    {"type": "pose_caption", "label": "#Canvas/MountControls/Caption"}]},
                button("Next", [0, 0], [375, 80], [100, 120], ">", [call(RUN, "controll_game", "ClickVitri", 0)], "#3A4A66", 64,
                       keys=("right", "dpad right"))]}


def end_panel():
    labels = ["COINS", "DAMAGE", "AIR TIME", "FLIPS", "BROKEN BONES", "VEHICLE WRECK", "", ""]
    rows = []
    lines = []
    for i in range(6):
        y = 270 - i * 64
        rows.append(text(f"Label{i}", [0.5, 0.5], [-190, y], [260, 60], labels[i], 30, "#C9D3E6", "middle_left", False))
        rows.append(text(f"Line{i}", [0.5, 0.5], [140, y], [360, 60], "0", 36, GOLD if i == 0 else WHITE, "middle_right"))
        lines.append(f"#Canvas/EndPanel/Line{i}")
    rows.append(text("Line6", [0.5, 0.5], [0, -122], [640, 70], "Score :0", 56, WHITE))
    rows.append(text("Line7", [0.5, 0.5], [0, -182], [640, 60], "BEST SCORE : 0", 38, GOLD))
    lines += ["#Canvas/EndPanel/Line6", "#Canvas/EndPanel/Line7"]
    rows.append(button("Replay", [0.5, 0.5], [-225, -295], [210, 110], "REPLAY", [call(CLICK, "Click_main", "clickEndGame", 0)], GREEN, 40))
    # Watch the run just played again (the replay view opens over the panel, which stays as it is).
    rows.append(button("WatchReplay", [0.5, 0.5], [0, -295], [210, 110], "WATCH REPLAY", [call(CLICK, "ReplayControls", "watchReplay")], "#7A4FD0", 28))
    rows.append(button("Home", [0.5, 0.5], [225, -295], [210, 110], "HOME", [call(CLICK, "Click_main", "clickEndGame", 1)], "#3A4A66", 40))
    title = text("Title", [0.5, 0.5], [0, 390], [640, 90], "CRASHED!", 72, ACCENT)
    # The rewarded video's button; its amount text is slot 9. A video watched to the end pays the
    # run controller's video coins (Click_main.xemvideo, through the facade).
    # "WATCH VIDEO  +192 (coin)": the amount (slot 9) is the number alone, the plus and the coin
    # stand either side of it.
    offer = [text("Plus", [1, 0.5], [-185, 0], [30, 80], "+", 36, GOLD),
             text("VideoAmount", [1, 0.5], [-120, 0], [100, 80], "0", 36, GOLD, "middle_left"),
             {"name": "Coin", "components": [rect([1, 0.5], [-40, 0], [44, 44]),
                                             {"type": "Image", "shape": "circle", "color": GOLD, "raycast_target": False}]}]
    video = button("Video", [0.5, 0.5], [0, -410], [560, 90], "WATCH VIDEO", [call(CLICK, "Click_main", "xemvideo")], "#2D6A3E", 36,
                   children=offer)
    video["children"][0]["components"][0]["position"] = [-80, 0]
    rows.append(video)
    panel = {"name": "EndPanel", "active": False,
             # The canvas matches height, so at any screen shape the panel fills the height between
             # the advert banner (the top 95 units) and a 20-unit margin at the bottom, and is
             # narrow enough for a phone held upright (720 wide at that height).
             "components": [rect([0.5, 0.5], [0, -40], [700, 960]),
                            # Keys and the gamepad: REPLAY has the focus first.
                            {"type": "FocusScope", "first": "#Canvas/EndPanel/Replay"},
                            # Opaque: the frozen countdown's last digit sits right behind it.
                            {"type": "Image", "shape": "rounded_rect", "corner_radius": 40, "color": "#1C2433"},
                            # A pause taken over the finished run would mean nothing.
                            {"type": "HideWhileShown", "hide": ["#Canvas/Pause"]}],
             "children": [title] + rows}
    return panel, lines


def video_panel():
    # Slot 6 (shown while a video reward is paid), slot 7 its "+" text.
    return {"name": "VideoReward", "active": False,
            "components": [rect([0.5, 0.5], [0, 350], [520, 130]),  # under the advert banner
                           {"type": "Image", "shape": "rounded_rect", "corner_radius": 30, "color": "#2D6A3EEE"}],
            "children": [text("Amount", [0.5, 0.5], [0, 0], [520, 130], "+0", 64, GOLD)]}


def garage_panels():
    """The vehicle, rider and item shops, the pause panel, and the shop buttons of the menu bar."""
    from shop_ui import garage_shop
    car, car_pics = garage_shop("ShopCar", "controll_shopCar", VEHICLES, 6, [180, 150],
                                {"look": "buttonclick_look", "choose": "buttonclick_car", "buy": "clickBuy"},
                                [call("#Canvas/ShopCar", "controll_shopCar", "clickbackCar")], preview_first=1)
    char, char_pics = garage_shop("ShopChar", "controll_shopChar", RIDERS, 5, [220, 300],
                                  {"look": "buttonclick_look", "choose": "buttonclick_char", "buy": "clickBuy"},
                                  [call("#Canvas/ShopChar", "controll_shopChar", "clickbackChar")])
    item, item_pics = garage_shop("ItemShop", "controll_shopItem", ITEMS, 5, [220, 260],
                                  {"look": "buttonclick_look", "choose": "buttonclick_car", "buy": "clickBuy"},
                                  [call("#Canvas/ItemShop", "GameObject", "set_active", 0)], with_tint=False)
    car["components"].append({"type": "shop_previews", "vehicle_views": car_pics["list"] + car_pics["preview"],
                              "view_vehicle": car_pics["list_index"] + car_pics["preview_index"]})
    char["components"].append({"type": "shop_previews", "rider_views": char_pics["list"] + char_pics["preview"],
                               "view_rider": char_pics["list_index"] + char_pics["preview_index"]})
    item["components"].append({"type": "shop_previews", "item_views": item_pics["list"] + item_pics["preview"],
                               "view_item": item_pics["list_index"] + item_pics["preview_index"]})
    pause = {"name": "PausePanel", "active": False,
             "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                            {"type": "Image", "color": "#000000AA"}, {"type": "UIBlocker"},
                            {"type": "FocusScope", "first": "#Canvas/PausePanel/Resume"},
                            # Pops up while time stands still: kind 14 steps each frame.
                            {"type": "UIAnimation", "kind": 14, "valueScale": 0.8, "timeAlive": 0.3}],
             "children": [text("Title", [0.5, 0.5], [0, 200], [800, 120], "PAUSED", 96, WHITE),
                          button("Resume", [0.5, 0.5], [0, 20], [420, 120], "RESUME",
                                 [call(CLICK, "Click_main", "settingMain", 3), call("#Canvas/PausePanel", "GameObject", "set_active", 0)],
                                 GREEN, 56),
                          # The run again on the chosen map, after an interstitial.
                          button("Restart", [0.5, 0.5], [0, -120], [420, 120], "RESTART", [call(CLICK, "Click_main", "RETURNgAME")],
                                 "#2F7FD0", 56),
                          button("Home", [0.5, 0.5], [0, -260], [420, 120], "HOME", [call(CLICK, "Click_main", "settingMain", 0)],
                                 "#3A4A66", 56)]}
    # Beside the coin balance, clear of the score lines at the top left.
    pause_button = button("Pause", [1, 1], [-420, -60], [100, 100], "II",
                          [call(CLICK, "Click_main", "settingMain", 2), call("#Canvas/PausePanel", "GameObject", "set_active", 1)],
                          "#3A4A66", 48)

    def opener(panel, shop_type):
        return [call(CLICK, "Click_main", "clickshopall"), call(f"#Canvas/{panel}", "GameObject", "set_active", 1),
                call(f"#Canvas/{panel}", shop_type, "loadingnew")]
    shop_buttons = [button("Vehicles", [0.5, 0.5], [0, -115], [300, 100], "VEHICLES", opener("ShopCar", "controll_shopCar"), "#2F7FD0", 40,
                           keys=("v", "x"), hint_side="left"),
                    button("Riders", [0.5, 0.5], [0, -230], [300, 100], "RIDERS", opener("ShopChar", "controll_shopChar"), "#2F7FD0", 40,
                           keys=("c", "left shoulder"), hint_side="left")]
    return {"car": car, "char": char, "item": item, "pause": pause, "pause_button": pause_button, "shop_buttons": shop_buttons}


def with_children(obj, children):
    obj["children"] = obj.get("children", []) + list(children)
    return obj


def loading_overlay():
    # Lifted by its own animation's end (scrpit_loading.okgame), so the run opens behind a short fade.
    return {"name": "LoadingOverlay",
            "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                           {"type": "Image", "color": "#1B2230", "raycast_target": False},
                           {"type": "Animator", "controller": "anims/ui/loading_overlay"},
                           {"type": "scrpit_loading", "obj": "#Canvas/LoadingOverlay"}]}


def scene():
    end, lines = end_panel()
    garage = garage_panels()
    canvas_children = [
        # The left column sits under the pause button; the top middle is the countdown's.
        text("BestScore", [0, 1], [190, -160], [340, 50], "BEST SCORE : 0", 28, GOLD, "middle_left", shadow=SHADOW),
        text("Score", [0, 1], [190, -212], [340, 56], "Score :0", 36, WHITE, "middle_left", shadow=SHADOW),
        {"name": "CoinBox", "components": [rect([1, 1], [-150, -60], [240, 90]),
                                           {"type": "Image", "shape": "rounded_rect", "corner_radius": 45, "color": "#00000080",
                                            "raycast_target": False}],
         "children": [{"name": "Icon", "components": [rect([0, 0.5], [45, 0], [64, 64]),
                                                       {"type": "Image", "shape": "circle", "color": GOLD, "raycast_target": False}]},
                      text("Coins", [0.5, 0.5], [25, 0], [150, 80], "0", 44, WHITE, "middle_right")]},
        launch_controls(),                                                                       # slot 0
        # Slot 1: shown from the launch on; its height marker tells how high and fast the rider
        # flies while the ground is out of the view.
        {"name": "RunHud", "active": False, "components": [rect([1, 0], [-180, 60], [320, 70]),
                                                           {"type": "height_marker", "label": "#Canvas/RunHud/Live"}],
         "children": [text("Live", [0.5, 0.5], [0, 0], [320, 70], "", 32, WHITE, "middle_right", shadow=SHADOW, active=False)]},
        {"name": "PlacementControls", "active": False,                                           # slot 2
         "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
         "children": [text("Hint", [0.5, 0], [0, 200], [700, 60], "tap a slot to place a hazard", 36, shadow=SHADOW),
                      button("Back", [1, 0], [-170, 80], [300, 120], "BACK", [call(CLICK, "Click_main", "clickPorops", 1)], "#3A4A66",
                             keys=("h", "y"), hint_side="left")]},
        {"name": "MenuBar", "components": [rect([1, 1], [-190, -170], [320, 110])],            # slot 3
         "children": [with_children(button("Items", [0.5, 0.5], [0, 0], [300, 100], "HAZARDS", [call(CLICK, "Click_main", "clickPorops", 0)], "#7A4FD0", 40,
                                           keys=("h", "y"), hint_side="left"),
                                    # Under HAZARDS, so the launch hides them with it.
                                    garage["shop_buttons"])]},
        mount_controls(),                                                                        # slot 5
        video_panel(),                                                                           # slots 6, 7
        button("Jump", [0, 0], [200, 90], [300, 130], "JUMP!", [call(RUN, "controll_game", "addjump")], "#E8A317", 56, active=False,
               keys=("j", "b")),  # slot 8
        {"name": "Countdown", "active": False,
         # At the top (under the advert banner), small: the crash stays in view while it counts.
         "components": [rect([0.5, 1], [0, -160], [130, 110]),
                        {"type": "Text", "text": "3", "font_size": 96, "color": WHITE, "alignment": "middle_center", "bold": True,
                         "raycast_target": False, "shadow": SHADOW},
                        {"type": "Animator", "controller": "anims/ui/countdown"},
                        {"type": "txtendgame", "objTxt": "#Canvas/Countdown"}]},
        {"name": "Black", "active": False,
         "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                        {"type": "Image", "color": "#00000066"}]},
        garage["pause_button"],
        garage["item"],                                                                          # slot 4, over the run's controls
        end,  # over the pause button: the run is over
        garage["car"],
        garage["char"],
        garage["pause"],
        loading_overlay(),
    ]
    slot_names = ["LaunchControls", "RunHud", "PlacementControls", "MenuBar", "ItemShop", "MountControls",
                  "VideoReward", "VideoReward/Amount", "Jump", "EndPanel/Video/VideoAmount"]

    run_controller = {"type": "controll_game",
                      "objAll": [f"#Canvas/{n}" for n in slot_names],
                      "cameraGame": "#CM vcam1",
                      "effall": [f"@templates/effects/effect{i}" for i in range(6)],
                      "obj_nhanvat": [f"@templates/riders/rider{i}" for i in range(RIDERS)],
                      "obj_car": [f"@templates/vehicles/vehicle{i}" for i in range(1, VEHICLES)],
                      "objCharNewposition": "#RiderAnchor",
                      "ddmm": "#ddmm",
                      "txtBestScore": "#Canvas/BestScore",
                      "txtScoreingame": "#Canvas/Score",
                      "txtAnim": "#Canvas/Countdown",
                      "objEndGame": "#Canvas/EndPanel",
                      "txtallEndGame": lines,
                      "ObjPrefabsCoin": "@templates/ui/coin",
                      "objBlack": "#Canvas/Black",
                      "EndRun": "#CameraRig/Main Camera/CoinTarget",
                      "positionRunCoin": "#CameraRig/Main Camera/CoinStart"}
    objects = [
        {"template": "@templates/system/loading"},
        {"template": "@templates/system/sound"},
        # The shake rig: a blast kicks it and it eases back to the origin; the follow camera places
        # the camera inside it, so the kick shows on top of the follow.
        {"name": "CameraRig", "components": [{"type": "CameraShake", "tweenTime": 0.2}],
         "children": [{"name": "Main Camera", "tag": "MainCamera",
                       "components": [{"type": "Camera", "orthographic_size": 14, "background_color": "#8EC9F0"}],
                       # Where the end-of-run coins start and land, kept with the view.
                       "children": [{"name": "CoinStart", "transform": {"position": [0, -4.5, 0]}},
                                    {"name": "CoinTarget", "transform": {"position": [21, 12.5, 0]}}]}]},
        # Until the rider has settled, the run camera rides on the glide marker.
        {"name": "CM vcam1", "components": [{"type": "VirtualCamera", "orthographic_size": 14, "damping": [0.4, 0.4],
                                             "follow": "#ddmm"}]},
        # The zoom controller and the camera point: the launch view's 14, the placement view's 25,
        # the pulses. The camera point ("point_Now", after the run controller, which builds the map
        # the point looks in) sits at the start marker and glides to the map's "point_setup".
        {"name": "CameraZoom", "components": [{"type": "scrpit_Camera", "cameraGame": "#CM vcam1"}]},
        {"name": "Pools", "components": [{"type": "PoolsControll",
                                          "poolPrefs": [f"@templates/effects/effect{i}" for i in range(6)] + ["@templates/ui/coin"]}]},
        {"name": "RiderAnchor"},
        # The settling glide's marker: unseen, the rider's own arrow shows where the rider is.
        {"name": "ddmm", "transform": {"position": [-6, 8, 0]}},
        {"name": "Run", "components": [run_controller, {"type": "Click_main"}, {"type": "ReplayControls"},
                                       {"type": "menu_escape", "pauses": True, "fallback": "#Canvas/PausePanel",
                                        "panels": ["#Canvas/ShopCar", "#Canvas/ShopChar", "#Canvas/ItemShop", "#Canvas/PausePanel"],
                                        "blockers": ["#Canvas/EndPanel"]}]},
        {"name": "FPS", "components": [{"type": "FPSDisplay"}, {"type": "FPSComponent", "frequency": 0.5}]},
        # The facade, for a play scene started on its own; the loading scene's copy wins otherwise.
        {"name": "BridgeController", "components": [{"type": "BridgeController"}]},
        {"name": "point_Now", "components": [{"type": "move_camePoint"}]},
        {"name": "Wallet", "components": [{"type": "Scrpit_Coin", "thisText": "#Canvas/CoinBox/Coins"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1920, 1080], "match": 1.0}],
         "children": canvas_children},
    ]
    return {"objects": objects}


if __name__ == "__main__":
    write_or_check("SampleScene", scene())
