#!/usr/bin/env python3
"""Writes resources/scenes/home.json, the home screen: the game's title, the coin balance and the
play button that starts a run on the chosen map. The shops and the daily reward come later.

The UI is laid out on the 1920 x 1080 reference canvas. Run from anywhere; --check only tells whether the file is up to date:
    python3 tools/scenes/make_home_scene.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene_file import write_or_check  # noqa: E402
from make_play_scene import ACCENT, GOLD, SHADOW, WHITE, button, call, rect, text  # noqa: E402

HOME = "#Home"


def backdrop():
    # A ground strip and a low sun, so the title does not float in an empty sky.
    return [
        {"name": "Sun", "transform": {"position": [-6.5, 2.2, 0]},
         "components": [{"type": "SpriteRenderer", "shape": "circle", "size": [2.4, 2.4],
                         "color": "#FFD36B", "sorting_layer": "bg"}]},
        {"name": "Ground", "transform": {"position": [0, -4.6, 0]},
         "components": [{"type": "SpriteRenderer", "shape": "box", "size": [40, 2.6],
                         "color": "#6FA857", "sorting_layer": "bg", "order_in_layer": 1}]},
    ]


def coin_box():
    return {"name": "CoinBox", "components": [
        rect([1, 1], [-190, -60], [320, 90]),
        {"type": "Image", "shape": "rounded_rect", "corner_radius": 45, "color": "#00000080", "raycast_target": False}],
        "children": [
            {"name": "Icon", "components": [rect([0, 0.5], [45, 0], [64, 64]),
                                            {"type": "Image", "shape": "circle", "color": GOLD, "raycast_target": False}]},
            text("Coins", [0.5, 0.5], [30, 0], [220, 80], "0", 48, WHITE, "middle_right")]}


def replays():
    # The saved crashes (the best run of each map and the ones saved from the replay view),
    # newest first; a row plays its replay over the home screen.
    rows = [button(f"Row{i}", [0.5, 1], [0, -150 - i * 105], [820, 90], "", [call("#Canvas/Replays", "ReplayControls", "playSaved", i)],
                   "#3A4A66", 34) for i in range(6)]
    listing = {"name": "List", "active": False,
               "components": [rect([0.5, 0.5], [0, 60], [900, 800]),
                              {"type": "Image", "shape": "rounded_rect", "corner_radius": 40, "color": "#1C2433F0"},
                              {"type": "UIBlocker"}],
               "children": [text("Title", [0.5, 1], [0, -70], [800, 80], "REPLAYS", 56, GOLD),
                            text("Empty", [0.5, 0.5], [0, 0], [800, 80], "no replays saved yet", 38, "#C9D3E6", bold=False),
                            *rows,
                            button("Close", [0.5, 0], [0, 70], [300, 90], "CLOSE", [call("#Canvas/Replays", "ReplayControls", "toggleList")],
                                   ACCENT, 38)]}
    return {"name": "Replays", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                              {"type": "ReplayControls"}],
            "children": [button("Open", [0.5, 0], [0, 140], [360, 100], "REPLAYS", [call("#Canvas/Replays", "ReplayControls", "toggleList")],
                                "#7A4FD0", 44),
                         listing]}


def scene():
    canvas = {"name": "Canvas", "components": [
        {"type": "Canvas", "reference_resolution": [1920, 1080], "match": 1.0},
        # The home menu for keys and the gamepad: PLAY has the focus first.
        {"type": "FocusScope", "first": "#Canvas/Play"}],
        "children": [
            text("Title", [0.5, 1], [0, -250], [1400, 200], "BONECRASH", 150, WHITE, shadow=SHADOW),
            text("Tagline", [0.5, 1], [0, -380], [1400, 80], "launch it, let go, count the bones", 44, "#FFFFFFCC", bold=False, shadow=SHADOW),
            coin_box(),
            button("Play", [0.5, 0], [0, 300], [460, 170], "PLAY", [call(HOME, "Click_main", "clickmainHome", 0)],
                   ACCENT, 80),
            replays(),
        ]}
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "orthographic_size": 5, "background_color": "#8EC9F0"}]},
        *backdrop(),
        {"name": "Home", "components": [{"type": "controll_home", "txtCoin": "#Canvas/CoinBox/Coins"},
                                        {"type": "Click_main"}]},
        {"name": "Wallet", "components": [{"type": "Scrpit_Coin", "thisText": "#Canvas/CoinBox/Coins"}]},
        canvas,
    ]}


if __name__ == "__main__":
    write_or_check("home", scene())
