#!/usr/bin/env python3
"""Writes the sample installation of the simulated server: the house, its components,
two interface documents (grid tiles and floor plans) and their pictures.

The output is deterministic: node and component ids are ULIDs made from a fixed time
and a seeded generator, so regenerating after an edit changes only what the edit
changes. Run from anywhere:  python3 sim/data/tools/generate_sample.py
"""
import base64
import hashlib
import json
import os
import random
import struct
import zlib

DATA = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
PROJECT = "veltra-demo-house"
EDITOR_TIME_MS = 1714987200000  # 2024-05-06T09:20:00Z, when the "editor" made the ids
PIN_ITERATIONS = 10000

CROCKFORD = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
rng = random.Random(20240506)


def b32(value, length):
    out = []
    for _ in range(length):
        out.append(CROCKFORD[value & 31])
        value >>= 5
    return "".join(reversed(out))


class UlidMaker:
    def __init__(self, start_ms):
        self.ms = start_ms

    def next(self):
        self.ms += rng.randint(1, 40)
        return b32(self.ms, 10) + b32(rng.getrandbits(80), 16)


ulid = UlidMaker(EDITOR_TIME_MS).next


def pin_hash(pin, salt):
    digest = hashlib.pbkdf2_hmac("sha256", pin.encode(), salt, PIN_ITERATIONS)
    return "pbkdf2-sha256$%d$%s$%s" % (PIN_ITERATIONS, base64.b64encode(salt).decode(),
                                       base64.b64encode(digest).decode())


# ---------------------------------------------------------------- pictures

def svg(body, size=100, fill="#37474F"):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">'
            '<g fill="%s">%s</g></svg>\n' % (size, size, size, size, fill, body))


ICONS = {
    "lighting-60": svg('<path d="M50 8a30 30 0 0 0-17 55v11h34V63A30 30 0 0 0 50 8z"/>'
                       '<rect x="36" y="79" width="28" height="6" rx="3"/><rect x="40" y="89" width="20" height="6" rx="3"/>'),
    "lighting-on": svg('<path d="M50 8a30 30 0 0 0-17 55v11h34V63A30 30 0 0 0 50 8z"/>'
                       '<rect x="36" y="79" width="28" height="6" rx="3"/><rect x="40" y="89" width="20" height="6" rx="3"/>',
                       fill="#FFC107"),
    "socket": svg('<rect x="14" y="14" width="72" height="72" rx="14"/>'
                  '<circle cx="36" cy="50" r="6" fill="#fff"/><circle cx="64" cy="50" r="6" fill="#fff"/>'),
    "shutter": svg('<rect x="12" y="10" width="76" height="8"/>'
                   + "".join('<rect x="16" y="%d" width="68" height="9" rx="2"/>' % y for y in range(22, 90, 12))),
    "thermostat": svg('<path d="M42 10a8 8 0 0 1 16 0v48a18 18 0 1 1-16 0z"/><circle cx="50" cy="74" r="10" fill="#FF7043"/>'),
    "lock": svg('<path d="M30 44V32a20 20 0 0 1 40 0v12h-10V32a10 10 0 0 0-20 0v12z"/><rect x="22" y="44" width="56" height="44" rx="6"/>'),
    "alarm": svg('<path d="M50 8l36 14v24c0 24-16 40-36 46C30 86 14 70 14 46V22z"/>'),
    "scenario": svg('<path d="M32 20v60l50-30z"/>'),
    "sensor": svg('<circle cx="50" cy="50" r="12"/><path d="M24 24a36 36 0 0 1 52 0l-7 7a26 26 0 0 0-38 0z"/>'
                  '<path d="M76 76a36 36 0 0 1-52 0l7-7a26 26 0 0 0 38 0z"/>'),
    "water": svg('<path d="M50 8C36 32 24 46 24 62a26 26 0 0 0 52 0C76 46 64 32 50 8z"/>', fill="#29B6F6"),
    "fan": svg('<circle cx="50" cy="50" r="8"/><path d="M50 42c-4-20 4-30 14-28s8 18-8 28z"/>'
               '<path d="M58 50c20-4 30 4 28 14s-18 8-28-8z"/><path d="M50 58c4 20-4 30-14 28s-8-18 8-28z"/>'
               '<path d="M42 50c-20 4-30-4-28-14s18-8 28 8z"/>'),
    "gate": svg('<rect x="10" y="20" width="8" height="70"/><rect x="82" y="20" width="8" height="70"/>'
                + "".join('<rect x="%d" y="30" width="6" height="56"/>' % x for x in range(26, 80, 12))),
    "car": svg('<path d="M18 56l8-22h48l8 22v20h-8v-6H26v6h-8z"/><circle cx="32" cy="62" r="5" fill="#fff"/>'
               '<circle cx="68" cy="62" r="5" fill="#fff"/>'),
    "room-living": svg('<rect x="14" y="46" width="72" height="26" rx="6"/><rect x="20" y="30" width="60" height="20" rx="6"/>'
                       '<rect x="16" y="72" width="6" height="10"/><rect x="78" y="72" width="6" height="10"/>'),
    "room-kitchen": svg('<rect x="16" y="40" width="68" height="44" rx="4"/><rect x="24" y="24" width="52" height="12" rx="4"/>'
                        '<circle cx="36" cy="62" r="8" fill="#fff"/><circle cx="64" cy="62" r="8" fill="#fff"/>'),
    "room-bedroom": svg('<rect x="10" y="52" width="80" height="20" rx="4"/><rect x="16" y="36" width="26" height="16" rx="6"/>'
                        '<rect x="10" y="72" width="6" height="12"/><rect x="84" y="72" width="6" height="12"/>'),
    "room-bathroom": svg('<path d="M12 50h76v10a22 22 0 0 1-22 22H34a22 22 0 0 1-22-22z"/><rect x="18" y="22" width="8" height="28"/>'),
    "room-garden": svg('<circle cx="50" cy="36" r="24" fill="#66BB6A"/><rect x="46" y="56" width="8" height="32" fill="#6D4C41"/>'),
    "room-garage": svg('<path d="M10 40L50 14l40 26v48H10z"/><rect x="24" y="50" width="52" height="38" fill="#fff"/>'
                       '<rect x="24" y="58" width="52" height="4"/><rect x="24" y="68" width="52" height="4"/>'),
    "logo-house": svg('<path d="M50 10L8 46h12v44h60V46h12z" fill="#00897B"/>'),
}

FLOORPLAN_FIRST = (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768" width="1024" height="768">'
    '<rect width="1024" height="768" fill="#FAFAFA"/>'
    '<g fill="none" stroke="#455A64" stroke-width="10">'
    '<rect x="80" y="80" width="864" height="608"/>'
    '<path d="M520 80v608M80 400h440M520 460h424"/></g>'
    '<g fill="#90A4AE" font-family="sans-serif" font-size="28">'
    '<text x="200" y="240">Master bedroom</text><text x="200" y="560">Kids bedroom</text>'
    '<text x="660" y="260">Bathroom</text><text x="680" y="590">Hall</text></g></svg>\n')


def png(width, height, pixel):
    """A truecolour PNG; pixel(x, y) gives (r, g, b)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def floorplan_ground(x, y):
    # 512 x 384, drawn at half the map's 1024 x 768 space: walls on a light floor.
    walls = [(40, 40, 472, 46), (40, 338, 472, 344), (40, 40, 46, 344), (466, 40, 472, 344),
             (260, 40, 266, 220), (260, 260, 266, 344), (46, 200, 200, 206), (330, 200, 466, 206)]
    for (x0, y0, x1, y1) in walls:
        if x0 <= x < x1 and y0 <= y < y1:
            return (69, 90, 100)
    if 46 <= x < 466 and 46 <= y < 338:
        return (245, 240, 230) if x < 263 else (236, 239, 241)
    return (200, 230, 201)


def garden_view(x, y):
    # 160 x 90: sky above a lawn, with a soft horizon.
    if y < 50:
        return (120 + y, 170 + y // 2, 235)
    return (60 + (x * 7 + y * 3) % 20, 140 + (x + y) % 30, 60)


def write(path, data):
    full = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(full, mode) as f:
        f.write(data)


ASSETS = {}  # id -> (file, type, width, height, bytes)


def add_asset(asset_id, file_name, kind, width, height, data):
    write("assets/" + file_name, data)
    blob = data if isinstance(data, bytes) else data.encode()
    ASSETS[asset_id] = (file_name, kind, width, height, blob)


for icon_id, text in ICONS.items():
    add_asset(icon_id, icon_id + ".svg", "svg", 100, 100, text)
add_asset("floorplan-first", "floorplan-first.svg", "svg", 1024, 768, FLOORPLAN_FIRST)
add_asset("floorplan-ground", "floorplan-ground.png", "image", 512, 384, png(512, 384, floorplan_ground))
add_asset("garden-view", "garden-view.png", "image", 160, 90, png(160, 90, garden_view))


def asset_record(asset_id):
    file_name, kind, width, height, blob = ASSETS[asset_id]
    head, tail = blob[:4], blob[-4:]
    return {"id": asset_id, "type": kind, "md5": hashlib.md5(blob).hexdigest(),
            "config": {"width": width, "height": height,
                       "mime": {"headerBytes": "".join("%x" % b for b in head),
                                "footerBytes": "".join("%x" % b for b in tail)}}}


# ---------------------------------------------------------------- components

COMPONENTS = []   # installation records, in order
COMPONENT_IDS = {}  # key -> id


def component(key, kind, name, value, config=None, sim=None):
    cid = ulid()
    COMPONENT_IDS[key] = cid
    record = {"id": cid, "kind": kind, "name": name, "value": value}
    if config is not None:
        record["config"] = config
    if sim is not None:
        record["sim"] = sim
    COMPONENTS.append(record)
    return cid


def shutter_value(position=0):
    return {"positionSliderValue": position, "slatSliderValue": 0, "positionUpValue": False,
            "positionDownValue": False, "slatRotateUpValue": False, "slatRotateDownValue": False,
            "automaticModeValue": False}


def thermostat_value(temperature, setpoint, humidity):
    return {"powerSwitch": True, "power": True, "functionalityCombo": "0", "functionality": "0",
            "temperatureSensor": temperature, "temperatureSetpointHeating": setpoint,
            "temperatureSetpointCooling": 25, "humiditySensor": humidity, "humiditySetpoint": 50,
            "humidityActuator": False, "workingStatusHeating": False, "workingStatusCooling": False,
            "modeCombo": "0", "fanCombo": "0"}


def week(day_value, night_value):
    values = []
    for _day in range(7):
        for hour in range(24):
            values.append(day_value if 6 <= hour < 22 else night_value)
    return values


def thermostat_config(day, night):
    return {"heatingTimedThermostatDays": {"mode": "manual", "data": week(day, night)},
            "coolingTimedThermostatDays": {"mode": "manual", "data": week(25, 27)}}


def sensor(base, amplitude, decimals, interval_ms, period_ms=86400000, noise=None):
    return {"base": base, "amplitude": amplitude, "periodMs": period_ms, "decimals": decimals,
            "intervalMs": interval_ms, "noise": noise if noise is not None else amplitude / 20}


ALARM_PIN = pin_hash("1357", b"veltra-sim-alarm")
GARAGE_PIN = pin_hash("8080", b"veltra-sim-garage")

# Living room
component("living.ceiling", "dimmer", "Living room ceiling light", {"switchValue": True, "sliderValue": 70},
          sim={"min": 0, "max": 100})
component("living.floorLamp", "switch", "Living room floor lamp", False)
component("living.ledStrip", "rgbLight", "Living room LED strip",
          {"switch": False, "light": {"h": 28, "s": 80, "v": 60, "w": 0, "t": 0}, "sequenceRunning": None},
          config={"sequenceList": [
              {"id": "01HX3SUNSET0000000000000001", "label": "Sunset", "loop": True, "sequence": [
                  {"id": "01HX3SUNSET0000000000000A01", "color": {"h": 30, "s": 90, "v": 80}, "duration": 4000},
                  {"id": "01HX3SUNSET0000000000000A02", "color": {"h": 12, "s": 95, "v": 60}, "duration": 4000},
                  {"id": "01HX3SUNSET0000000000000A03", "color": {"h": 330, "s": 70, "v": 40}, "duration": 4000}]}]})
component("living.readingLight", "whiteLight", "Living room reading light",
          {"switch": False, "light": {"w": 80, "t": 3000}})
component("living.shutter", "shutter", "Living room window shutter", shutter_value(0), config={"presets": [
    {"id": "01HX3PRESET000000000000001", "name": "Half", "positionSliderValue": 50, "slatSliderValue": 0}]},
    sim={"travelMs": 20000})
component("living.terraceShutter", "shutter", "Terrace door blind", shutter_value(0), config={"presets": []},
          sim={"travelMs": 24000, "slatTravelMs": 3000})
component("living.thermostat", "thermostat", "Living room thermostat", thermostat_value(20.4, 21, 46),
          config=thermostat_config(21, 18), sim={"ambient": 16.5, "tickMs": 30000, "step": 0.1})
component("living.humidity", "sensor", "Living room humidity", 46, sim=sensor(46, 6, 0, 60000))
component("living.tvSocket", "switch", "TV socket", True)
component("living.airConditioner", "irHvac", "Living room air conditioner", {})
component("living.rako", "rakoRoom", "Lounge scenes", {"scene": -1, "level": 0},
          config={"scenes": [{"id": 1, "name": "Bright"}, {"id": 2, "name": "Relax"}, {"id": 3, "name": "Movie"}]},
          sim={"levels": {"1": 100, "2": 45, "3": 15}})
component("living.frontDoor", "lock", "Front door lock", True)
component("living.alarm", "alarmIntrusion", "House alarm", {"state": "disarmed", "siren": False},
          config={"pinLength": 4}, sim={"pinHash": ALARM_PIN, "exitDelayMs": 10000})
# Kitchen
component("kitchen.ceiling", "switch", "Kitchen ceiling light", False)
component("kitchen.cabinet", "dimmer", "Under-cabinet lights", {"switchValue": False, "sliderValue": 40})
component("kitchen.shutter", "shutter", "Kitchen shutter", shutter_value(0), config={"presets": []},
          sim={"travelMs": 16000})
component("kitchen.ovenSocket", "switch", "Oven", False)
component("kitchen.dishwasher", "switch", "Dishwasher", False)
component("kitchen.power", "sensor", "Kitchen power", 240, sim=sensor(320, 260, 0, 10000, 3600000, 25))
component("kitchen.smoke", "alarmSensor", "Kitchen smoke detector", {"state": "armed", "siren": False})
component("kitchen.leak", "contact", "Sink water leak", False, sim={"meanIntervalMs": 0})
component("kitchen.hood", "combo", "Extractor hood", "0")
component("kitchen.display", "textEntry", "Kitchen display message", "Dinner at 8")
# Master bedroom
component("master.ceiling", "switch", "Master bedroom ceiling light", False)
component("master.bedside", "whiteLight", "Bedside lamps", {"switch": False, "light": {"w": 40, "t": 2700}})
component("master.shutter", "shutter", "Master bedroom shutter", shutter_value(100), config={"presets": []},
          sim={"travelMs": 18000})
component("master.thermostat", "thermostat", "Master bedroom thermostat", thermostat_value(18.6, 19, 50),
          config=thermostat_config(19, 17), sim={"ambient": 16, "tickMs": 30000, "step": 0.1})
component("master.window", "contact", "Master bedroom window", False, sim={"meanIntervalMs": 900000})
# Kids bedroom
component("kids.ceiling", "dimmer", "Kids bedroom light", {"switchValue": False, "sliderValue": 100})
component("kids.nightLight", "rgbLight", "Night light",
          {"switch": True, "light": {"h": 220, "s": 60, "v": 15, "w": 0, "t": 0}, "sequenceRunning": None},
          config={"sequenceList": []})
component("kids.shutter", "shutter", "Kids bedroom shutter", shutter_value(100), config={"presets": []},
          sim={"travelMs": 18000})
component("kids.setpoint", "setPoint", "Kids bedroom set point", 20, sim={"min": 14, "max": 26})
component("kids.temperature", "sensor", "Kids bedroom temperature", 19.8, sim=sensor(19.8, 1.2, 1, 20000))
# Bathroom
component("bath.ceiling", "switch", "Bathroom light", False)
component("bath.mirror", "dimmer", "Mirror light", {"switchValue": False, "sliderValue": 80})
component("bath.fanBoost", "pulse", "Extractor fan boost", False, sim={"autoReleaseMs": 1500})
component("bath.towelWarmer", "switch", "Towel warmer", False)
component("bath.program", "timedThermostat", "Bathroom heating program", {"mode": "automatic", "data": week(22, 18)})
component("bath.humidity", "sensor", "Bathroom humidity", 58, sim=sensor(58, 12, 0, 30000, 7200000))
# Garden
component("garden.lights", "switch", "Garden lights", False)
component("garden.valveLawn", "switch", "Lawn valve", False)
component("garden.valveHedge", "switch", "Hedge valve", False)
component("garden.irrigation", "irrigation", "Garden irrigation",
          {"pumpValue": False, "dischargeValveValue": False, "workingState": "idle", "actuatorValueList": [],
           "currentZone": None, "currentZoneList": [], "activeAlarms": []},
          config={"cycleZoneList": [
              {"zoneId": "01HX3ZONE0000000000000LAWN", "componentId": COMPONENT_IDS["garden.valveLawn"], "active": True,
               "durationMillis": 600000, "name": "Lawn", "color": "#66BB6A"},
              {"zoneId": "01HX3ZONE000000000000HEDGE", "componentId": COMPONENT_IDS["garden.valveHedge"],
               "active": True, "durationMillis": 300000, "name": "Hedge", "color": "#26A69A"}],
              "cycleIterations": 1, "cycleTimeAdjustment": 100, "sensors": {}, "presets": []})
component("garden.gate", "pulse", "Driveway gate", False, sim={"autoReleaseMs": 800})
component("garden.outdoor", "sensor", "Outdoor temperature", 14.2, sim=sensor(14, 5, 1, 30000))
component("garden.awning", "shutter", "Patio awning", shutter_value(0), config={"presets": []},
          sim={"travelMs": 30000})
component("garden.poolPump", "switch", "Pool pump", False)
component("garden.fountain", "slider", "Fountain flow", 40, sim={"min": 0, "max": 100})
# Garage
component("garage.light", "switch", "Garage light", False)
component("garage.door", "shutter", "Garage door", shutter_value(100), config={"presets": []},
          sim={"travelMs": 15000})
component("garage.sideDoor", "lock", "Garage side door", True)
component("garage.charger", "switch", "EV charger", False)
component("garage.chargeLimit", "changeableValue", "EV charge current", 16, sim={"min": 6, "max": 32})
component("garage.keypad", "pinPad", "Garage keypad", None, sim={"pinHash": GARAGE_PIN})
component("garage.away", "trigger", "Away mode", False)
component("garage.housePower", "sensor", "House power", 820, sim=sensor(900, 700, 0, 5000, 3600000, 40))
# Scenarios
component("scenario.allOff", "scenario", "All lights off", False, config={"trigger": "", "triggerValue": None},
          sim={"runMs": 1500, "actions": [
              {"component": COMPONENT_IDS[k], "value": v} for k, v in [
                  ("living.ceiling", {"switchValue": False}), ("living.floorLamp", False),
                  ("living.ledStrip", {"switch": False}), ("living.readingLight", {"switch": False}),
                  ("kitchen.ceiling", False), ("kitchen.cabinet", {"switchValue": False}),
                  ("master.ceiling", False), ("master.bedside", {"switch": False}),
                  ("kids.ceiling", {"switchValue": False}), ("bath.ceiling", False),
                  ("bath.mirror", {"switchValue": False}), ("garden.lights", False), ("garage.light", False)]]})
component("scenario.movie", "scenario", "Movie night", False, config={"trigger": "", "triggerValue": None},
          sim={"runMs": 2000, "actions": [
              {"component": COMPONENT_IDS["living.ceiling"], "value": {"switchValue": True, "sliderValue": 10}},
              {"component": COMPONENT_IDS["living.floorLamp"], "value": False},
              {"component": COMPONENT_IDS["living.ledStrip"], "value": {"switch": True, "light": {"h": 240, "s": 80, "v": 25}}},
              {"component": COMPONENT_IDS["living.shutter"], "value": {"positionSliderValue": 100}}]})
component("scenario.watering", "scenario", "Water the garden now", False,
          config={"trigger": "", "triggerValue": None},
          sim={"runMs": 1000, "actions": [{"component": COMPONENT_IDS["garden.valveLawn"], "value": True}]})
# The user scenarios' step lists link to nodes, so they are filled in once the nodes exist.
component("scenario.goodNight", "userScenario", "Good night", {"scenarioRunning": False},
          config={"loop": False, "list": [], "trigger": "", "triggerValue": None})
component("scenario.goodMorning", "userScenario", "Good morning", {"scenarioRunning": False},
          config={"loop": False, "list": [], "trigger": "", "triggerValue": None})


# ---------------------------------------------------------------- documents

ICON_COLOURS = {"on": {"R": 255, "G": 193, "B": 7, "A": 1, "enabled": True}}


def icon(asset_id, colour=None):
    entry = {"id": asset_id, "type": "svg"}
    if colour:
        entry["color"] = colour
    return entry


def icons_for(asset, on_asset=None):
    icons = {"DEFAULT": icon(asset)}
    if on_asset:
        icons["0"] = icon(asset)
        icons["1"] = icon(on_asset, ICON_COLOURS["on"])
    return icons


DETAIL_EXCEPTIONS = {"SystemNotificationWidget": None}


def detail_of(render_id):
    return render_id[: -len("Widget")] + "Detail"


class Document:
    def __init__(self, style, name):
        self.style = style
        self.name = name
        self.nodes = {}
        self.by_component = {}  # component key -> node id of the room widget

    def add(self, record):
        self.nodes[record["id"]] = record
        return record["id"]

    def widget(self, render_id, label, component_key=None, asset="sensor", on_asset=None, config=None,
               size=None, map_box=None, mode=None, map_view=None):
        cfg = {"label": label, "localized": False, "icons": icons_for(asset, on_asset),
               "defaultIconStatus": "DEFAULT"}
        cfg.update(config or {})
        widget_config = {"renderId": render_id, "mode": mode, "style": {}}
        node_size = {"width": 1, "height": 1, "fullWidth": False}
        node_size.update(size or {})
        if map_box:
            x, y, w, h = map_box
            node_size.update({"mapX": x, "mapY": y, "mapWidth": w, "mapHeight": h})
            widget_config["mapModeStyle"] = {
                "viewMode": map_view or "default", "detailViewMode": "modal", "hasCircleIcon": True,
                "colorTarget": "background", "style": {"fill": "rgb(255,255,255)", "textAlign": "center"}}
        component_id = COMPONENT_IDS[component_key] if component_key else None
        record = {
            "id": ulid(), "type": "Widget",
            "widgetConfig": widget_config,
            "detailConfig": {"renderId": detail_of(render_id), "style": {}, "overlayStyle": {}},
            "config": cfg,
            "status": {"componentId": component_id, "hidden": False, "password": ""},
            "size": node_size,
            "gridConfig": {"type": "grid", "columns": 1, "childrenAspectRatio": {"width": 4, "height": 1}},
            "children": [],
        }
        if component_key and component_key not in self.by_component:
            self.by_component[component_key] = record["id"]
        return self.add(record)

    def grid(self, label, asset, children, columns=3, aspect=(1, 1), mode="classic", map_style=None,
             background=None, grid_id=None):
        grid_config = {"type": "map" if map_style else "grid", "columns": columns,
                       "childrenAspectRatio": {"width": aspect[0], "height": aspect[1]},
                       "childrenDefaultMode": mode, "iconAsset": icon(asset)}
        if background:
            grid_config["backgroundAssetId"] = background
        if map_style:
            grid_config["mapStyle"] = map_style
        record = {
            "id": grid_id or ulid(), "type": "Widget",
            "widgetConfig": {"renderId": "LinkedGridWidget", "mode": None, "style": {}},
            "detailConfig": {"renderId": "LinkedGridDetail", "style": {}, "overlayStyle": {}},
            "config": {"label": label, "localized": False, "icons": icons_for(asset), "defaultIconStatus": "DEFAULT"},
            "status": {"componentId": None, "hidden": False, "password": ""},
            "size": {"width": 1, "height": 1, "fullWidth": False},
            "gridConfig": grid_config,
            "children": list(children),
        }
        return self.add(record)

    def link(self, node_id):
        target = self.nodes[node_id]
        record = {"id": ulid(), "type": "Virtual", "linkedNodeId": node_id, "virtualizeBehavior": False,
                  "active": True}
        for member in ("widgetConfig", "detailConfig", "config", "status"):
            record[member] = json.loads(json.dumps(target[member]))
        return self.add(record)

    def root(self, root_id, children):
        # Built-in roots: the client's own label, icons and layout win; the document
        # gives the children.
        self.nodes[root_id] = {"id": root_id, "type": "Widget", "children": list(children)}
        return root_id

    def function_lists(self, categories):
        """functions -> devices -> lighting/sockets/motorizations/climate, plus the
        other function roots; every entry is a link to a room widget."""
        devices = []
        for category in ("lighting", "sockets", "motorizations", "climate"):
            self.root(category, [self.link(self.by_component[k]) for k in categories[category]])
            devices.append(category)
        self.root("devices", devices)
        functions = ["devices"]
        for category in ("scenarios", "security", "irrigation"):
            self.root(category, [self.link(self.by_component[k]) for k in categories[category]])
            functions.append(category)
        self.root("functions", functions)
        self.root("scenario-triggers", [self.link(self.by_component[k]) for k in categories["triggers"]])
        self.root("schedule-states", [self.link(self.by_component[k]) for k in categories["schedule"]])

    def write(self, path, default_grid, assets):
        used = set()

        def collect(value):
            if isinstance(value, dict):
                if "id" in value and "type" in value and value.get("type") == "svg" and len(value) <= 3:
                    used.add(value["id"])
                for v in value.values():
                    collect(v)
            elif isinstance(value, list):
                for v in value:
                    collect(v)

        collect(self.nodes)
        for record in self.nodes.values():
            grid = record.get("gridConfig") or {}
            for key in ("backgroundAssetId", "cellBackgroundAssetId"):
                if grid.get(key):
                    used.add(grid[key])
            if grid.get("mapStyle", {}).get("backgroundImage"):
                used.add(grid["mapStyle"]["backgroundImage"])
            if (record.get("config") or {}).get("assetId"):
                used.add(record["config"]["assetId"])
        used.update(assets)
        component_ids = sorted({r["status"]["componentId"] for r in self.nodes.values()
                                if r.get("status", {}).get("componentId")})
        document = {
            "config": {"style": self.style, "version": "4.13.1", "defaultGrid": default_grid, "name": self.name,
                       "createTimestamp": EDITOR_TIME_MS, "userAgent": "veltra-sim-editor-1.0",
                       "deviceType": "generic-device"},
            "widgetNodes": self.nodes,
            "assets": {"map": {a: asset_record(a) for a in sorted(used)}},
            "componentIds": component_ids,
        }
        write(path, json.dumps(document, indent=1, ensure_ascii=False) + "\n")
        return document


CATEGORIES = {
    "lighting": ["living.ceiling", "living.floorLamp", "living.ledStrip", "living.readingLight", "kitchen.ceiling",
                 "kitchen.cabinet", "master.ceiling", "master.bedside", "kids.ceiling", "kids.nightLight",
                 "bath.ceiling", "bath.mirror", "garden.lights", "garage.light"],
    "sockets": ["living.tvSocket", "kitchen.ovenSocket", "kitchen.dishwasher", "bath.towelWarmer", "garden.poolPump",
                "garage.charger"],
    "motorizations": ["living.shutter", "living.terraceShutter", "kitchen.shutter", "master.shutter", "kids.shutter",
                      "garden.awning", "garage.door", "garden.gate"],
    "climate": ["living.thermostat", "master.thermostat", "kids.setpoint", "bath.program", "living.airConditioner"],
    "scenarios": ["scenario.allOff", "scenario.movie", "scenario.goodNight", "scenario.goodMorning",
                  "scenario.watering"],
    "security": ["living.alarm", "kitchen.smoke", "living.frontDoor", "garage.sideDoor", "master.window",
                 "kitchen.leak"],
    "irrigation": ["garden.irrigation"],
    "triggers": ["garage.away", "master.window"],
    "schedule": ["living.ceiling", "living.shutter", "master.shutter", "kids.shutter", "living.thermostat",
                 "garden.lights", "garden.poolPump"],
}

SHUTTER = {"hasPositionSlider": True, "hasPositionButtons": True,
           "positionConfig": {"suffix": "%", "min": 0, "max": 100, "step": 1, "digits": 0}}
BLIND = dict(SHUTTER, hasSlatSlider=True, hasSlatButtons=True,
             slatConfig={"suffix": "°", "min": 0, "max": 180, "step": 1, "digits": 0})
DIMMER = {"step": 1, "min": 0, "max": 100, "suffix": "%"}
RGB = {"hasPower": True, "availableModes": ["rgb", "hsv", "palette", "fav", "seq", "temp", "temp-palette", "temp-fav"],
       "minTemperature": 2700, "maxTemperature": 6500}
WHITE = {"hasPower": True, "availableModes": ["temp", "temp-palette", "temp-fav"], "minTemperature": 2700,
         "maxTemperature": 6500}
CHOICE = lambda values: {"values": [{"label": l, "value": str(i)} for i, l in enumerate(values)]}  # noqa: E731
THERMOSTAT = {
    "schemaVersion": "1", "hasSwitch": True, "hasHumiditySwitch": False, "availableModes": ["temperature", "humidity"],
    "setpointSensorConfig": {"decimals": 1, "suffix": "°C"},
    "setpointHeatingConfig": {"min": 5, "max": 30, "step": 0.5, "decimals": 1, "suffix": "°C"},
    "setpointCoolingConfig": {"min": 18, "max": 32, "step": 0.5, "decimals": 1, "suffix": "°C"},
    "functionalityConfig": CHOICE(["Heating", "Cooling"]),
    "modeConfig": CHOICE(["Comfort", "Eco", "Frost protection"]),
    "humidityConfig": {"min": 30, "max": 70, "step": 1, "decimals": 0, "suffix": "%"},
    "timedThermostatHeatingConfig": {"min": 10, "max": 30, "step": 0.5, "suffix": "°C"},
}
SENSOR_TEMP = {"decimals": 1, "suffix": " °C"}
ALARM = {"pinLength": 4, "siren": True, "textBody": "Intrusion detected in the house!"}


def room_widgets(doc, boxes=None):
    """The widgets of one room; boxes maps a component key to its map box."""
    def w(render_id, label, key, asset, on_asset=None, config=None, view=None):
        box = boxes.get(key) if boxes is not None else None
        if boxes is not None and box is None:
            return None  # the floor plan shows only some widgets
        return doc.widget(render_id, label, key, asset, on_asset, config, map_box=box, map_view=view)

    rooms = {
        "living": [
            w("DimmerWidget", "Ceiling light", "living.ceiling", "lighting-60", "lighting-on", DIMMER),
            w("SwitchWidget", "Floor lamp", "living.floorLamp", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("RgbLightWidget", "LED strip", "living.ledStrip", "lighting-60", "lighting-on", RGB),
            w("WhiteLightWidget", "Reading light", "living.readingLight", "lighting-60", "lighting-on", WHITE),
            w("ShutterWidget", "Window shutter", "living.shutter", "shutter", None, SHUTTER),
            w("ShutterWidget", "Terrace blind", "living.terraceShutter", "shutter", None, BLIND),
            w("ClimaThermostatWidget", "Thermostat", "living.thermostat", "thermostat", None, THERMOSTAT),
            w("InfoWidget", "Humidity", "living.humidity", "water", None, {"decimals": 0, "suffix": " %"}),
            w("SwitchWidget", "TV socket", "living.tvSocket", "socket", None, {"mode": "classic"}),
            w("IrHvacWidget", "Air conditioner", "living.airConditioner", "fan", None, {"min": 16, "max": 28,
                                                                                       "suffix": "C"}),
            w("RakoRoomWidget", "Lounge scenes", "living.rako", "lighting-60"),
            w("LockWidget", "Front door", "living.frontDoor", "lock", None,
              {"hasInfo": True, "password": {"plaintext": "", "isPin": False, "requestMode": "none"}}),
            w("AlarmIntrusionWidget", "House alarm", "living.alarm", "alarm", None, ALARM),
            w("ScenarioWidget", "Movie night", "scenario.movie", "scenario"),
            w("ScenarioWidget", "All lights off", "scenario.allOff", "scenario"),
            w("UserScenarioWidget", "Good night", "scenario.goodNight", "scenario"),
        ],
        "kitchen": [
            w("SwitchWidget", "Ceiling light", "kitchen.ceiling", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("DimmerWidget", "Under-cabinet lights", "kitchen.cabinet", "lighting-60", "lighting-on", DIMMER),
            w("ShutterWidget", "Shutter", "kitchen.shutter", "shutter", None, SHUTTER),
            w("SwitchWidget", "Oven", "kitchen.ovenSocket", "socket", None, {"mode": "classic"}),
            w("SwitchWidget", "Dishwasher", "kitchen.dishwasher", "socket", None, {"mode": "classic"}),
            w("InfoWidget", "Power use", "kitchen.power", "sensor", None, {"decimals": 0, "suffix": " W"}),
            w("AlarmSensorWidget", "Smoke detector", "kitchen.smoke", "alarm", None,
              {"siren": True, "textBody": "Smoke in the kitchen!"}),
            w("InfoTextWidget", "Sink leak", "kitchen.leak", "water", None,
              {"text1": "Leak!", "color1": "#EE0E0E", "text0": "Dry", "color0": "#2BF52B"}),
            w("ComboWidget", "Extractor hood", "kitchen.hood", "fan", None,
              {"values": [{"label": "Off"}, {"label": "Low"}, {"label": "Medium"}, {"label": "High"}]}),
            w("TextEntryWidget", "Display message", "kitchen.display", "sensor", None, {"type": "text"}),
        ],
        "master": [
            w("SwitchWidget", "Ceiling light", "master.ceiling", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("WhiteLightWidget", "Bedside lamps", "master.bedside", "lighting-60", "lighting-on", WHITE),
            w("ShutterWidget", "Shutter", "master.shutter", "shutter", None, SHUTTER),
            w("ClimaThermostatWidget", "Thermostat", "master.thermostat", "thermostat", None, THERMOSTAT),
            w("InfoColorWidget", "Window", "master.window", "sensor", None, {"color1": "#EE0E0E", "color0": "#2BF52B"}),
            w("UserScenarioWidget", "Good morning", "scenario.goodMorning", "scenario"),
        ],
        "kids": [
            w("DimmerWidget", "Ceiling light", "kids.ceiling", "lighting-60", "lighting-on", DIMMER),
            w("RgbLightWidget", "Night light", "kids.nightLight", "lighting-60", "lighting-on", RGB),
            w("ShutterWidget", "Shutter", "kids.shutter", "shutter", None, SHUTTER),
            w("SetPointWidget", "Set point", "kids.setpoint", "thermostat", None,
              {"min": 14, "max": 26, "step": 0.5, "suffix": " °C"}),
            w("InfoWidget", "Temperature", "kids.temperature", "thermostat", None, SENSOR_TEMP),
        ],
        "bath": [
            w("SwitchWidget", "Light", "bath.ceiling", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("DimmerWidget", "Mirror light", "bath.mirror", "lighting-60", "lighting-on", DIMMER),
            w("PulseWidget", "Fan boost", "bath.fanBoost", "fan", None, {"autoReleaseTime": 1500}),
            w("SwitchWidget", "Towel warmer", "bath.towelWarmer", "socket", None, {"mode": "classic"}),
            w("TimedThermostatWidget", "Heating program", "bath.program", "thermostat", None,
              {"min": 10, "max": 30, "step": 0.5, "suffix": "°"}),
            w("InfoWidget", "Humidity", "bath.humidity", "water", None, {"decimals": 0, "suffix": " %"}),
        ],
        "garden": [
            w("SwitchWidget", "Garden lights", "garden.lights", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("IrrigationWidget", "Irrigation", "garden.irrigation", "water"),
            w("SwitchWidget", "Lawn valve", "garden.valveLawn", "water", None, {"mode": "classic"}),
            w("SwitchWidget", "Hedge valve", "garden.valveHedge", "water", None, {"mode": "classic"}),
            w("PulseWidget", "Driveway gate", "garden.gate", "gate", None, {"autoReleaseTime": 800}),
            w("InfoWidget", "Outdoor temperature", "garden.outdoor", "thermostat", None, SENSOR_TEMP),
            w("ShutterWidget", "Patio awning", "garden.awning", "shutter", None, SHUTTER),
            w("SwitchWidget", "Pool pump", "garden.poolPump", "socket", None, {"mode": "classic"}),
            w("SliderWidget", "Fountain flow", "garden.fountain", "water", None,
              {"min": 0, "max": 100, "step": 5, "suffix": "%"}),
            w("ScenarioWidget", "Water the garden now", "scenario.watering", "scenario"),
        ],
        "garage": [
            w("SwitchWidget", "Light", "garage.light", "lighting-60", "lighting-on", {"mode": "classic"}),
            w("ShutterWidget", "Garage door", "garage.door", "car", None, {"hasPositionButtons": True}),
            w("LockWidget", "Side door", "garage.sideDoor", "lock", None,
              {"hasInfo": False, "password": {"plaintext": "", "isPin": True, "requestMode": "none"}}),
            w("SwitchWidget", "EV charger", "garage.charger", "car", None, {"mode": "classic"}),
            w("ChangeableValueWidget", "Charge current", "garage.chargeLimit", "car", None,
              {"min": 6, "max": 32, "step": 1, "suffix": " A"}),
            w("PinPadWidget", "Keypad", "garage.keypad", "lock", None, {"pinLength": 4}),
            w("TriggerWidget", "Away mode", "garage.away", "alarm"),
            w("InfoWidget", "House power", "garage.housePower", "sensor", None, {"decimals": 0, "suffix": " W"}),
        ],
    }
    return {room: [n for n in nodes if n] for room, nodes in rooms.items()}


ROOMS = [("living", "Living room", "room-living"), ("kitchen", "Kitchen", "room-kitchen"),
         ("master", "Master bedroom", "room-bedroom"), ("kids", "Kids bedroom", "room-bedroom"),
         ("bath", "Bathroom", "room-bathroom"), ("garden", "Garden", "room-garden"),
         ("garage", "Garage", "room-garage")]


def classic_document():
    doc = Document("classic", "Demo House")
    widgets = room_widgets(doc)
    rooms = []
    for key, label, asset in ROOMS:
        extra = []
        if key == "garden":
            extra.append(doc.widget("ImageWidget", "View from the terrace", None, "room-garden",
                                    config={"assetId": "garden-view"}, size={"width": 2, "height": 1}))
        rooms.append(doc.grid(label, asset, widgets[key] + extra, columns=3))
    doc.root("ambients", rooms)
    doc.function_lists(CATEGORIES)
    return doc, rooms


def map_document():
    doc = Document("map", "Demo House (floor plans)")
    ground = {  # component key -> (x, y, width, height) in the 1024 x 768 space
        "living.ceiling": (180, 150, 64, 64), "living.floorLamp": (330, 150, 64, 64),
        "living.ledStrip": (180, 290, 64, 64), "living.shutter": (330, 290, 64, 64),
        "living.thermostat": (420, 220, 64, 64), "living.frontDoor": (500, 620, 64, 64),
        "living.alarm": (580, 620, 64, 64), "kitchen.ceiling": (640, 150, 64, 64),
        "kitchen.cabinet": (780, 150, 64, 64), "kitchen.shutter": (860, 290, 64, 64),
        "kitchen.ovenSocket": (640, 290, 64, 64), "kitchen.smoke": (780, 290, 64, 64),
        "garage.light": (180, 520, 64, 64), "garage.door": (320, 520, 64, 64),
        "garage.charger": (180, 620, 64, 64), "scenario.movie": (420, 120, 64, 64),
    }
    first = {
        "master.ceiling": (200, 150, 64, 64), "master.bedside": (320, 150, 64, 64),
        "master.shutter": (200, 280, 64, 64), "master.thermostat": (320, 280, 64, 64),
        "kids.ceiling": (200, 470, 64, 64), "kids.nightLight": (320, 470, 64, 64),
        "kids.shutter": (200, 600, 64, 64), "kids.setpoint": (320, 600, 64, 64),
        "bath.ceiling": (640, 150, 64, 64), "bath.mirror": (760, 150, 64, 64),
        "bath.fanBoost": (640, 280, 64, 64), "bath.humidity": (760, 280, 64, 64),
        "scenario.goodNight": (680, 580, 64, 64),
    }
    garden = {
        "garden.lights": (160, 160, 64, 64), "garden.irrigation": (320, 160, 64, 64),
        "garden.gate": (860, 620, 64, 64), "garden.outdoor": (480, 160, 64, 64),
        "garden.awning": (160, 360, 64, 64), "garden.poolPump": (480, 360, 64, 64),
        "garden.fountain": (640, 360, 128, 64), "garden.valveLawn": (160, 560, 64, 64),
        "garden.valveHedge": (320, 560, 64, 64), "scenario.watering": (640, 560, 64, 64),
    }

    def labels(entries):
        return [doc.widget("LabelWidget", text, None, "room-living", map_box=box, map_view="only-text")
                for text, box in entries]

    def map_style(background):
        style = {"width": 1024, "height": 768, "backgroundImage": background,
                 "background": {"R": 250, "G": 250, "B": 250, "A": 1, "enabled": True}, "gestures": True}
        return style

    def page(label, asset, boxes, background, label_entries):
        nodes = []
        for room_nodes in room_widgets(doc, boxes).values():
            nodes.extend(room_nodes)
        return doc.grid(label, asset, labels(label_entries) + nodes, columns=1, aspect=(4, 3), mode="classic",
                        map_style=map_style(background))

    pages = [
        page("Ground floor", "room-living", ground, "floorplan-ground",
             [("Living room", (150, 80, 240, 40)), ("Kitchen", (620, 80, 200, 40)), ("Garage", (150, 450, 200, 40))]),
        page("First floor", "room-bedroom", first, "floorplan-first", []),
        page("Garden", "room-garden", garden, None, [("Lawn", (140, 500, 200, 40))]),
    ]
    doc.root("ambients", pages)
    # Every function list of the map user links to widgets on the plans.
    categories = {k: [c for c in v if c in doc.by_component] for k, v in CATEGORIES.items()}
    doc.function_lists(categories)
    return doc, pages


def step(doc, key, value):
    return {"id": ulid(), "type": "Virtual", "active": True, "linkedNodeId": doc.by_component[key],
            "virtualizeBehavior": True, "componentId": COMPONENT_IDS[key], "data": json.dumps({"value": value})}


def pause(ms):
    return {"id": ulid(), "type": "Timer", "active": True, "duration": ms}


def main():
    classic, classic_rooms = classic_document()
    map_doc, map_pages = map_document()

    by_id = {c["id"]: c for c in COMPONENTS}
    by_id[COMPONENT_IDS["scenario.goodNight"]]["config"]["list"] = [
        step(classic, "living.shutter", {"positionSliderValue": 100}),
        step(classic, "master.shutter", {"positionSliderValue": 100}),
        pause(2000),
        step(classic, "living.ceiling", {"switchValue": False}),
        step(classic, "living.ledStrip", {"switch": False}),
        step(classic, "kids.nightLight", {"switch": True}),
    ]
    by_id[COMPONENT_IDS["scenario.goodMorning"]]["config"]["list"] = [
        step(classic, "master.shutter", {"positionSliderValue": 0}),
        step(classic, "kids.shutter", {"positionSliderValue": 0}),
        step(classic, "master.bedside", {"switch": True, "light": {"w": 60, "t": 4000}}),
        pause(1000),
        step(classic, "bath.towelWarmer", True),
    ]

    classic.write("interfaces/house-classic.json", classic_rooms[0], ["logo-house"])
    map_doc.write("interfaces/house-map.json", map_pages[0], ["logo-house"])

    users = [
        {"name": "admin", "label": "Home owner", "enabled": True, "active": True, "deviceAuthorization": "granted",
         "interface": "interfaces/house-classic.json", "interfaceId": ulid()},
        {"name": "anna", "label": "Anna", "enabled": True, "active": True, "deviceAuthorization": "granted",
         "pinHash": pin_hash("2468", b"veltra-sim-anna"),
         "interface": "interfaces/house-map.json", "interfaceId": ulid()},
        {"name": "installer", "label": "Installer", "enabled": True, "active": True,
         "deviceAuthorization": "pending", "interface": "interfaces/house-classic.json", "interfaceId": ulid()},
        {"name": "lodger", "label": "Former lodger", "enabled": False, "active": True,
         "deviceAuthorization": "granted", "interface": "interfaces/house-classic.json", "interfaceId": ulid()},
        {"name": "holiday", "label": "Holiday guest", "enabled": True, "active": False,
         "deviceAuthorization": "granted", "interface": "interfaces/house-classic.json", "interfaceId": ulid()},
    ]
    installation = {
        "format": 1,
        "project": PROJECT,
        "name": "Demo House",
        "apiVersion": 3,
        "buildTime": "2024-05-02T08:00:00.000Z",
        "serverInfo": {"publicIp": "127.0.0.1", "localJanusAddress": "", "remoteJanusAddress": ""},
        "features": {
            "appKeepAlive": True, "widgetCommandUniqueMessageId": True, "appNavigationByLogic": False,
            "componentHistory": False, "serverPosition": False, "serverPositionEditor": False,
            "gridScenarios": False, "behaviorSceneConfig": True, "scenariosHaveTrigger": True,
            "widgetShutterPresets": True, "widgetIrrigationPresets": True, "widgetActionStateTimer": False,
            "peerAccessList": False, "appPassword": True, "scheduleStateComponents": True,
        },
        "users": users,
        "assets": {asset_id: {"file": "assets/" + entry[0], "type": entry[1]} for asset_id, entry in ASSETS.items()},
        "components": COMPONENTS,
    }
    write("installation.json", json.dumps(installation, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
