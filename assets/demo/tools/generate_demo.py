#!/usr/bin/env python3
"""Writes the two demo projects that ship with the program: demoClassic.json (grid tiles)
and demoMap.json (floor-plan pages), plus the two preview pictures of the demo chooser.

A demo never talks to a server: every bound node carries its component's state in
`status.data`, and every picture is embedded in the document's asset map as an SVG data
URL. Icons are drawn from the packaged icon set (run assets/tools/fetch_icons.sh once);
the floor plans and the previews are drawn here.

The output is deterministic (ids from a seeded generator and a fixed time), so
regenerating after an edit changes only what the edit changes. Run from anywhere:
    python3 assets/demo/tools/generate_demo.py [--icons <folder of the icon set's SVG files>]
"""
import argparse
import json
import os
import random
import re
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.normpath(os.path.join(HERE, ".."))
ASSETS_ROOT = os.path.normpath(os.path.join(DEMO, ".."))
EDITOR_TIME_MS = 1733059200000  # 2024-12-01T13:20:00Z, when the "editor" made the ids
VERSION = "4.13.1"
CROCKFORD = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"


def b32(value, length):
    out = []
    for _ in range(length):
        out.append(CROCKFORD[value & 31])
        value >>= 5
    return "".join(reversed(out))


class Ulids:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.ms = EDITOR_TIME_MS

    def __call__(self):
        self.ms += self.rng.randint(1, 40)
        return b32(self.ms, 10) + b32(self.rng.getrandbits(80), 16)


# ---------------------------------------------------------------- pictures

ICON_SOURCES = {  # asset id -> (icon set name, colour)
    "light-off": ("lightbulb-outline", "#546E7A"), "light-on": ("lightbulb-on", "#FFB300"),
    "dimmer": ("lightbulb-on-outline", "#546E7A"), "led-strip": ("led-strip-variant", "#7E57C2"),
    "shutter": ("window-shutter", "#546E7A"), "shutter-open": ("window-shutter-open", "#29B6F6"),
    "blinds": ("blinds-horizontal", "#546E7A"), "thermostat": ("thermostat", "#FF7043"),
    "thermometer": ("thermometer", "#FF7043"), "humidity": ("water-percent", "#29B6F6"),
    "radiator": ("radiator", "#FF7043"), "air-conditioner": ("air-conditioner", "#26C6DA"),
    "fan": ("fan", "#546E7A"), "socket": ("power-socket-eu", "#546E7A"), "lock": ("lock", "#546E7A"),
    "lock-open": ("lock-open-variant", "#EF5350"), "alarm": ("shield-home", "#546E7A"),
    "alarm-armed": ("shield-check", "#43A047"), "smoke": ("smoke-detector", "#546E7A"),
    "water": ("water", "#29B6F6"), "leak": ("water-alert", "#EF5350"), "motion": ("motion-sensor", "#546E7A"),
    "window": ("window-open-variant", "#546E7A"), "camera": ("cctv", "#546E7A"),
    "doorbell": ("doorbell-video", "#546E7A"), "intercom": ("phone-classic", "#546E7A"),
    "contacts": ("account-group", "#546E7A"), "badge": ("card-account-details", "#546E7A"),
    "nfc": ("nfc-variant", "#546E7A"), "keypad": ("dialpad", "#546E7A"), "key": ("key", "#546E7A"),
    "tv": ("television", "#546E7A"), "apple-tv": ("apple", "#546E7A"), "speaker": ("speaker", "#546E7A"),
    "amplifier": ("amplifier", "#546E7A"), "music": ("music", "#546E7A"), "cast": ("cast-audio", "#546E7A"),
    "remote": ("remote", "#546E7A"), "energy": ("lightning-bolt", "#FDD835"), "solar": ("solar-power", "#FDD835"),
    "ev": ("ev-station", "#43A047"), "home-energy": ("home-lightning-bolt-outline", "#FDD835"),
    "chart": ("chart-line", "#42A5F5"), "bars": ("chart-bar", "#42A5F5"), "wave": ("sine-wave", "#42A5F5"),
    "gauge": ("gauge", "#546E7A"), "scenario": ("play-circle-outline", "#546E7A"),
    "night": ("weather-night", "#5C6BC0"), "sun": ("weather-sunny", "#FFB300"), "gate": ("gate", "#546E7A"),
    "garage": ("garage", "#546E7A"), "sprinkler": ("sprinkler-variant", "#29B6F6"), "fridge": ("fridge-outline", "#546E7A"),
    "washer": ("washing-machine", "#546E7A"), "room-living": ("sofa", "#00897B"),
    "room-kitchen": ("silverware-fork-knife", "#00897B"), "room-hall": ("door", "#00897B"),
    "room-bedroom": ("bed", "#00897B"), "room-kids": ("teddy-bear", "#00897B"), "room-bath": ("shower", "#00897B"),
    "room-study": ("desk", "#00897B"), "room-garden": ("tree", "#43A047"), "room-garage": ("garage", "#00897B"),
    "floor-plan": ("floor-plan", "#00897B"), "home": ("home", "#00897B"), "shape": ("shape", "#546E7A"),
    "web": ("web", "#546E7A"), "assistant": ("robot-outline", "#546E7A"), "language": ("translate", "#546E7A"),
    "clock": ("clock-outline", "#546E7A"), "calendar": ("calendar", "#546E7A"), "location": ("map-marker", "#E53935"),
    "image": ("image", "#546E7A"), "list": ("format-list-bulleted", "#546E7A"), "form": ("form-select", "#546E7A"),
    "goto": ("arrow-right-bold-circle-outline", "#546E7A"), "share": ("share-variant", "#546E7A"),
    "label": ("label-outline", "#546E7A"), "button": ("gesture-tap-button", "#546E7A"),
    "toggle": ("toggle-switch-outline", "#546E7A"), "text": ("text-box-edit-outline", "#546E7A"),
    "number": ("numeric", "#546E7A"), "movie": ("movie-open", "#546E7A"), "user": ("account", "#546E7A"),
}


def icon_svg(icon_dir, name, colour):
    with open(os.path.join(icon_dir, name + ".svg"), encoding="utf-8") as f:
        text = f.read()
    paths = re.findall(r'<path[^>]*\bd="([^"]+)"', text)
    if not paths:
        raise SystemExit("no path in icon " + name)
    body = "".join('<path d="%s"/>' % d for d in paths)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="100" height="100">'
            '<g fill="%s">%s</g></svg>' % (colour, body))


WALL = "#37474F"
FLOOR = "#FAFAF7"
TEXT = "#78909C"


def plan(title, rooms, walls, doors, windows, extra=""):
    """A 1024 x 768 architectural plan: floors, thick walls, door swings, windows, names."""
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768" width="1024" height="768">',
           '<rect width="1024" height="768" fill="#ECEFF1"/>', extra]
    for (x, y, w, h, fill, _name) in rooms:
        out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, w, h, fill))
    out.append('<g stroke="%s" stroke-width="12" stroke-linecap="square" fill="none">' % WALL)
    for (x1, y1, x2, y2) in walls:
        out.append('<path d="M%d %dL%d %d"/>' % (x1, y1, x2, y2))
    out.append('</g>')
    # A door: a gap in the wall with its leaf and swing.
    out.append('<g stroke="%s" stroke-width="2" fill="none">' % WALL)
    for (x, y, r, sweep) in doors:
        gap = {"h": (x, y - 7, r, 14), "v": (x - 7, y, 14, r)}[sweep[0]]
        out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s" stroke="none"/>' % (*gap, FLOOR))
        if sweep == "h+":
            out.append('<path d="M%d %dL%d %dA%d %d 0 0 1 %d %d"/>' % (x, y, x, y + r, r, r, x + r, y))
        elif sweep == "h-":
            out.append('<path d="M%d %dL%d %dA%d %d 0 0 0 %d %d"/>' % (x, y, x, y - r, r, r, x + r, y))
        elif sweep == "v+":
            out.append('<path d="M%d %dL%d %dA%d %d 0 0 0 %d %d"/>' % (x, y, x + r, y, r, r, x, y + r))
        else:
            out.append('<path d="M%d %dL%d %dA%d %d 0 0 1 %d %d"/>' % (x, y, x - r, y, r, r, x, y + r))
    out.append('</g>')
    out.append('<g stroke="#4FC3F7" stroke-width="4">')
    for (x1, y1, x2, y2) in windows:
        out.append('<path d="M%d %dL%d %d"/>' % (x1, y1, x2, y2))
    out.append('</g>')
    out.append('<g font-family="sans-serif" font-size="22" fill="%s" text-anchor="middle">' % TEXT)
    for (x, y, w, h, _fill, name) in rooms:
        if name:
            out.append('<text x="%d" y="%d">%s</text>' % (x + w // 2, y + h - 18, name))
    out.append('</g>')
    out.append('<text x="40" y="740" font-family="sans-serif" font-size="18" fill="%s">%s</text>' % (TEXT, title))
    out.append('</svg>')
    return "".join(out)


GROUND_PLAN = plan(
    "Ground floor",
    rooms=[(80, 80, 480, 360, FLOOR, "Living room"), (560, 80, 384, 280, FLOOR, "Kitchen"),
           (560, 360, 384, 328, FLOOR, "Hall"), (80, 440, 480, 248, "#F1F3F4", "Garage")],
    walls=[(80, 80, 944, 80), (944, 80, 944, 688), (944, 688, 80, 688), (80, 688, 80, 80),
           (560, 80, 560, 688), (80, 440, 560, 440), (560, 360, 944, 360)],
    doors=[(600, 360, 70, "h+"), (560, 470, 70, "v+"), (700, 688, 90, "h-"), (400, 440, 80, "h-")],
    windows=[(160, 80, 300, 80), (380, 80, 500, 80), (80, 160, 80, 360), (700, 80, 860, 80), (944, 140, 944, 300)],
    extra='<rect x="120" y="660" width="340" height="28" fill="#CFD8DC"/>')

FIRST_PLAN = plan(
    "First floor",
    rooms=[(80, 80, 440, 340, FLOOR, "Master bedroom"), (520, 80, 424, 260, FLOOR, "Bathroom"),
           (80, 420, 440, 268, FLOOR, "Kids bedroom"), (520, 340, 424, 348, FLOOR, "Study")],
    walls=[(80, 80, 944, 80), (944, 80, 944, 688), (944, 688, 80, 688), (80, 688, 80, 80),
           (520, 80, 520, 688), (80, 420, 520, 420), (520, 340, 944, 340)],
    doors=[(520, 200, 70, "v+"), (520, 500, 70, "v+"), (560, 340, 70, "h+")],
    windows=[(160, 80, 420, 80), (620, 80, 820, 80), (80, 480, 80, 640), (944, 420, 944, 620), (200, 688, 400, 688)])

GARDEN_PLAN = (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768" width="1024" height="768">'
    '<rect width="1024" height="768" fill="#C8E6C9"/>'
    '<rect x="300" y="60" width="424" height="230" fill="#ECEFF1" stroke="%s" stroke-width="12"/>'
    '<rect x="340" y="290" width="344" height="90" fill="#D7CCC8"/>'
    '<rect x="80" y="440" width="300" height="160" rx="20" fill="#81D4FA" stroke="#4FC3F7" stroke-width="6"/>'
    '<rect x="724" y="60" width="120" height="708" fill="#BDBDBD"/>'
    '<path d="M40 720H980" stroke="#8D6E63" stroke-width="10" stroke-dasharray="30 12"/>'
    '<g fill="#66BB6A"><circle cx="120" cy="120" r="46"/><circle cx="200" cy="250" r="34"/>'
    '<circle cx="920" cy="200" r="40"/><circle cx="940" cy="520" r="36"/></g>'
    '<g font-family="sans-serif" font-size="22" fill="%s" text-anchor="middle">'
    '<text x="512" y="180">House</text><text x="512" y="345">Terrace</text><text x="230" y="530">Pool</text>'
    '<text x="784" y="420" transform="rotate(-90 784 420)">Driveway</text><text x="560" y="600">Lawn</text></g>'
    '<text x="40" y="750" font-family="sans-serif" font-size="18" fill="%s">Garden</text></svg>' % (WALL, TEXT, TEXT))


def preview(kind):
    """The demo chooser's pictures: a phone with tiles, a tablet with a floor plan."""
    if kind == "classic":
        tiles = "".join('<rect x="%d" y="%d" width="62" height="62" rx="8" fill="%s"/>'
                        % (78 + (i % 3) * 72, 96 + (i // 3) * 72, c)
                        for i, c in enumerate(["#FFB300", "#455A64", "#29B6F6", "#455A64", "#FF7043", "#455A64",
                                               "#455A64", "#43A047", "#455A64", "#7E57C2", "#455A64", "#455A64"]))
        return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 360 480" width="360" height="480">'
                '<rect x="60" y="20" width="240" height="440" rx="32" fill="#263238"/>'
                '<rect x="72" y="56" width="216" height="376" rx="6" fill="#37474F"/>'
                '<rect x="150" y="34" width="60" height="8" rx="4" fill="#546E7A"/>'
                '<rect x="78" y="66" width="120" height="14" rx="7" fill="#B0BEC5"/>' + tiles +
                '<circle cx="180" cy="446" r="8" fill="#546E7A"/></svg>')
    rooms = "".join('<rect x="%d" y="%d" width="%d" height="%d" fill="#FAFAF7" stroke="#37474F" stroke-width="5"/>'
                    % r for r in [(70, 80, 190, 140), (260, 80, 140, 100), (260, 180, 140, 120), (70, 220, 190, 80)])
    dots = "".join('<circle cx="%d" cy="%d" r="11" fill="%s"/>' % d
                   for d in [(130, 130, "#FFB300"), (200, 170, "#29B6F6"), (320, 120, "#FF7043"),
                             (330, 240, "#43A047"), (150, 260, "#7E57C2")])
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 480 360" width="480" height="360">'
            '<rect x="20" y="30" width="440" height="300" rx="26" fill="#263238"/>'
            '<rect x="50" y="56" width="380" height="248" rx="6" fill="#ECEFF1"/>' + rooms + dots +
            '<circle cx="36" cy="180" r="6" fill="#546E7A"/></svg>')


def asset_record(asset_id, text, width, height):
    data = text.encode("utf-8")
    return {"id": asset_id, "type": "svg", "md5": asset_id,
            "config": {"width": width, "height": height,
                       "mime": {"headerBytes": "".join("%x" % b for b in data[:4]),
                                "footerBytes": "".join("%x" % b for b in data[-4:]),
                                "types": [{"name": "svg", "mime": "image/svg+xml", "extension": "svg"}]},
                       "base64": "data:image/svg+xml;charset=utf8," + urllib.parse.quote(text, safe="/=:;,'")}}


# ---------------------------------------------------------------- the house

ON = {"R": 255, "G": 179, "B": 0, "A": 1, "enabled": True}


def hsv(h, s, v):
    return {"h": h, "s": s, "v": v}


def week(day, night):
    return [day if 6 <= hour < 22 else night for _ in range(7) for hour in range(24)]


def shutter_value(position, slat=0):
    return {"positionSliderValue": position, "slatSliderValue": slat, "positionUpValue": False,
            "positionDownValue": False, "slatRotateUpValue": False, "slatRotateDownValue": False,
            "automaticModeValue": False}


def thermostat_value(temperature, setpoint, humidity):
    return {"powerSwitch": True, "power": True, "functionalityCombo": "0", "functionality": "0",
            "temperatureSensor": temperature, "temperatureSetpointHeating": setpoint,
            "temperatureSetpointCooling": 25, "humiditySensor": humidity, "humiditySetpoint": 50,
            "humidityActuator": False, "workingStatusHeating": temperature < setpoint, "workingStatusCooling": False,
            "modeCombo": "0", "fanCombo": "0"}


def choice(labels):
    return {"values": [{"label": label, "value": str(i)} for i, label in enumerate(labels)]}


def series(seed, base, amplitude, points, step_ms, decimals=1):
    rng = random.Random(seed)
    start = EDITOR_TIME_MS - points * step_ms
    return [{"x": start + i * step_ms,
             "y": round(base + amplitude * (((i * 7) % 24) / 12.0 - 1) + rng.uniform(-amplitude, amplitude) / 5, decimals)}
            for i in range(points)]


SHUTTER = {"hasPositionSlider": True, "hasPositionButtons": True}
BLIND = {"hasPositionSlider": True, "hasPositionButtons": True, "hasSlatSlider": True, "hasSlatButtons": True}
DIMMER = {"step": 1, "min": 0, "max": 100, "suffix": "%"}
RGB = {"hasPower": True, "availableModes": ["rgb", "hsv", "palette", "fav", "temp"], "minTemperature": 2700,
       "maxTemperature": 6500}
WHITE = {"hasPower": True, "availableModes": ["temp", "temp-palette", "temp-fav"], "minTemperature": 2700,
         "maxTemperature": 6500}
THERMOSTAT = {
    "hasSwitch": True, "availableModes": ["temperature", "humidity"],
    "setpointSensorConfig": {"decimals": 1, "suffix": "°C"},
    "setpointHeatingConfig": {"min": 5, "max": 30, "step": 0.5, "decimals": 1, "suffix": "°C"},
    "setpointCoolingConfig": {"min": 18, "max": 32, "step": 0.5, "decimals": 1, "suffix": "°C"},
    "functionalityConfig": choice(["Heating", "Cooling"]), "modeConfig": choice(["Comfort", "Eco", "Frost protection"]),
    "humidityConfig": {"min": 30, "max": 70, "step": 1, "decimals": 0, "suffix": "%"}}
TV_APPS = [{"id": "news", "label": "News"}, {"id": "movies", "label": "Movies"}, {"id": "music", "label": "Music"}]
TV_SOURCES = [{"id": "hdmi1", "label": "HDMI 1"}, {"id": "hdmi2", "label": "HDMI 2"}, {"id": "tv", "label": "TV"}]
PLAYER = {"state": "paused", "volume": 25, "mute": False,
          "track": {"title": "Morning Light", "artist": "The Quiet Rooms", "album": "Home", "duration": 214000,
                    "position": 61000}}


def W(key, render_id, label, icon, value=None, config=None, on_icon=None, bound=True):
    """One widget of the house: key names it for links and map places."""
    return {"key": key, "renderId": render_id, "label": label, "icon": icon, "onIcon": on_icon,
            "value": value, "config": config or {}, "bound": bound}


# Room -> widgets. Every render id of the registry that a document shows appears at
# least once; the grid-scenario types, the placeholder, the default type and the
# system notification are the client's own and never come from a document.
ROOMS = [
    ("living", "Living room", "room-living", [
        W("living.ceiling", "DimmerWidget", "Ceiling light", "light-off", {"switchValue": True, "sliderValue": 70},
          DIMMER, "light-on"),
        W("living.floorLamp", "SwitchWidget", "Floor lamp", "light-off", False, {"mode": "classic"}, "light-on"),
        W("living.ledStrip", "RgbLightWidget", "LED strip", "led-strip",
          {"switch": False, "light": {"h": 28, "s": 80, "v": 60, "w": 0, "t": 0}, "sequenceRunning": None}, RGB),
        W("living.scenes", "RakoRoomWidget", "Lounge scenes", "light-off", {"scene": 2, "level": 45},
          {"scenes": [{"id": 1, "name": "Bright"}, {"id": 2, "name": "Relax"}, {"id": 3, "name": "Movie"}]}),
        W("living.shutter", "ShutterWidget", "Window shutter", "shutter", shutter_value(0), SHUTTER, "shutter-open"),
        W("living.terrace", "ShutterWidget", "Terrace blind", "blinds", shutter_value(30, 45), BLIND),
        W("living.thermostat", "ClimaThermostatWidget", "Thermostat", "thermostat",
          thermostat_value(20.4, 21, 46), THERMOSTAT),
        W("living.ac", "IrHvacWidget", "Air conditioner", "air-conditioner",
          {"power": False, "mode": "cool", "temperature": 24, "fan": "auto"}, {"min": 16, "max": 30, "suffix": "°C"}),
        W("living.cooler", "ArtecoRaffrescatoreWidget", "Evaporative cooler", "fan",
          {"power": False, "speed": 2, "mode": "auto", "temperature": 26.1}),
        W("living.tv", "TvSamsungWidget", "Television", "tv", {"power": False, "volume": 18, "mute": False,
                                                               "source": "tv", "channel": 5}, {"apps": TV_APPS}),
        W("living.remote", "RemoteControlWidget", "TV remote", "remote", None,
          {"buttons": [{"id": "power", "label": "Power"}, {"id": "volumeUp", "label": "Vol +"},
                       {"id": "volumeDown", "label": "Vol -"}, {"id": "mute", "label": "Mute"}]}),
        W("living.pad", "NavigationPadWidget", "Media navigation", "remote", None, {}),
        W("living.receiver", "DenonPlayerWidget", "AV receiver", "amplifier", dict(PLAYER, input="TV"),
          {"buttons": {"power": True, "volume": True, "source": True}}),
        W("living.sonos", "SonosWidget", "Living room speakers", "speaker", dict(PLAYER, state="playing"),
          {"houseName": "Home"}),
        W("living.movie", "ScenarioWidget", "Movie night", "movie", False, {}),
    ]),
    ("kitchen", "Kitchen", "room-kitchen", [
        W("kitchen.ceiling", "SwitchWidget", "Ceiling light", "light-off", False, {"mode": "classic"}, "light-on"),
        W("kitchen.cabinet", "DimmerWidget", "Under-cabinet lights", "dimmer", {"switchValue": False, "sliderValue": 40},
          DIMMER, "light-on"),
        W("kitchen.island", "WhiteLightWidget", "Island pendants", "light-off",
          {"switch": True, "light": {"w": 80, "t": 3500}}, WHITE, "light-on"),
        W("kitchen.shutter", "ShutterWidget", "Shutter", "shutter", shutter_value(0), SHUTTER, "shutter-open"),
        W("kitchen.power", "InfoWidget", "Power use", "energy", 240, {"decimals": 0, "suffix": " W"}),
        W("kitchen.smoke", "AlarmSensorWidget", "Smoke detector", "smoke", {"state": "armed", "siren": False},
          {"siren": True, "textBody": "Smoke in the kitchen!"}),
        W("kitchen.leak", "InfoTextWidget", "Sink leak", "leak", False,
          {"text1": "Leak!", "color1": "#EE0E0E", "text0": "Dry", "color0": "#2BF52B"}),
        W("kitchen.hood", "ComboWidget", "Extractor hood", "fan", "1",
          {"values": [{"label": "Off", "value": "0"}, {"label": "Low", "value": "1"},
                      {"label": "Medium", "value": "2"}, {"label": "High", "value": "3"}], "defaultValue": "0"}),
        W("kitchen.display", "TextEntryWidget", "Fridge note", "text", "Dinner at 8", {"type": "text"}),
        W("kitchen.oven", "SeekerWidget", "Oven temperature", "thermometer", 180,
          {"min": 50, "max": 250, "step": 10, "suffix": " °C", "hasScenes": [False, False]}),
        W("kitchen.wiim", "WiimPlayerWidget", "Kitchen radio", "music", dict(PLAYER, state="stopped"), {}),
        W("kitchen.dishwasher", "LoadWidget", "Dishwasher", "washer",
          {"power": 0, "state": "idle", "enabled": True}, {"nominalPower": 1800, "priority": 2}),
    ]),
    ("hall", "Hall", "room-hall", [
        W("hall.frontDoor", "LockWidget", "Front door", "lock", True,
          {"hasInfo": True, "password": {"plaintext": "", "isPin": False, "requestMode": "none"}}, "lock-open"),
        W("hall.doorbell", "DoorbellWidget", "Doorbell", "doorbell", {"ringing": False, "lastRing": None},
          {"ipCameraId": ""}),
        W("hall.intercom", "SipClientWidget", "Intercom", "intercom", {"registered": True, "call": None},
          {"domain": "intercom.home.arpa", "username": "hall", "videoMode": "rtsp", "actions": []}),
        W("hall.keypad", "KeypadWidget", "Entrance keypad", "keypad", "", {"pinLength": 4}),
        W("hall.accessPad", "AccessControlPadWidget", "Access reader", "nfc", {"lastAccess": None, "enabled": True},
          {"model": "None", "pinLength": 4}),
        W("hall.alarm", "AlarmIntrusionWidget", "House alarm", "alarm", {"state": "disarmed", "siren": False},
          {"pinLength": 4, "siren": True, "textBody": "Intrusion detected in the house!"}, "alarm-armed"),
        W("hall.doorContact", "InfoColorWidget", "Front door contact", "window", False,
          {"color1": "#EE0E0E", "color0": "#2BF52B"}),
        W("hall.motion", "InfoWidget", "Hall motion", "motion", False, {}),
        W("hall.clock", "ClockPreviewWidget", "Clock", "clock", bound=False),
        W("hall.date", "DatePreviewWidget", "Today", "calendar", bound=False),
        W("hall.weather", "WeatherPreviewWidget", "Weather", "sun", bound=False,
          config={"latitude": 46.05, "longitude": 14.51}),
    ]),
    ("master", "Master bedroom", "room-bedroom", [
        W("master.ceiling", "SwitchWidget", "Ceiling light", "light-off", False, {"mode": "classic"}, "light-on"),
        W("master.bedside", "WhiteLightWidget", "Bedside lamps", "light-off",
          {"switch": False, "light": {"w": 40, "t": 2700}}, WHITE, "light-on"),
        W("master.shutter", "ShutterWidget", "Shutter", "shutter", shutter_value(100), SHUTTER, "shutter-open"),
        W("master.climate", "ClimaBasicWidget", "Climate", "thermometer",
          {"temperature": 18.6, "setpoint": 19, "power": True}, {"min": 14, "max": 26, "step": 0.5, "suffix": "°C"}),
        W("master.window", "InfoColorWidget", "Window", "window", False, {"color1": "#EE0E0E", "color0": "#2BF52B"}),
        W("master.tv", "TvLgWidget", "Bedroom TV", "tv", {"power": False, "volume": 10, "mute": False, "source": "tv"},
          {"sources": TV_SOURCES, "apps": TV_APPS}),
        W("master.goodNight", "UserScenarioWidget", "Good night", "night", {"scenarioRunning": False},
          {"loop": False, "list": []}),
    ]),
    ("kids", "Kids bedroom", "room-kids", [
        W("kids.ceiling", "DimmerWidget", "Ceiling light", "dimmer", {"switchValue": False, "sliderValue": 100},
          DIMMER, "light-on"),
        W("kids.nightLight", "RgbLightWidget", "Night light", "led-strip",
          {"switch": True, "light": {"h": 220, "s": 60, "v": 15, "w": 0, "t": 0}, "sequenceRunning": None}, RGB),
        W("kids.shutter", "ShutterWidget", "Shutter", "shutter", shutter_value(100), SHUTTER, "shutter-open"),
        W("kids.setpoint", "SetPointWidget", "Set point", "thermostat", 20,
          {"min": 14, "max": 26, "step": 0.5, "suffix": " °C"}),
        W("kids.temperature", "InfoWidget", "Temperature", "thermometer", 19.8, {"decimals": 1, "suffix": " °C"}),
        W("kids.music", "MarantzPlayerWidget", "Music", "music", dict(PLAYER, input="Network"),
          {"buttons": {"power": True, "volume": True}}),
    ]),
    ("bath", "Bathroom", "room-bath", [
        W("bath.ceiling", "SwitchWidget", "Light", "light-off", False, {"mode": "classic"}, "light-on"),
        W("bath.mirror", "DimmerWidget", "Mirror light", "dimmer", {"switchValue": False, "sliderValue": 80},
          DIMMER, "light-on"),
        W("bath.fanBoost", "PulseWidget", "Fan boost", "fan", False, {"autoReleaseTime": 1500}),
        W("bath.program", "TimedThermostatWidget", "Floor heating program", "radiator",
          {"mode": "automatic", "data": week(22, 18)}, {"min": 10, "max": 30, "step": 0.5, "suffix": "°C",
                                                        "digits": 1}),
        W("bath.humidity", "InfoWidget", "Humidity", "humidity", 58, {"decimals": 0, "suffix": " %"}),
        W("bath.towel", "SwitchWidget", "Towel warmer", "socket", False, {"mode": "classic"}),
    ]),
    ("study", "Study", "room-study", [
        W("study.desk", "SwitchWidget", "Desk lamp", "light-off", True, {"mode": "classic"}, "light-on"),
        W("study.appleTv", "TvAppleWidget", "Apple TV", "apple-tv", {"power": False, "playing": None},
          {"apps": TV_APPS, "hasMic": False}),
        W("study.projector", "TvSonyWidget", "Projector", "tv", {"power": False, "volume": 12, "source": "hdmi1"},
          {"sources": TV_SOURCES, "apps": []}),
        W("study.browser", "BrowserWidget", "Manual", "web", bound=False, config={"url": "about:blank"}),
        W("study.web", "WebWidget", "Home page", "web", bound=False,
          config={"gesture": True, "localIpList": [], "localUrl": "about:blank", "remoteUrl": "about:blank"}),
        W("study.assistant", "OpenAiWidget", "Assistant", "assistant", bound=False, config={"language": "en-GB"}),
        W("study.language", "InterfaceLanguageWidget", "Interface language", "language", bound=False,
          config={"defaultLocale": "en-GB", "locales": ["en-GB", "de-DE", "it-IT", "fr-FR"]}),
        W("study.fan", "SliderWidget", "Ceiling fan", "fan", 40, {"min": 0, "max": 100, "step": 10, "suffix": "%"}),
    ]),
    ("garden", "Garden", "room-garden", [
        W("garden.lights", "SwitchWidget", "Garden lights", "light-off", False, {"mode": "classic"}, "light-on"),
        W("garden.irrigation", "IrrigationWidget", "Irrigation", "sprinkler",
          {"pumpValue": False, "dischargeValveValue": False, "workingState": "idle", "actuatorValueList": [],
           "currentZone": None, "currentZoneList": [], "activeAlarms": []},
          {"zones": {"lawn": {"label": "Lawn", "duration": 600000}, "hedge": {"label": "Hedge", "duration": 300000}}}),
        W("garden.gate", "PulseWidget", "Driveway gate", "gate", False, {"autoReleaseTime": 800}),
        W("garden.outdoor", "InfoWidget", "Outdoor temperature", "thermometer", 14.2, {"decimals": 1, "suffix": " °C"}),
        W("garden.awning", "ShutterWidget", "Patio awning", "shutter", shutter_value(0), SHUTTER),
        W("garden.fountain", "SliderWidget", "Fountain flow", "water", 40, {"min": 0, "max": 100, "step": 5,
                                                                             "suffix": "%"}),
        W("garden.camera", "IpCameraWidget", "Garden camera", "camera", {"online": True},
          {"streamUrl": "", "snapshotUrl": ""}),
        W("garden.snapshot", "IpCameraImageWidget", "Driveway snapshot", "camera", {"online": True},
          {"snapshotUrl": "", "refreshTime": 5000}),
        W("garden.view", "ImageWidget", "Garden plan", "image", bound=False, config={"assetId": "plan-garden"}),
        W("garden.location", "LocationPreviewWidget", "Where we live", "location", bound=False,
          config={"latitude": 46.05, "longitude": 14.51}),
        W("garden.pool", "ChangeableValueWidget", "Pool temperature", "thermometer", 26,
          {"min": 18, "max": 32, "step": 0.5, "suffix": " °C"}),
    ]),
    ("garage", "Garage", "room-garage", [
        W("garage.light", "SwitchWidget", "Light", "light-off", False, {"mode": "classic"}, "light-on"),
        W("garage.door", "ShutterWidget", "Garage door", "garage", shutter_value(100), {"hasPositionButtons": True}),
        W("garage.sideDoor", "LockWidget", "Side door", "lock", True,
          {"hasInfo": False, "password": {"plaintext": "", "isPin": True, "requestMode": "none"}}, "lock-open"),
        W("garage.charger", "LoadWidget", "EV charger", "ev", {"power": 0, "state": "idle", "enabled": True},
          {"nominalPower": 7400, "priority": 1}),
        W("garage.keypad", "PinPadWidget", "Keypad", "keypad", None, {"pinLength": 4}),
        W("garage.away", "TriggerWidget", "Away mode", "button", False, {}),
        W("garage.events", "IpCameraEventsWidget", "Camera events", "camera", {"events": []}, {}),
    ]),
]

# The pages that are not rooms: energy, security and access, intercom, extras.
PAGES = [
    ("energy", "Energy", "home-energy", [
        W("energy.overview", "EnergyOverviewWidget", "Energy overview", "home-energy",
          {"grid": 820, "solar": 2400, "battery": -600, "home": 1180, "ev": 0},
          {"availableFluxes": ["grid", "solar", "battery", "home", "ev"], "kwhPrice": 0.24, "priceUnit": "€",
           "priceLabel": "Tariff", "co2Factor": 0.4}),
        W("energy.control", "LoadControlWidget", "Load control", "energy",
          {"enabled": True, "limit": 6000, "power": 1180}, {"hasToggle": True}),
        W("energy.heatPump", "LoadWidget", "Heat pump", "radiator", {"power": 950, "state": "on", "enabled": True},
          {"nominalPower": 2500, "priority": 3}),
        W("energy.solarChart", "ChartWidget", "Solar production", "solar",
          {"series": [{"id": "solar", "color": "#FDD835", "data": series(1, 1.8, 1.6, 24, 3600000)}]},
          {"chartType": "sensor", "range": "day", "showAxis": True,
           "chartData": [{"id": "solar", "label": "Solar", "suffix": " kW"}]}),
        W("energy.live", "ChartRealtimeWidget", "Power now", "wave",
          {"series": [{"id": "house", "color": "#42A5F5", "data": series(2, 1.2, 0.4, 30, 1000, 2)}]},
          {"chartType": "sensor", "range": "realtime", "refreshTime": 1000, "showAxis": True, "footerFormat": "#1 kW"}),
        W("energy.battery", "BarGraphWidget", "Home battery", "bars", 72,
          {"min": 0, "max": 100, "bars": 20, "type": "increase", "direction": "vertical", "showText": True,
           "suffix": "%", "decimals": 0}),
        W("energy.meter", "InfoWidget", "Grid meter", "gauge", 18342.7, {"decimals": 1, "suffix": " kWh"}),
    ]),
    ("security", "Security", "alarm", [
        W("security.ksenia", "KseniaAlarmWidget", "Alarm panel", "alarm",
          {"partitions": [{"id": 1, "label": "House", "state": "disarmed"}, {"id": 2, "label": "Garage",
                                                                              "state": "armed"}]}, {}),
        W("security.satel", "SatelIntegraWidget", "Perimeter", "alarm",
          {"sectors": [{"id": 1, "label": "Fence", "state": "armed"}, {"id": 2, "label": "Gate", "state": "armed"}]}, {}),
        W("security.avs", "AvsWidget", "Outbuilding alarm", "alarm", {"state": "disarmed", "zones": []}, {}),
        W("security.dealer", "AccessControlDealerWidget", "Access cards", "badge", {"users": [], "events": []},
          {"pinLength": 4}),
        W("security.user", "AccessControlUserWidget", "My access", "user", {"enabled": True, "cards": []},
          {"pinLength": 4}),
        W("security.guest", "AccessControlGuestWidget", "Guest access", "key", {"enabled": False, "validUntil": None},
          {"guestId": "guest-1"}),
    ]),
    ("intercom", "Intercom", "intercom", [
        W("intercom.contacts", "SipContactsWidget", "Contacts", "contacts", None,
          {"values": [{"label": "Gate", "uri": "sip:gate@intercom.home.arpa"},
                      {"label": "Kitchen", "uri": "sip:kitchen@intercom.home.arpa"}]}),
        W("intercom.callGate", "SipContactCallWidget", "Call the gate", "intercom", None,
          {"uri": "sip:gate@intercom.home.arpa"}),
        W("intercom.group", "SipGroupWidget", "Whole house", "contacts", None,
          {"domain": "intercom.home.arpa", "username": "house"}),
    ]),
    ("more", "More", "shape", [
        W("more.goto", "GotoWidget", "Go to the garden", "goto", bound=False, config={"target": "@garden"}),
        W("more.list", "ListViewWidget", "Open windows", "list", bound=False,
          config={"nodes": ["@master.window", "@hall.doorContact"]}),
        W("more.form", "FormListWidget", "Morning routine", "form", None,
          {"partial": True, "nodes": ["@master.shutter", "@kids.shutter", "@kitchen.island"]}),
        W("more.label", "LabelWidget", "Welcome home", "label", bound=False, config={"label": "Welcome home"}),
        W("more.svg", "CustomSvgWidget", "House button", "home", False,
          {"width": 100, "height": 100, "hitAreaKey": "button",
           "svg": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle id="button" cx="50" '
                  'cy="50" r="40" fill="#00897B"/></svg>'}),
        W("more.shape", "SimpleShapeWidget", "Accent", "shape", bound=False,
          config={"width": 100, "height": 40, "shapeType": "round-rectangle"}),
        W("more.template", "MapTemplateWidget", "Room template", "floor-plan", bound=False,
          config={"templateNodes": []}),
        W("more.sharing", "SharingInterfaceWidget", "Home sharing", "share", None,
          {"mode": "classic", "interfaceIdList": []}),
        W("more.share", "ShareTargetWidget", "Share with guests", "share", bound=False,
          config={"baseUrl": "", "targetId": None}),
        W("more.seeker", "SeekerWidget", "Gate position", "gate", 0,
          {"min": 0, "max": 100, "step": 1, "suffix": "%", "hasScenes": [True, True]}),
    ]),
]

# Built-in function lists: widget keys whose nodes each list links to.
FUNCTIONS = {
    "lighting": ["living.ceiling", "living.floorLamp", "living.ledStrip", "living.scenes", "kitchen.ceiling",
                 "kitchen.cabinet", "kitchen.island", "master.ceiling", "master.bedside", "kids.ceiling",
                 "kids.nightLight", "bath.ceiling", "bath.mirror", "study.desk", "garden.lights", "garage.light"],
    "sockets": ["bath.towel", "kitchen.dishwasher", "garage.charger", "energy.heatPump"],
    "motorizations": ["living.shutter", "living.terrace", "kitchen.shutter", "master.shutter", "kids.shutter",
                      "garden.awning", "garage.door", "garden.gate"],
    "climate": ["living.thermostat", "living.ac", "living.cooler", "master.climate", "kids.setpoint", "bath.program"],
    "scenarios": ["living.movie", "master.goodNight", "garage.away"],
    "multimedia": ["living.tv", "living.sonos", "living.receiver", "kitchen.wiim", "kids.music", "master.tv",
                   "study.appleTv", "study.projector"],
    "energy": ["energy.overview", "energy.control", "energy.heatPump", "garage.charger", "kitchen.dishwasher"],
    "charts": ["energy.solarChart", "energy.live", "energy.battery"],
    "security": ["hall.alarm", "security.ksenia", "security.satel", "security.avs", "kitchen.smoke",
                 "hall.frontDoor", "garage.sideDoor", "master.window", "kitchen.leak"],
    "video-surveillance": ["garden.camera", "garden.snapshot", "garage.events", "hall.doorbell"],
    "sharing-interfaces": ["more.sharing"],
    "weather-stations": ["garden.outdoor"],
    "irrigation": ["garden.irrigation"],
    "access-control": ["security.dealer", "security.user", "security.guest", "hall.accessPad"],
    "sip-center": ["hall.intercom", "intercom.contacts", "intercom.callGate", "intercom.group"],
    "scenario-triggers": ["garage.away", "master.window"],
    "schedule-states": ["living.ceiling", "living.shutter", "master.shutter", "kids.shutter", "living.thermostat",
                        "garden.lights", "bath.towel"],
}
DEVICE_LISTS = ["lighting", "sockets", "motorizations", "climate"]
FUNCTION_ROOTS = ["devices", "scenarios", "multimedia", "energy", "charts", "security", "video-surveillance",
                  "sharing-interfaces", "weather-stations", "irrigation", "access-control", "sip-center"]

# Floor-plan places (x, y, width, height in the 1024 x 768 space) of the widgets that the
# map pages show on the plan; every room also gets a tile that opens its full grid.
FLOORS = [
    ("ground", "Ground floor", "plan-ground", GROUND_PLAN, {
        "living.ceiling": (150, 140), "living.floorLamp": (260, 140), "living.ledStrip": (370, 140),
        "living.shutter": (150, 250), "living.thermostat": (260, 250), "living.tv": (370, 250),
        "living.movie": (470, 140), "kitchen.ceiling": (620, 130), "kitchen.island": (730, 130),
        "kitchen.shutter": (840, 130), "kitchen.smoke": (620, 230), "kitchen.power": (730, 230),
        "hall.frontDoor": (660, 560), "hall.alarm": (770, 560), "hall.doorbell": (660, 450),
        "hall.motion": (770, 450), "garage.light": (140, 500), "garage.door": (250, 500),
        "garage.charger": (360, 500)},
     {"living": (100, 340), "kitchen": (860, 230), "hall": (860, 450), "garage": (460, 500)}),
    ("first", "First floor", "plan-first", FIRST_PLAN, {
        "master.ceiling": (140, 140), "master.bedside": (250, 140), "master.shutter": (360, 140),
        "master.climate": (140, 250), "master.window": (250, 250), "master.goodNight": (360, 250),
        "bath.ceiling": (580, 130), "bath.mirror": (690, 130), "bath.fanBoost": (800, 130),
        "bath.humidity": (580, 230), "kids.ceiling": (140, 480), "kids.nightLight": (250, 480),
        "kids.shutter": (360, 480), "kids.temperature": (140, 580), "study.desk": (580, 420),
        "study.fan": (690, 420)},
     {"master": (440, 330), "bath": (860, 230), "kids": (440, 590), "study": (860, 590)}),
    ("garden", "Garden", "plan-garden", GARDEN_PLAN, {
        "garden.lights": (380, 300), "garden.awning": (500, 300), "garden.fountain": (600, 520),
        "garden.irrigation": (480, 520), "garden.outdoor": (120, 320), "garden.camera": (860, 120),
        "garden.gate": (750, 660), "garden.pool": (200, 460)},
     {"garden": (40, 40)}),
]


# ---------------------------------------------------------------- documents

class Document:
    def __init__(self, style, name, seed):
        self.style = style
        self.name = name
        self.ulid = Ulids(seed)
        self.nodes = {}
        self.by_key = {}
        self.component_of = {}
        self.pending_refs = []  # (record, member path) whose "@key" texts become node ids

    def icons(self, icon, on_icon):
        icons = {"DEFAULT": {"id": icon, "type": "svg"}}
        if on_icon:
            icons["0"] = {"id": icon, "type": "svg"}
            icons["1"] = {"id": on_icon, "type": "svg", "color": ON}
        return icons

    def widget(self, w, component_ids, place=None):
        render_id = w["renderId"]
        node_id = self.ulid()
        status = {"componentId": None, "hidden": False, "password": ""}
        if w["bound"]:
            status["componentId"] = component_ids[w["key"]]
            data = {"value": w["value"]}
            status["data"] = data
        config = {"label": w["label"], "localized": False, "icons": self.icons(w["icon"], w["onIcon"]),
                  "defaultIconStatus": "DEFAULT"}
        config.update(json.loads(json.dumps(w["config"])))
        widget_config = {"renderId": render_id, "mode": None, "style": {}}
        if render_id in ("IpCameraWidget", "IpCameraImageWidget"):
            widget_config["aspectRatio"] = 16 / 9
        if render_id == "ImageWidget":
            widget_config["aspectRatio"] = 4 / 3
        size = {"width": 2 if render_id in WIDE else 1, "height": 1, "fullWidth": False}
        if place:
            x, y, width, height = place
            size.update({"mapX": x, "mapY": y, "mapWidth": width, "mapHeight": height})
            widget_config["mapModeStyle"] = {"viewMode": "default", "detailViewMode": "modal", "hasCircleIcon": True,
                                             "colorTarget": "background",
                                             "style": {"fill": "rgb(38,50,56)", "textAlign": "center"}}
        record = {"id": node_id, "type": "Widget", "widgetConfig": widget_config,
                  "detailConfig": {"renderId": render_id[: -len("Widget")] + "Detail", "style": {}, "overlayStyle": {}},
                  "config": config, "status": status, "size": size,
                  "gridConfig": {"type": "grid", "columns": 1, "childrenAspectRatio": {"width": 4, "height": 1}},
                  "children": []}
        self.nodes[node_id] = record
        self.by_key.setdefault(w["key"], node_id)
        self.pending_refs.append(record)
        return node_id

    def grid(self, label, icon, children, columns=3, map_style=None, place=None, grid_id=None):
        grid_config = {"type": "map" if map_style else "grid", "columns": columns,
                       "childrenAspectRatio": {"width": 1, "height": 1}, "childrenDefaultMode": "classic",
                       "iconAsset": {"id": icon, "type": "svg"}}
        if map_style:
            grid_config["mapStyle"] = map_style
        size = {"width": 1, "height": 1, "fullWidth": False}
        widget_config = {"renderId": "LinkedGridWidget", "mode": None, "style": {}}
        if place:
            x, y = place
            size.update({"mapX": x, "mapY": y, "mapWidth": 84, "mapHeight": 84})
            widget_config["mapModeStyle"] = {"viewMode": "default-with-text", "detailViewMode": "hidden",
                                             "hasCircleIcon": False, "colorTarget": "icon",
                                             "style": {"fill": "rgb(0,137,123)", "textAlign": "center"}}
        node_id = grid_id or self.ulid()
        self.nodes[node_id] = {
            "id": node_id, "type": "Widget", "widgetConfig": widget_config,
            "detailConfig": {"renderId": "LinkedGridDetail", "style": {}, "overlayStyle": {}},
            "config": {"label": label, "localized": False, "icons": self.icons(icon, None),
                       "defaultIconStatus": "DEFAULT"},
            "status": {"componentId": None, "hidden": False, "password": ""},
            "size": size, "gridConfig": grid_config, "children": list(children)}
        return node_id

    def link(self, key):
        target = self.nodes[self.by_key[key]]
        node_id = self.ulid()
        record = {"id": node_id, "type": "Virtual", "linkedNodeId": target["id"], "virtualizeBehavior": False,
                  "active": True}
        for member in ("widgetConfig", "detailConfig", "config", "status"):
            record[member] = json.loads(json.dumps(target[member]))
        self.nodes[node_id] = record
        return node_id

    def root(self, root_id, children):
        # Built-in roots: the program's own label, icons and layout win; the document
        # gives the children.
        self.nodes[root_id] = {"id": root_id, "type": "Widget", "children": list(children)}

    def function_lists(self):
        for name, keys in FUNCTIONS.items():
            self.root(name, [self.link(k) for k in keys])
        self.root("devices", DEVICE_LISTS)
        self.root("functions", FUNCTION_ROOTS)

    def resolve_refs(self):
        """"@key" texts in goto targets and node lists become node ids."""
        def resolve(value):
            if isinstance(value, str) and value.startswith("@"):
                key = value[1:]
                if key in self.by_key:
                    return self.by_key[key]
                room = next((self.rooms[k] for k in self.rooms if k == key), None)
                if room:
                    return room
                raise SystemExit("unknown reference " + value)
            if isinstance(value, list):
                return [resolve(v) for v in value]
            return value
        for record in self.pending_refs:
            cfg = record["config"]
            if "target" in cfg:
                cfg["target"] = resolve(cfg["target"])
            if "nodes" in cfg:
                # Node lists travel as link entries (the list form of node links).
                cfg["nodes"] = [{"id": self.ulid(), "type": "Virtual", "active": True, "linkedNodeId": node_id,
                                 "virtualizeBehavior": False} for node_id in resolve(cfg["nodes"])]

    def document(self, default_grid, pictures):
        used = set()

        def collect(value):
            if isinstance(value, dict):
                if value.get("type") == "svg" and isinstance(value.get("id"), str):
                    used.add(value["id"])
                for v in value.values():
                    collect(v)
            elif isinstance(value, list):
                for v in value:
                    collect(v)

        collect(self.nodes)
        for record in self.nodes.values():
            map_style = (record.get("gridConfig") or {}).get("mapStyle") or {}
            if map_style.get("backgroundImage"):
                used.add(map_style["backgroundImage"])
            if (record.get("config") or {}).get("assetId"):
                used.add(record["config"]["assetId"])
        missing = sorted(u for u in used if u not in pictures)
        if missing:
            raise SystemExit("pictures missing: " + ", ".join(missing))
        component_ids = sorted({r["status"]["componentId"] for r in self.nodes.values()
                                if (r.get("status") or {}).get("componentId")})
        return {
            "config": {"style": self.style, "version": VERSION, "defaultGrid": default_grid, "name": self.name,
                       "createTimestamp": EDITOR_TIME_MS, "userAgent": "veltra-editor-4.13.1",
                       "deviceType": "generic-device"},
            "widgetNodes": self.nodes,
            "assets": {"map": {a: pictures[a] for a in sorted(used)}},
            "componentIds": component_ids,
        }


WIDE = {"EnergyOverviewWidget", "ChartWidget", "ChartRealtimeWidget", "IpCameraWidget", "IpCameraImageWidget",
        "ImageWidget", "WeatherPreviewWidget", "SonosWidget", "WebWidget", "BrowserWidget"}


def component_ids():
    """One component per bound widget key, the same in both documents."""
    make = Ulids(20241201)
    ids = {}
    for _, _, _, widgets in ROOMS + PAGES:
        for w in widgets:
            if w["bound"]:
                ids[w["key"]] = make()
    return ids


def classic_document(components, pictures):
    doc = Document("classic", "Demo home", 1)
    doc.rooms = {}
    rooms = []
    for key, label, icon, widgets in ROOMS + PAGES:
        grid_id = doc.ulid()
        doc.rooms[key] = grid_id
        children = [doc.widget(w, components) for w in widgets]
        rooms.append(doc.grid(label, icon, children, columns=3, grid_id=grid_id))
    doc.resolve_refs()
    doc.root("ambients", rooms)
    doc.function_lists()
    return doc.document(rooms[0], pictures)


def map_document(components, pictures):
    doc = Document("map", "Demo home (floor plans)", 2)
    doc.rooms = {}
    room_widgets = {key: (label, icon, widgets) for key, label, icon, widgets in ROOMS + PAGES}
    for key in room_widgets:
        doc.rooms[key] = doc.ulid()
    # Room grids first, so every widget of a room exists once; the plans place the
    # widgets they show as links would hide them from the function lists, so the plan
    # holds the widgets themselves and the room grid the rest.
    on_plan = {}
    for _, _, _, _, places, _ in FLOORS:
        on_plan.update(places)
    room_children = {}
    for key, (label, icon, widgets) in room_widgets.items():
        room_children[key] = [doc.widget(w, components) for w in widgets if w["key"] not in on_plan]
    pages = []
    for floor, label, plan_id, _, places, room_places in FLOORS:
        children = []
        for widget_key, (x, y) in places.items():
            room = widget_key.split(".")[0]
            w = next(w for w in room_widgets[room][2] if w["key"] == widget_key)
            children.append(doc.widget(w, components, place=(x, y, 64, 64)))
        for room, place in room_places.items():
            label_r, icon_r, _ = room_widgets[room]
            children.append(doc.grid(label_r, icon_r, room_children[room], columns=3, place=place,
                                     grid_id=doc.rooms[room]))
        style = {"width": 1024, "height": 768, "backgroundImage": plan_id,
                 "background": {"R": 236, "G": 239, "B": 241, "A": 1, "enabled": True}, "gestures": True}
        pages.append(doc.grid(label, "floor-plan", children, columns=1, map_style=style))
    # The pages that are not rooms stay grids after the plans.
    for key, label, icon, _ in PAGES:
        pages.append(doc.grid(label, icon, room_children[key], columns=3, grid_id=doc.rooms[key]))
    doc.resolve_refs()
    doc.root("ambients", pages)
    doc.function_lists()
    return doc.document(pages[0], pictures)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--icons", default=os.path.join(ASSETS_ROOT, ".cache", "mdi-svg", "svg"),
                    help="folder of the icon set's SVG files (assets/tools/fetch_icons.sh)")
    a = ap.parse_args()
    if not os.path.isdir(a.icons):
        raise SystemExit("icon set missing: run assets/tools/fetch_icons.sh first")
    pictures = {asset_id: asset_record(asset_id, icon_svg(a.icons, name, colour), 100, 100)
                for asset_id, (name, colour) in ICON_SOURCES.items()}
    for _, _, plan_id, text, _, _ in FLOORS:
        pictures[plan_id] = asset_record(plan_id, text, 1024, 768)
    components = component_ids()
    for name, document in (("demoClassic.json", classic_document(components, pictures)),
                           ("demoMap.json", map_document(components, pictures))):
        write(os.path.join(DEMO, name), json.dumps(document, indent=1, ensure_ascii=False) + "\n")
    write(os.path.join(DEMO, "demoClassic.svg"), preview("classic") + "\n")
    write(os.path.join(DEMO, "demoMap.svg"), preview("map") + "\n")


if __name__ == "__main__":
    main()
