#!/usr/bin/env python3
"""Writes the menu scene files (splash, main menu, vehicle screens, choosers, level list). The screens repeat a few widgets many times (forty level
buttons, thirty-odd captioned buttons), so they are built here and the JSON is written out;
edit this file and run it again rather than editing the JSON by hand.

    python3 scripts/menu_scenes.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")

with open(os.path.join(ROOT, "vehicles.json")) as f:
    VEHICLES = json.load(f)["vehicles"]

# --- colours -------------------------------------------------------------------------------
WHITE = [1, 1, 1, 1]
INK = [0.08, 0.1, 0.14, 1]
GOLD = [1.0, 0.78, 0.15, 1]
GREEN = [0.18, 0.68, 0.3, 1]
BLUE = [0.16, 0.45, 0.85, 1]
ORANGE = [0.95, 0.5, 0.1, 1]
RED = [0.85, 0.2, 0.18, 1]
GREY = [0.35, 0.38, 0.42, 1]
PURPLE = [0.5, 0.3, 0.75, 1]
TEAL = [0.1, 0.6, 0.65, 1]
CARD = [0.06, 0.09, 0.16, 0.82]
DIM = [0, 0, 0, 0.7]

# Placeholder links: plainly not real pages.
REF = "referrer=utm_source%3Dbusparking%26utm_medium%3D"
LINK = {
    "privacy": "https://example.com/placeholder/busparking/privacy",
    "rateus": "https://example.com/placeholder/store/busparking?review=1",
    "moregames": "https://example.com/placeholder/store/developer",
    "busad": "https://example.com/placeholder/store/bus-title?" + REF + "mainmenu",
    "armybusad": "https://example.com/placeholder/store/army-bus-title?" + REF + "mainmenu",
    "carparkad": "https://example.com/placeholder/store/car-park-title?" + REF + "mainmenu",
    "truckad": "https://example.com/placeholder/store/truck-title?" + REF + "mainmenu",
    "mode_busad": "https://example.com/placeholder/store/bus-title?" + REF + "modescene",
    "bikestunts": "https://example.com/placeholder/store/bike-stunts-title",
    "mainmode_ad": "https://example.com/placeholder/store/coach-title?" + REF + "mainmode",
}


# --- widgets -------------------------------------------------------------------------------
def rect(anchor=(0.5, 0.5), size=(100, 40), offset=(0, 0), pivot=None, stretch=False):
    r = {"anchor": list(anchor), "offset": list(offset), "size": list(size)}
    if pivot is not None:
        r["pivot"] = list(pivot)
    if stretch:
        r = {"stretch": True, "offset": list(offset)}
    return r


def text(name, caption, r, size=28, color=WHITE, align=1):
    return {"name": name, "rect": r,
            "components": [{"type": "Text", "text": caption, "size": size, "color": color,
                            "align": align}]}


def panel(name, r, color=CARD, children=(), active=True, components=()):
    o = {"name": name, "rect": r, "components": [{"type": "Panel", "color": color}] + list(components),
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def image(name, r, color, children=(), active=True):
    o = {"name": name, "rect": r, "components": [{"type": "Image", "color": color}]}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def click(target, handler, **arg):
    c = {"target": target, "handler": handler}
    c.update(arg)
    return c


def button(name, caption, r, on_click, color=BLUE, size=30, interactable=True, children=(),
           active=True):
    b = {"type": "Button", "color": color, "onClick": on_click}
    if not interactable:
        b["interactable"] = False
    label = text("Text", caption, rect(stretch=True), size=size)
    kids = list(children) + [label]
    o = {"name": name, "rect": r, "components": [b], "children": kids}
    if not active:
        o["active"] = False
    return o


def loading_panel(name, caption):
    return panel(name, rect(stretch=True), color=[0.02, 0.03, 0.06, 0.92], active=False, children=[
        text("Text", caption, rect((0.5, 0.5), (900, 80)), size=44, color=GOLD),
        text("Hint", "Please wait", rect((0.5, 0.62), (900, 40)), size=24)])


def title(caption, sub=None):
    # As wide as the gap between the two top banners; a longer caption is drawn smaller.
    kids = [text("Title", caption, rect((0.5, 0.0), (620, 90), (0, 20), pivot=(0.5, 0)), size=60,
                 color=GOLD)]
    if sub:
        kids.append(text("Subtitle", sub, rect((0.5, 0.0), (1000, 40), (0, 105), pivot=(0.5, 0)),
                         size=26))
    return kids


def camera(pos, rot, fov=55):
    return {"name": "Main Camera", "position": pos, "rotation": rot,
            "components": [{"type": "Camera", "fov": fov}]}


def sun(rot=(50, -30, 0), color=(1, 0.96, 0.88, 1), intensity=1.1):
    return {"name": "Sun", "rotation": list(rot),
            "components": [{"type": "Light", "kind": "Directional", "color": list(color),
                            "intensity": intensity, "shadows": True}]}


def box(name, pos, scale, material, rot=None, mesh="Box"):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "Renderer", "mesh": mesh, "material": material}]}
    if rot:
        o["rotation"] = rot
    return o


def scene(objects, materials, skybox="Sky", sun_name="Sun", ambient=(0.35, 0.36, 0.4)):
    env = {"skybox": skybox, "ambient": list(ambient)}
    if sun_name:
        env["sun"] = sun_name
    return {"materials": materials, "environment": env, "objects": objects}


BASE_MATERIALS = {
    "Sky": {"shader": "Skybox", "color": [0.45, 0.65, 0.95, 1]},
    "Asphalt": {"shader": "Standard", "color": [0.22, 0.23, 0.25, 1]},
    "Grass": {"shader": "Standard", "color": [0.3, 0.55, 0.22, 1]},
    "Line": {"shader": "Standard", "color": [0.95, 0.9, 0.3, 1]},
    "Concrete": {"shader": "Standard", "color": [0.62, 0.62, 0.6, 1]},
}


def parking_lot():
    """A car park behind the menus: wide grass, an asphalt lot, bay lines and a kerb."""
    objs = [box("Ground", [0, 0, 0], [400, 1, 400], "Grass", mesh="Plane"),
            box("Lot", [0, 0.01, 12], [44, 1, 26], "Asphalt", mesh="Plane")]
    for i in range(9):
        objs.append(box("BayLine%d" % i, [-20 + i * 5, 0.02, 18], [0.2, 0.02, 8], "Line"))
    objs.append(box("Kerb", [0, 0.15, 25], [44, 0.3, 0.5], "Concrete"))
    return {"name": "Backdrop", "children": objs}


# --- vehicle models: the gameplay vehicles' display models, one per vehicle of the list ---
def display_name(vehicle):
    """"DoubleDecker" -> "DOUBLE DECKER"."""
    out = ""
    for ch in vehicle:
        if ch.isupper() and out:
            out += " "
        out += ch.upper()
    return out


def vehicle_preset(vehicle):
    """The physics preset the vehicle's prefab drives with."""
    with open(os.path.join(ROOT, "prefabs", "vehicles", vehicle.lower() + ".json")) as f:
        prefab = json.load(f)
    return next(c["preset"] for c in prefab["components"] if c["type"] == "Vehicle")


def model_prefab_name(vehicle):
    return "vehicles/%s_model" % vehicle.lower()


# --- splash --------------------------------------------------------------------------------
def ads_startup():
    """The ad start-up object belongs to the ads code: kept as it stands in splash.json."""
    try:
        with open(os.path.join(ROOT, "splash.json")) as f:
            for o in json.load(f)["objects"]:
                if o.get("name") == "AdsManager":
                    return o
    except (OSError, ValueError, KeyError):
        pass
    return {"name": "AdsManager"}


def splash():
    canvas = {"name": "Canvas", "rect": rect(stretch=True), "children": title("BUS PARKING 3D", "Drive. Park. Earn.") + [
        # Between the bottom banners, which the splash screen shows.
        panel("LoadingCard", rect((0.5, 1.0), (600, 120), (0, -60), pivot=(0.5, 1)), children=[
            text("Text", "Loading...", rect((0.5, 0.0), (560, 40), (0, 10), pivot=(0.5, 0)), size=28),
            {"name": "ProgressBar", "rect": rect((0.5, 1.0), (540, 28), (0, -20), pivot=(0.5, 1)),
             "components": [{"type": "Slider", "value": 0, "min": 0, "max": 1, "interactable": False},
                            {"type": "SplashProgress", "bar": "Canvas/LoadingCard/ProgressBar",
                             "duration": 7}]}])]}
    return scene([
        ads_startup(),
        {"name": "Splash", "components": [{"type": "splashcontroller"}]},
        camera([0, 4.5, -17], [10, 0, 0]),
        sun(),
        parking_lot(),
        {"prefab": model_prefab_name("CityBus"), "name": "Bus", "position": [0, 0, 2],
         "rotation": [0, 35, 0]},
        canvas], dict(BASE_MATERIALS))


# --- main menu -----------------------------------------------------------------------------
def main_menu():
    C = "MainMenuController"

    def menu_btn(name, caption, r, color, size=30):
        return button(name.capitalize() + "Button", caption, r,
                      click(C, "All_mainbtnController", string=name), color=color, size=size)

    main_buttons = [
        menu_btn("missions", "PLAY", rect((0.5, 0.5), (360, 110), (0, -20)), GREEN, 52),
        menu_btn("store", "VEHICLE SHOP", rect((0.5, 0.5), (360, 70), (0, 90)), ORANGE, 30),
        # Straight on with the vehicle already chosen, past the garage.
        button("ContinueButton", "CONTINUE", rect((0.5, 0.5), (240, 56), (0, -112)),
               click(C, "loadscene", string="MainMode"), color=TEAL, size=24),
        menu_btn("setting", "SETTINGS", rect((0.5, 0.5), (175, 64), (-92, 170)), BLUE, 26),
        menu_btn("exit", "EXIT", rect((0.5, 0.5), (175, 64), (92, 170)), RED, 26),
        menu_btn("privacy", "PRIVACY", rect((0.0, 1.0), (170, 52), (20, -20), pivot=(0, 1)), GREY, 22),
        menu_btn("rateus", "RATE US", rect((0.0, 1.0), (170, 52), (200, -20), pivot=(0, 1)), PURPLE, 22),
        menu_btn("moregames", "MORE GAMES", rect((0.0, 1.0), (190, 52), (380, -20), pivot=(0, 1)), TEAL, 22),
    ]
    promo = panel("MoreFromUs", rect((1.0, 0.5), (230, 330), (-20, 40), pivot=(1, 0.5)), children=[
        text("Text", "MORE FROM US", rect((0.5, 0.0), (220, 40), (0, 8), pivot=(0.5, 0)), size=22, color=GOLD)] + [
        button(h.capitalize(), cap, rect((0.5, 0.0), (200, 56), (0, 56 + 66 * i), pivot=(0.5, 0)),
               click(C, h), color=col, size=20)
        for i, (h, cap, col) in enumerate([("busad", "CITY BUS", BLUE), ("armybusad", "ARMY BUS", GREEN),
                                           ("carparkad", "CAR PARK", ORANGE), ("truckad", "TRUCKS", RED)])])

    # The player's mix under the game's volume, set by VolumePanel on the card.
    mix = [("Master", "MASTER", "master"), ("Engine", "ENGINE", "engine"), ("Effects", "EFFECTS", "effects"),
           ("Ambience", "AMBIENCE", "ambience"), ("Ui", "BUTTONS", "ui")]
    mix_rows = []
    for i, (name, caption, _) in enumerate(mix):
        y = 428 + 36 * i
        mix_rows += [text(name + "Label", caption, rect((0.0, 0.0), (200, 34), (40, y), pivot=(0, 0)), size=22, align=0),
                     {"name": name, "rect": rect((0.0, 0.0), (420, 28), (250, y + 3), pivot=(0, 0)),
                      "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]}]
    # The steering sensitivity under the controls, its value beside the slider (the track from 0,
    # so the keys' steps land on round values; the script keeps the knob at 0.2 or more).
    steering_rows = [
        text("SteeringLabel", "SENSITIVITY", rect((0.0, 0.0), (200, 34), (40, 350), pivot=(0, 0)), size=22, align=0),
        {"name": "Sensitivity", "rect": rect((0.0, 0.0), (340, 28), (250, 353), pivot=(0, 0)),
         "components": [{"type": "Slider", "value": 1, "min": 0, "max": 3}]},
        text("SensitivityValue", "1.0\u00d7", rect((0.0, 0.0), (80, 34), (610, 350), pivot=(0, 0)), size=22,
             color=GOLD, align=0)]
    card = "Canvas/SettingPanel/Card"
    settings = panel("SettingPanel", rect(stretch=True), color=DIM, active=False, children=[
      panel("Card", rect((0.5, 0.5), (720, 680)), color=[0.05, 0.08, 0.15, 0.97],
            components=[dict({"type": "VolumePanel"}, **{field: f"{card}/{name}" for name, _, field in mix}),
                        {"type": "SteeringSensitivity", "slider": f"{card}/Sensitivity",
                         "valueLabel": f"{card}/SensitivityValue"}],
            children=[
        text("Title", "SETTINGS", rect((0.5, 0.0), (600, 60), (0, 16), pivot=(0.5, 0)), size=42, color=GOLD),
        button("Cross", "X", rect((1.0, 0.0), (60, 60), (-14, 14), pivot=(1, 0)),
               click(C, "All_mainbtnController", string="cross"), color=RED, size=30),
        text("VolumeLabel", "VOLUME", rect((0.0, 0.0), (200, 40), (40, 110), pivot=(0, 0)), size=26, align=0),
        {"name": "SoundSlider", "rect": rect((0.0, 0.0), (420, 32), (250, 114), pivot=(0, 0)),
         "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]},
        text("SoundLabel", "SOUND", rect((0.0, 0.0), (200, 40), (40, 190), pivot=(0, 0)), size=26, align=0),
        button("SoundOn", "ON", rect((0.0, 0.0), (190, 60), (250, 180), pivot=(0, 0)),
               click(C, "All_mainbtnController", string="soundon"), color=GREEN, size=26),
        button("SoundOff", "OFF", rect((0.0, 0.0), (190, 60), (460, 180), pivot=(0, 0)),
               click(C, "All_mainbtnController", string="soundoff"), color=GREY, size=26),
        text("ControlsLabel", "CONTROLS", rect((0.0, 0.0), (200, 40), (40, 280), pivot=(0, 0)), size=26, align=0),
        # The highlights sit behind their buttons, a rim larger, so they never take the press.
        image("SteeringGlow", rect((0.0, 0.0), (206, 86), (242, 257), pivot=(0, 0)), GOLD),
        image("LeftRightGlow", rect((0.0, 0.0), (206, 86), (452, 257), pivot=(0, 0)), GOLD, active=False),
        button("Steering", "STEERING", rect((0.0, 0.0), (190, 70), (250, 265), pivot=(0, 0)),
               click(C, "All_mainbtnController", string="steering"), color=BLUE, size=24),
        button("LeftRight", "LEFT / RIGHT", rect((0.0, 0.0), (190, 70), (460, 265), pivot=(0, 0)),
               click(C, "All_mainbtnController", string="leftright"), color=BLUE, size=24),
        ] + steering_rows + [
        text("MixLabel", "MIX", rect((0.0, 0.0), (200, 34), (40, 394), pivot=(0, 0)), size=22, color=GOLD, align=0),
        ] + mix_rows + [
        button("OkSetting", "OK", rect((0.5, 1.0), (240, 56), (0, -14), pivot=(0.5, 1)),
               click(C, "All_mainbtnController", string="oksetting"), color=GREEN, size=32),
    ])])
    exitp = panel("ExitPanel", rect(stretch=True), color=DIM, active=False, children=[
        panel("Card", rect((0.5, 0.5), (620, 300)), color=[0.05, 0.08, 0.15, 0.97], children=[
            text("Text", "Do you really want to quit?", rect((0.5, 0.0), (580, 60), (0, 50), pivot=(0.5, 0)), size=34),
            button("Yes", "YES", rect((0.5, 1.0), (220, 80), (-130, -40), pivot=(0.5, 1)),
                   click(C, "All_mainbtnController", string="yes"), color=RED, size=34),
            button("No", "NO", rect((0.5, 1.0), (220, 80), (130, -40), pivot=(0.5, 1)),
                   click(C, "All_mainbtnController", string="no"), color=GREEN, size=34)])])

    canvas = {"name": "Canvas", "rect": rect(stretch=True), "children":
              title("BUS PARKING 3D", "Park the bus, earn the cash, grow your fleet") + main_buttons +
              [promo, settings, exitp, loading_panel("AdLoading", "Loading ad..."),
               loading_panel("LoadingPanel", "Loading garage...")]}
    controller = {"name": C, "components": [
        {"type": "SoundSource", "clip": "click"},
        {"type": "Main_Controller",
         "adLoading": "Canvas/AdLoading", "exitpannel": "Canvas/ExitPanel",
         "settingpannel": "Canvas/SettingPanel",
         "steeringglow": "Canvas/SettingPanel/Card/SteeringGlow",
         "leftrightglow": "Canvas/SettingPanel/Card/LeftRightGlow",
         "loadingPanel": "Canvas/LoadingPanel", "btnclicksound": C,
         "soundslider": "Canvas/SettingPanel/Card/SoundSlider",
         "privacyurl": LINK["privacy"], "rateusurl": LINK["rateus"], "moregamesurl": LINK["moregames"],
         "busadurl": LINK["busad"], "armybusadurl": LINK["armybusad"],
         "carparkadurl": LINK["carparkad"], "truckadurl": LINK["truckad"]}]}
    # The buses stand to the sides of the button column, in the car park behind it.
    return scene([controller, camera([0, 4, -14], [8, 0, 0]), sun(), parking_lot(),
                  {"prefab": model_prefab_name("Coach"), "name": "Coach", "position": [10, 0, 14],
                   "rotation": [0, 180, 0]},
                  {"prefab": model_prefab_name("CityBus"), "name": "Bus", "position": [-12, 0, 13],
                   "rotation": [0, 150, 0]},
                  canvas], dict(BASE_MATERIALS))


# --- vehicle screens -----------------------------------------------------------------------
def vehicle_screen(garage):
    G = "VehicleShop"

    def shop(name, caption, r, arg, color, size=30, **kw):
        return button(name, caption, r, click(G, "Button_Click", string=arg), color=color, size=size, **kw)

    widgets = [
        panel("CashPanel", rect((1.0, 0.0), (260, 64), (-20, 70), pivot=(1, 0)), children=[
            text("Label", "CASH", rect((0.0, 0.5), (90, 50), (14, 0), pivot=(0, 0.5)), size=22, color=GOLD, align=0),
            text("TotalCash", "0", rect((1.0, 0.5), (150, 50), (-14, 0), pivot=(1, 0.5)), size=32, align=2)]),
        # The bottom corners belong to the two medium-rectangle ads (300 x 250): the arrows stand
        # above them, BACK under the top-left banner, NEXT in the middle where BUY would be.
        shop("LeftButton", "<", rect((0.0, 0.5), (100, 120), (30, 20), pivot=(0, 0.5)), "left", BLUE, 60),
        shop("RightButton", ">", rect((1.0, 0.5), (100, 120), (-30, 20), pivot=(1, 0.5)), "right", BLUE, 60),
        panel("PriceTag", rect((0.5, 1.0), (300, 70), (-170, -30), pivot=(0.5, 1)), color=[0.05, 0.05, 0.08, 0.85], children=[
            text("Label", "PRICE", rect((0.0, 0.5), (100, 50), (14, 0), pivot=(0, 0.5)), size=22, color=GOLD, align=0),
            text("PriceText", "0", rect((1.0, 0.5), (180, 50), (-14, 0), pivot=(1, 0.5)), size=32, align=2)]),
        button("BuyButton", "BUY", rect((0.5, 1.0), (240, 80), (130, -26), pivot=(0.5, 1)),
               click(G, "UnLock_Gun"), color=ORANGE, size=38),
        shop("NextButton", "NEXT", rect((0.5, 1.0), (240, 86), (0, -26), pivot=(0.5, 1)), "next", GREEN, 40),
        shop("BackButton", "BACK", rect((0.0, 0.0), (200, 64), (30, 70), pivot=(0, 0)), "back", GREY, 30),
        panel("NoCashDialogue", rect(stretch=True), color=DIM, active=False, children=[
            panel("Card", rect((0.5, 0.5), (640, 300)), color=[0.05, 0.08, 0.15, 0.97], children=[
                text("Title", "NOT ENOUGH CASH", rect((0.5, 0.0), (600, 60), (0, 30), pivot=(0.5, 0)), size=40, color=GOLD),
                text("Text", "Complete levels to earn 500 each.", rect((0.5, 0.0), (600, 40), (0, 100), pivot=(0.5, 0)), size=26),
                # Only "ok": it also brings the hidden model back (noCashHide would leave the
                # stand empty until the next arrow press).
                shop("Ok", "OK", rect((0.5, 1.0), (260, 76), (0, -36), pivot=(0.5, 1)), "ok", GREEN, 34)])]),
    ]
    children = title("GARAGE" if garage else "VEHICLE SHOP",
                     "Choose your vehicle" if garage else "Buy new vehicles with your cash") + widgets
    children.insert(2, text("VehicleName", display_name(VEHICLES[0]["name"]), rect((0.5, 0.0), (600, 50), (0, 150), pivot=(0.5, 0)),
                            size=36, color=WHITE))
    # The vehicle's figures just above its price (written by ShopVehicleName).
    children.insert(3, text("VehicleFigures", "", rect((0.5, 1.0), (760, 36), (0, -112), pivot=(0.5, 1)),
                            size=24, color=WHITE))
    objects = []
    if garage:
        P = "GaragePager"
        cards = [("FLEET", ["%d vehicles to drive." % len(VEHICLES), "Step through them with < and >.",
                            "Buy one, then press NEXT."]),
                 ("EARN CASH", ["Every parked level pays 500.", "Replays pay too.",
                                "Cash buys bigger vehicles."]),
                 ("CONTROLS", ["Steering wheel or left/right", "buttons: pick them in", "the main menu's settings."])]
        pages = []
        for i, (head, lines) in enumerate(cards):
            kids = [text("Head", head, rect((0.5, 0.0), (300, 36), (0, 6), pivot=(0.5, 0)), size=26, color=GOLD)]
            kids += [text("Line%d" % j, line, rect((0.5, 0.0), (300, 24), (0, 42 + 24 * j), pivot=(0.5, 0)), size=19)
                     for j, line in enumerate(lines)]
            pages.append({"name": "Panel%d" % (i + 1), "rect": rect(stretch=True), "active": False, "children": kids})
        # Between BACK above and the < arrow below.
        pager_card = panel("PagerCard", rect((0.0, 0.0), (320, 164), (30, 142), pivot=(0, 0)), children=pages + [
            button("PagerLeft", "<", rect((0.0, 1.0), (60, 36), (10, -6), pivot=(0, 1)),
                   click(P, "leftbtnmethod"), color=TEAL, size=28),
            button("PagerRight", ">", rect((1.0, 1.0), (60, 36), (-10, -6), pivot=(1, 1)),
                   click(P, "rightbtnmethod"), color=TEAL, size=28)])
        children.insert(len(children) - 1, pager_card)
        objects.append({"name": P, "components": [
            {"type": "SoundSource", "clip": "click"},
            {"type": "selectionhandler",
             "allpannels": ["Canvas/PagerCard/Panel%d" % (i + 1) for i in range(3)],
             "leftbtn": "Canvas/PagerCard/PagerLeft", "rightbtn": "Canvas/PagerCard/PagerRight",
             "btnclick": P}]})
    children.append(loading_panel("LoadingPanel", "Loading..."))
    stand = {"name": "Stand", "position": [0, 0, 0], "components": [{"type": "Turntable", "speed": 18}],
             "children": [box("Platform", [0, 0.15, 0], [16, 0.3, 16], "Platform", mesh="Cylinder")] +
             [{"prefab": model_prefab_name(v["name"]), "name": v["name"], "position": [0, 0.3, 0],
               "active": i == 0} for i, v in enumerate(VEHICLES)]}
    room = {"name": "Showroom", "children": [
        box("Floor", [0, 0, 0], [6, 1, 6], "Floor", mesh="Plane"),
        box("BackWall", [0, 6, 22], [60, 12, 0.5], "Wall"),
        box("LeftWall", [-24, 6, 0], [0.5, 12, 50], "Wall"),
        box("RightWall", [24, 6, 0], [0.5, 12, 50], "Wall"),
        {"name": "Spot", "position": [0, 12, -4], "rotation": [70, 0, 0],
         "components": [{"type": "Light", "kind": "Spot", "color": [1, 0.95, 0.85, 1], "intensity": 1.2,
                         "range": 40, "spotAngle": 60, "shadows": True}]},
        {"name": "FillLight", "position": [-8, 6, -10],
         "components": [{"type": "Light", "kind": "Point", "color": [0.7, 0.8, 1, 1], "intensity": 1.2,
                         "range": 30}]}]}
    objects += [
        {"name": G, "components": [{
            "type": "Gun_Selection",
            "guns": ["Stand/%s" % v["name"] for v in VEHICLES],
            "gun_prices": [v["price"] for v in VEHICLES],
            "pricetext": "Canvas/PriceTag/PriceText", "total_cash": "Canvas/CashPanel/TotalCash",
            "nextBtn": "Canvas/NextButton", "gunprice": "Canvas/PriceTag", "buybtn": "Canvas/BuyButton",
            "noCashDialogue": "Canvas/NoCashDialogue", "Loading_Pannel": "Canvas/LoadingPanel"},
            {"type": "ShopVehicleName", "shop": G, "label": "Canvas/VehicleName",
             "names": [display_name(v["name"]) for v in VEHICLES],
             "figures": "Canvas/VehicleFigures", "presets": [vehicle_preset(v["name"]) for v in VEHICLES],
             "camera": "Main Camera", "framedLength": 12.5}]},
        camera([0, 6.5, -19], [14, 0, 0], fov=50), sun((55, 20, 0), intensity=0.6), room, stand,
        {"name": "Canvas", "rect": rect(stretch=True), "children": children}]
    mats = dict(BASE_MATERIALS)
    mats.update({"Floor": {"shader": "Checker", "color": [0.5, 0.5, 0.55, 1]},
                 "Wall": {"shader": "Standard", "color": [0.25, 0.28, 0.34, 1]},
                 "Platform": {"shader": "Standard", "color": [0.36, 0.38, 0.44, 1]},
                 "Sky": {"shader": "Skybox", "color": [0.12, 0.14, 0.2, 1]}})
    return scene(objects, mats, ambient=(0.3, 0.3, 0.34))


# --- play-style chooser --------------------------------------------------------------------
def main_mode():
    M = "MainModeController"
    main_sel = {"name": "MainModeSelection", "rect": rect(stretch=True), "children": [
        button("FreeDrive", "FREE DRIVE", rect((0.5, 0.5), (380, 240), (-210, 10)), click(M, "FreeMode"),
               color=TEAL, size=44, children=[
                   text("Hint", "Drive around by day or night", rect((0.5, 1.0), (360, 30), (0, -16), pivot=(0.5, 1)), size=20)]),
        button("Parking", "PARKING", rect((0.5, 0.5), (380, 240), (210, 10)), click(M, "ParkingMode"),
               color=ORANGE, size=44, children=[
                   text("Hint", "40 levels in 4 modes", rect((0.5, 1.0), (360, 30), (0, -16), pivot=(0.5, 1)), size=20)]),
        button("BackToGarage", "GARAGE", rect((0.0, 1.0), (220, 70), (30, -30), pivot=(0, 1)),
               click(M, "BackToGarage"), color=GREY, size=30)]}
    free_sel = {"name": "FreeModeSelection", "rect": rect(stretch=True), "active": False, "children": [
        button("Day", "DAY", rect((0.5, 0.5), (340, 220), (-190, 10)), click(M, "DayMode"), color=GOLD, size=48),
        button("Night", "NIGHT", rect((0.5, 0.5), (340, 220), (190, 10)), click(M, "NightMode"),
               color=[0.15, 0.18, 0.4, 1], size=48),
        button("Back", "BACK", rect((0.0, 1.0), (200, 70), (30, -30), pivot=(0, 1)), click(M, "Back"),
               color=GREY, size=30)]}
    promo = button("AdCoach", "TRY: COACH DRIVER", rect((1.0, 1.0), (300, 60), (-30, -36), pivot=(1, 1)),
                   click(M, "Ad", string=LINK["mainmode_ad"]), color=PURPLE, size=22)
    canvas = {"name": "Canvas", "rect": rect(stretch=True), "children":
              title("HOW DO YOU WANT TO PLAY?") + [main_sel, free_sel, promo, loading_panel("LoadingPanel", "Loading...")]}
    return scene([
        {"name": M, "components": [{"type": "MainMode", "mainModeSelection": "Canvas/MainModeSelection",
                                    "freeModeSelection": "Canvas/FreeModeSelection",
                                    "loadingPanel": "Canvas/LoadingPanel"}]},
        camera([8, 6, -12], [16, -30, 0]), sun(), parking_lot(),
        {"prefab": model_prefab_name("SchoolBus"), "name": "Bus", "position": [0, 0, 6], "rotation": [0, 100, 0]},
        canvas], dict(BASE_MATERIALS))


# --- parking-mode chooser ------------------------------------------------------------------
MODES = [("JUNGLE", "junglemode", [0.18, 0.5, 0.2, 1]), ("SNOW", "SnowMode", [0.45, 0.7, 0.9, 1]),
         ("DESERT", "DesertScene", [0.85, 0.62, 0.3, 1]), ("MOUNTAIN", "MountainScene", [0.45, 0.4, 0.5, 1])]


def mode_scene():
    C = "ModeController"
    cards = [button("Mode%d" % (i + 1), name, rect((0.5, 0.5), (250, 300), (-420 + 280 * i, 20)),
                    click(C, "Modebtn%d" % (i + 1)), color=col, size=38, children=[
                        text("Hint", "10 levels", rect((0.5, 1.0), (230, 30), (0, -20), pivot=(0.5, 1)), size=22)])
             for i, (name, _, col) in enumerate(MODES)]
    canvas = {"name": "Canvas", "rect": rect(stretch=True), "children": title("PARKING MODES", "Pick where you park") + cards + [
        button("Back", "BACK", rect((0.0, 1.0), (200, 70), (30, -30), pivot=(0, 1)), click(C, "backbtn"), color=GREY, size=30),
        button("BusAd", "MORE BUS GAMES", rect((1.0, 1.0), (260, 60), (-320, -36), pivot=(1, 1)), click(C, "busad"),
               color=PURPLE, size=20),
        button("BikeStunts", "BIKE STUNTS", rect((1.0, 1.0), (260, 60), (-30, -36), pivot=(1, 1)),
               click(C, "bikestunts"), color=RED, size=20)]}
    return scene([
        {"name": C, "components": [{"type": "SoundSource", "clip": "click"},
                                   {"type": "Mode_Controller", "btnmusic": C, "busadurl": LINK["mode_busad"],
                                    "bikestuntsurl": LINK["bikestunts"]}]},
        camera([0, 8, -16], [20, 0, 0]), sun(), parking_lot(), canvas], dict(BASE_MATERIALS))


# --- level list ----------------------------------------------------------------------------
LEVEL_HANDLERS = ["allbtn_number", "mode2levelbtn", "mode3levelbtn", "mode4levelbtn"]
UNLOCK_KEYS = ["ModeOnelevelOpen", "ModeTwolevelOpen", "ModeThreelevelOpen", "ModeFourlevelOpen"]


def level_selection():
    L = "LevelController"
    panels = []
    for m, (name, _, col) in enumerate(MODES):
        pname = "Mode%dPanel" % (m + 1)
        buttons = []
        for i in range(10):
            x = -360 + 180 * (i % 5)
            y = -40 + 170 * (i // 5)
            lock = image("Lock", rect(stretch=True), [0.05, 0.05, 0.08, 0.78], children=[
                text("Text", "LOCKED", rect((0.5, 1.0), (140, 30), (0, -10), pivot=(0.5, 1)), size=18, color=GOLD)])
            stars = text("Stars", "", rect((0.5, 1.0), (140, 34), (0, -4), pivot=(0.5, 1)), size=28, color=GOLD)
            b = button("Level%d" % (i + 1), str(i + 1), rect((0.5, 0.5), (140, 140), (x, y)),
                       click(L, LEVEL_HANDLERS[m], int=i), color=col, size=54, interactable=False,
                       children=[lock, stars])
            buttons.append(b)
        p = {"name": pname, "rect": rect(stretch=True), "active": False,
             "components": [{"type": "levellocker",
                             "All_levelbtns": ["Canvas/%s/Level%d" % (pname, i + 1) for i in range(10)],
                             "playerprename": UNLOCK_KEYS[m]},
                            {"type": "LevelStars", "scene": MODES[m][1],
                             "starlabels": ["Canvas/%s/Level%d/Stars" % (pname, i + 1) for i in range(10)]}],
             "children": [panel("Card", rect((0.5, 0.5), (960, 420), (0, 45))),
                          text("ModeName", name + " MODE", rect((0.5, 0.0), (600, 40), (0, 204), pivot=(0.5, 0)),
                               size=30, color=GOLD)] + buttons}
        panels.append(p)
    canvas = {"name": "Canvas", "rect": rect(stretch=True), "children": title("SELECT LEVEL") + panels + [
        button("Back", "BACK", rect((0.0, 1.0), (200, 70), (30, -30), pivot=(0, 1)), click(L, "Back"), color=GREY, size=30),
        loading_panel("AdLoading", "Loading ad..."), loading_panel("LoadingPanel", "Loading level...")]}
    return scene([
        {"name": L, "components": [{"type": "SoundSource", "clip": "click"},
                                   {"type": "level_Controller",
                                    "mode1pannel": "Canvas/Mode1Panel", "mode2pannel": "Canvas/Mode2Panel",
                                    "mode3pannel": "Canvas/Mode3Panel", "mode4pannel": "Canvas/Mode4Panel",
                                    "loadingpannel": "Canvas/LoadingPanel", "adLoading": "Canvas/AdLoading",
                                    "btnclick": L}]},
        camera([0, 6, -20], [12, 0, 0]), sun(), parking_lot(), canvas], dict(BASE_MATERIALS))


# --- output --------------------------------------------------------------------------------
def dump(value, indent=0):
    """Objects one per line, children indented under them; everything else compact."""
    if isinstance(value, dict) and "children" in value and value["children"]:
        head = {k: v for k, v in value.items() if k != "children"}
        inner = json.dumps(head)[:-1]
        pad = " " * (indent + 2)
        kids = (",\n").join(pad + dump(c, indent + 2) for c in value["children"])
        return inner + (", " if head else "") + '"children": [\n' + kids + "\n" + " " * indent + "]}"
    if isinstance(value, dict) and "children" in value:
        value = {k: v for k, v in value.items() if k != "children"}
    return json.dumps(value)


def write(relpath, obj):
    path = os.path.join(ROOT, relpath)
    with open(path, "w") as f:
        f.write(dump(obj) + "\n")


def write_scene(relpath, doc):
    path = os.path.join(ROOT, relpath)
    with open(path, "w") as f:
        f.write("{\n")
        f.write('  "materials": ' + json.dumps(doc["materials"]) + ",\n")
        f.write('  "environment": ' + json.dumps(doc["environment"]) + ",\n")
        f.write('  "objects": [\n')
        f.write(",\n".join("    " + dump(o, 4) for o in doc["objects"]))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    write_scene("splash.json", splash())
    write_scene("mainmenu.json", main_menu())
    write_scene("garage.json", vehicle_screen(garage=True))
    write_scene("gunselection.json", vehicle_screen(garage=False))
    write_scene("mainmode.json", main_mode())
    write_scene("modescene.json", mode_scene())
    write_scene("levelselection.json", level_selection())
