#!/usr/bin/env python3
"""Writes the level scenes from the table of level parameters below.

content/scenes/Level<N>.json        one mission each: managers, player, HUD, touch buttons, the
                                    mission controller with the scripted walk, the level geometry,
                                    the player's route with its waves, the NPC roster, the soldiers
                                    and their patrol routes, and the level's extras (an ally, a
                                    squad spawner, a drone)
content/templates/Level<N>Hunter.json  the soldier a level's squad spawner sends: the enemy soldier
                                    template (read from templates/SoldierEnemy.json) with the
                                    level's hit points and gun damage

A level is a run of sectors along +Z. Sector k has a firing position F_k with a row of sandbags in
front of it, cover further on and the wave's soldiers 14 to 27 m ahead. Firing positions alternate
between two columns (x = -3 and x = +3); from F_k the player steps sideways into the other column and
walks straight up it to F_k+1, so every leg runs along a lane the cover keeps clear of. Cover and
soldier slots are written for a sector whose lane lies on the +x side and are mirrored for the
others.

Before writing, the geometry is checked: every waypoint, soldier, patrol point and spawn point stands
on the floor, clear of walls and cover; every leg of the player's walk keeps clear of them and enters
no wave trigger but its own. A failed check stops the script with a message and writes nothing.

Everything comes from fixed numbers, so running it again writes the same bytes.
Usage: scripts/make-levels.py [CONTENT_DIR]
"""

import json
import os
import sys

# ---------------------------------------------------------------- the table

# Soldier kinds: G guards its post (standWatch), P patrols a route, W patrols walking a long beat
# across the sector, H hunts the player as soon as its wave is shown.
LEVELS = [
    {
        "name": "Level1",
        "sector": 24.0,       # metres from one firing position to the next
        "npcHealth": 100,     # NpcHealth.hitPoints of every enemy
        "npcDamage": 5,       # NpcGun.damage per shot
        "waves": ["GP", "GPG"],
        "tactics": True,      # AI.tactics of every enemy (cover, alerts, search, flanking)
    },
    {
        "name": "Level2",
        "sector": 24.0,
        "npcHealth": 110,
        "npcDamage": 5,
        "waves": ["GP", "PGW", "GWP"],
        "ally": True,          # a soldier of the player's side who follows on command
        "tactics": True,
    },
    {
        "name": "Level3",
        "sector": 26.0,
        "npcHealth": 125,
        "npcDamage": 5,
        "waves": ["GPW", "PGH", "GPWG"],
        "drone": True,
    },
    {
        "name": "Level4",
        "sector": 26.0,
        "npcHealth": 140,
        "npcDamage": 6,
        "waves": ["GPG", "PHW", "GPGP", "HPGW"],
        # Hunters sent by a squad spawner once the player walks past the alarm on the leg to wave 3.
        "spawner": {"alarmLeg": 2, "total": 4, "maxLiving": 2, "interval": 6.0},
    },
    {
        "name": "Level5",
        "sector": 28.0,
        "npcHealth": 160,
        "npcDamage": 6,
        "waves": ["GPWG", "PHGP", "GWPG", "HGPWG"],
        "spawner": {"alarmLeg": 2, "total": 4, "maxLiving": 2, "interval": 6.0},
        "drone": True,
    },
]

ARENA_HALF_WIDTH = 15.0   # floor from x = -15 to 15
WALL_HEIGHT = 4.0
START_Z = 0.0             # the player starts at (0, 0) facing +Z
FIRST_FIRE_Z = 10.0       # the first firing position
COLUMN_X = 3.0            # firing positions alternate between -3 and +3
TRIGGER_SIZE = [4.0, 3.0, 4.0]
PLAYER_CENTRE = 1.0       # the player object's origin above the floor (2 m capsule)

# Cover of one sector, lane on the +x side (x = +3): (name, x, dz, size x, size y, size z), dz from
# the sector's firing position. Positions are the box centres on the floor.
COVER = [
    ("Sandbags", -3.0, 2.2, 3.2, 0.7, 0.5),
    ("Crate", -6.5, 8.0, 1.5, 1.2, 1.5),
    ("Wall", 8.0, 10.5, 4.0, 2.6, 0.6),
    ("Crates", 0.0, 13.0, 1.6, 2.0, 1.6),
    ("LongWall", -9.5, 15.5, 5.0, 2.6, 0.6),
    ("Barrels", 11.0, 15.0, 1.2, 1.0, 1.2),
    ("Container", 7.5, 21.5, 2.4, 2.6, 5.0),
    ("Crate2", -3.5, 19.0, 1.4, 1.4, 1.4),
]

# ---------------------------------------------------------------- the look
# What the renderer draws the geometry with, by the last word of the object's name found here:
# (colour, material). The material gives the pattern (plain, concrete, brick, wood, metal, ground,
# sand, cloth) and the colour tints it, so textured surfaces take light tints. A level's "surfaces"
# entry replaces entries of this table for that level.
SURFACES = {
    "Floor": ("#C9B79A", "ground"), "Wall": ("#B4B2AC", "concrete"), "Sandbags": ("#C8B98A", "cloth"),
    "Crate": ("#D9B48A", "wood"), "Crates": ("#C9A27A", "wood"), "Crate2": ("#D9B48A", "wood"),
    "LongWall": ("#C4A59A", "brick"), "Barrels": ("#B8463A", "metal"), "Container": ("#5E86A6", "metal"),
    "Pillar": ("#A8A6A0", "concrete"), "Lintel": ("#A8A6A0", "concrete"),
}

# Each level's light: the sun (direction towards it, colour), the ambient light from sky and ground,
# the sky's gradient and the fog. The player looks along +Z, so a sun with a negative z stands behind
# him and throws the shadows ahead, where he looks. Written as one SceneLook component on "Look".
LOOKS = {
    "Level1": {"name": "morning", "sunDirection": [0.55, 0.62, -0.56], "sunColor": "#F2DDB8",
               "skyAmbient": "#7A8DA8", "groundAmbient": "#5E5244", "skyTop": "#3F74C2",
               "skyHorizon": "#C4D6E6", "fogColor": "#C4D6E6", "fogDensity": 0.006},
    "Level2": {"name": "desert noon", "sunDirection": [-0.3, 0.9, -0.3], "sunColor": "#FFF0D2",
               "skyAmbient": "#8C98AA", "groundAmbient": "#7A6A50", "skyTop": "#4A86D0",
               "skyHorizon": "#E8DCC4", "fogColor": "#E4D8BE", "fogDensity": 0.008,
               "surfaces": {"Floor": ("#E6CFA0", "sand"), "Wall": ("#D8C4A0", "concrete")}},
    "Level3": {"name": "overcast", "sunDirection": [0.3, 0.75, -0.6], "sunColor": "#A8A8A4",
               "skyAmbient": "#8E949C", "groundAmbient": "#5A5A56", "skyTop": "#7C8896",
               "skyHorizon": "#B8BEC4", "fogColor": "#B0B6BC", "fogDensity": 0.014,
               "surfaces": {"Wall": ("#B0A49C", "brick")}},
    "Level4": {"name": "dusk", "sunDirection": [-0.62, 0.3, -0.72], "sunColor": "#FFB070",
               "skyAmbient": "#6A6488", "groundAmbient": "#4A3A34", "skyTop": "#2C3C78",
               "skyHorizon": "#F0A878", "fogColor": "#C89078", "fogDensity": 0.009,
               "surfaces": {"Floor": ("#B8A488", "ground")}},
    "Level5": {"name": "industrial evening", "sunDirection": [0.7, 0.42, -0.58], "sunColor": "#F8C890",
               "skyAmbient": "#6C7890", "groundAmbient": "#463E38", "skyTop": "#34508A",
               "skyHorizon": "#D8B89C", "fogColor": "#B4A69C", "fogDensity": 0.011,
               "surfaces": {"Wall": ("#A09C98", "metal"), "Floor": ("#A8A29A", "concrete")}},
}


def look_object(level_name):
    """The level's SceneLook, or None for a level without an entry (the renderer's default look)."""
    look = LOOKS.get(level_name)
    if not look:
        return None
    fields = {k: v for k, v in look.items() if k not in ("name", "surfaces")}
    return {"name": "Look", "components": [dict({"type": "SceneLook"}, **fields)]}


def surface(level_name, kind):
    """(colour, material) of a kind of geometry in a level."""
    return LOOKS.get(level_name, {}).get("surfaces", {}).get(kind, SURFACES[kind])


# Soldier slots of one sector (x, dz), taken in turn through the level, each with the patrol beat of a
# P soldier there (offsets from the slot; the first point is the slot itself). Soldiers face the
# player (yaw 180).
SLOTS = [
    {"at": (-6.0, 21.0), "beat": [(0, 0), (-4, 3), (-1, 5)]},
    {"at": (4.5, 17.0), "beat": [(0, 0), (6, 1), (5, -1.5)]},
    {"at": (-1.0, 24.0), "beat": [(0, 0), (-5, 2), (-7, -1)]},
    {"at": (11.0, 25.0), "beat": [(0, 0), (1, -5), (-2, -7)]},
    {"at": (-11.0, 22.0), "beat": [(0, 0), (2, 4), (5, 4)]},
    {"at": (2.0, 21.0), "beat": [(0, 0), (-3, 5), (3, 4)]},
    {"at": (-7.0, 26.5), "beat": [(0, 0), (3, 0), (0, -3)]},
    {"at": (12.0, 18.5), "beat": [(0, 0), (0, 4), (-2, 1)]},
    {"at": (-12.0, 18.0), "beat": [(0, 0), (0, 5), (2, 3)]},
]
# The long beat of a W soldier: across the whole sector and back.
WALK = [(-12.0, 23.0), (-2.0, 25.5), (12.0, 23.5), (2.0, 18.5)]

# Clearances, metres: a box edge from a path of the player (0.4 body and the mesh's band around
# walls), from a soldier or patrol point, and from the arena's walls.
PATH_CLEARANCE = 0.6
STAND_CLEARANCE = 0.6
WALL_CLEARANCE = 1.0

MISSION_TEXTS = {
    "startingInfoHeading": "MISSION BRIEFING",
    "startingInfoMsg": "You are moved from cover to cover.\nDrag to aim and tap FIRE to shoot.\n"
                       "Clear every wave of soldiers: headshots pay a bonus.",
    "gameEndHeading": "ALL MISSIONS CLEAR",
    "gameEndMsg": "You cleared every mission.\nMore operations are on the way!",
    "moreGamesLink": "https://www.example.com/missionfps/more-games",
}

# ---------------------------------------------------------------- building


class LevelError(Exception):
    pass


def r(v):
    """Rounds a coordinate for the file: whole numbers stay whole."""
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def vec(*vs):
    return [r(v) for v in vs]


class Level:
    def __init__(self, spec):
        self.spec = spec
        self.name = spec["name"]
        self.waves = spec["waves"]
        self.sector = spec["sector"]
        n = len(self.waves)
        if not 2 <= n <= 4:
            raise LevelError(f"{self.name}: {n} waves; a level has two to four")
        # Firing positions, alternating columns; the lane of sector k leads to F_k+1.
        self.fire = []
        for k in range(n):
            side = -1 if k % 2 == 0 else 1
            self.fire.append((side * COLUMN_X, FIRST_FIRE_Z + k * self.sector))
        self.length_end = self.fire[-1][1] + 32.0
        self.boxes = []  # (name, centre x, centre y, centre z, sx, sy, sz, layer)
        self.build_geometry()

    # Mirrors a sector-local x (lane on +x) into sector k.
    def mirror(self, k):
        return 1 if self.fire[k][0] < 0 else -1

    def local(self, k, x, dz):
        m = self.mirror(k)
        return (x * m, self.fire[k][1] + dz)

    def build_geometry(self):
        z0, z1 = START_Z - 8.0, self.length_end
        w = ARENA_HALF_WIDTH
        length = z1 - z0
        cz = (z0 + z1) / 2
        self.floor = (0.0, -0.5, cz, 2 * w + 2.0, 1.0, length + 2.0)
        self.walls = [
            ("WallWest", -w - 0.5, WALL_HEIGHT / 2, cz, 1.0, WALL_HEIGHT, length + 2.0),
            ("WallEast", w + 0.5, WALL_HEIGHT / 2, cz, 1.0, WALL_HEIGHT, length + 2.0),
            ("WallSouth", 0.0, WALL_HEIGHT / 2, z0 - 0.5, 2 * w, WALL_HEIGHT, 1.0),
            ("WallNorth", 0.0, WALL_HEIGHT / 2, z1 + 0.5, 2 * w, WALL_HEIGHT, 1.0),
        ]
        self.z_range = (z0, z1)
        for k in range(len(self.waves)):
            for name, x, dz, sx, sy, sz in COVER:
                px, pz = self.local(k, x, dz)
                if pz + sz / 2 > z1 - WALL_CLEARANCE:
                    continue
                self.boxes.append((f"S{k + 1} {name}", px, sy / 2, pz, sx, sy, sz))
        # A gate at the far end, behind the last wave: two pillars and a lintel the player never
        # reaches (the lintel is high enough to leave the floor under it walkable).
        zg = z1 - 3.0
        self.boxes.append(("Gate Pillar West", -5.0, 2.0, zg, 1.0, 4.0, 1.0))
        self.boxes.append(("Gate Pillar East", 5.0, 2.0, zg, 1.0, 4.0, 1.0))

    # ---- checks ----

    def inflated(self, box, margin):
        _, x, _, z, sx, _, sz = box
        return (x - sx / 2 - margin, x + sx / 2 + margin, z - sz / 2 - margin, z + sz / 2 + margin)

    def check_point(self, what, p, margin):
        x, z = p
        w = ARENA_HALF_WIDTH - WALL_CLEARANCE
        if not (-w <= x <= w and self.z_range[0] + WALL_CLEARANCE <= z <= self.z_range[1] - WALL_CLEARANCE):
            raise LevelError(f"{self.name}: {what} at ({x}, {z}) is off the floor or too close to a wall")
        for box in self.boxes:
            x0, x1, z0, z1 = self.inflated(box, margin)
            if x0 < x < x1 and z0 < z < z1:
                raise LevelError(f"{self.name}: {what} at ({x}, {z}) stands in or against {box[0]}")

    @staticmethod
    def segment_hits_rect(a, b, rect):
        """True when the segment a-b passes through the axis-aligned rectangle (Liang-Barsky)."""
        x0, x1, z0, z1 = rect
        t0, t1 = 0.0, 1.0
        dx, dz = b[0] - a[0], b[1] - a[1]
        for p, q in ((-dx, a[0] - x0), (dx, x1 - a[0]), (-dz, a[1] - z0), (dz, z1 - a[1])):
            if p == 0:
                if q < 0:
                    return False
            else:
                t = q / p
                if p < 0:
                    t0 = max(t0, t)
                else:
                    t1 = min(t1, t)
                if t0 > t1:
                    return False
        return True

    def check_segment(self, what, a, b, triggers_to_avoid):
        for box in self.boxes:
            if self.segment_hits_rect(a, b, self.inflated(box, PATH_CLEARANCE)):
                raise LevelError(f"{self.name}: {what} from {a} to {b} runs into {box[0]}")
        for name, (tx, tz), (sx, sz) in triggers_to_avoid:
            rect = (tx - sx / 2 - 0.4, tx + sx / 2 + 0.4, tz - sz / 2 - 0.4, tz + sz / 2 + 0.4)
            if self.segment_hits_rect(a, b, rect):
                raise LevelError(f"{self.name}: {what} from {a} to {b} crosses the trigger of {name}")

    # ---- the player's route ----

    def route(self):
        """The route's waypoints in order: (name, (x, z), wave index or None)."""
        points = []
        for k, f in enumerate(self.fire):
            if k > 0:
                prev = self.fire[k - 1]
                points.append((f"Step {k}", (f[0], prev[1] + 0.5), None))
            points.append((f"Wave {k + 1}", f, k))
        return points

    def alarm(self):
        sp = self.spec.get("spawner")
        if not sp:
            return None
        leg = sp["alarmLeg"]
        if not 1 <= leg < len(self.waves):
            raise LevelError(f"{self.name}: the alarm sits on leg {leg}, outside 1 to {len(self.waves) - 1}")
        lane_x = self.fire[leg][0]
        z = (self.fire[leg - 1][1] + self.fire[leg][1]) / 2
        return (lane_x, z)

    def check_route(self):
        pts = [("Start", (0.0, START_Z), None)] + self.route()
        triggers = [(f"wave {k + 1}", f, (TRIGGER_SIZE[0], TRIGGER_SIZE[2])) for k, f in enumerate(self.fire)]
        alarm = self.alarm()
        for name, p, _ in pts:
            self.check_point(f"waypoint {name}", p, PATH_CLEARANCE)
        # Each leg ends at its wave: it may enter that wave's trigger and those already fired, never a
        # later one.
        wave_of_leg = 0
        for (na, a, _), (nb, b, wb) in zip(pts, pts[1:]):
            avoid = [t for i, t in enumerate(triggers) if i > wave_of_leg]
            if alarm and wave_of_leg != self.spec["spawner"]["alarmLeg"]:
                avoid.append(("the alarm", alarm, (4.0, 2.0)))
            self.check_segment(f"the walk {na} -> {nb}", a, b, avoid)
            if wb is not None:
                wave_of_leg += 1

    # ---- soldiers ----

    def soldiers(self):
        """Every placed soldier: dict(name, wave, kind, at, yaw, route points or None)."""
        out = []
        slot = 0
        for k, kinds in enumerate(self.waves):
            for i, kind in enumerate(kinds):
                s = SLOTS[slot % len(SLOTS)]
                slot += 1
                at = self.local(k, *s["at"])
                soldier = {"name": f"W{k + 1} {kind_name(kind)} {i + 1}", "wave": k, "kind": kind, "at": at,
                           "yaw": 180, "route": None}
                if kind == "P":
                    soldier["route"] = [self.local(k, s["at"][0] + dx, s["at"][1] + dz) for dx, dz in s["beat"]]
                elif kind == "W":
                    soldier["route"] = [self.local(k, x, dz) for x, dz in WALK]
                    soldier["at"] = soldier["route"][0]
                out.append(soldier)
        return out

    def check_soldiers(self, soldiers):
        for s in soldiers:
            self.check_point(s["name"], s["at"], STAND_CLEARANCE)
            for j, p in enumerate(s["route"] or []):
                self.check_point(f"patrol point {j + 1} of {s['name']}", p, STAND_CLEARANCE)
        seen = {}
        for s in soldiers:
            key = (round(s["at"][0], 1), round(s["at"][1], 1))
            if key in seen:
                raise LevelError(f"{self.name}: {s['name']} and {seen[key]} stand on the same spot")
            seen[key] = s["name"]

    # ---- the scene ----

    def box_object(self, name, x, y, z, sx, sy, sz, layer=0):
        """A static box; layer 0 (level geometry) is the objects' default and left out."""
        o = {"name": name}
        if layer:
            o["layer"] = layer
        o["position"] = vec(x, y, z)
        o["components"] = [{"type": "BoxCollider", "size": vec(sx, sy, sz)}]
        words = ["Wall" if w.startswith("Wall") else w for w in reversed(name.split())]  # WallWest: Wall
        kind = next((w for w in words if w in SURFACES), None)
        if kind:
            colour, material = surface(self.name, kind)
            o["components"].append({"type": "ShapeColor", "color": colour, "material": material})
        return o

    def scene(self):
        self.check_route()
        soldiers = self.soldiers()
        self.check_soldiers(soldiers)
        objects = [{"template": "templates/Managers"}]
        # The player comes before the HUD: the HUD reads the weapon set the player finds when woken.
        objects.append({"template": "templates/Player", "position": vec(0, 0, START_Z), "rotation": vec(0, 0, 0)})
        objects.append({"template": "templates/HUD"})
        objects.append({"template": "templates/TouchControls"})
        mission = {"type": "LevelManager",
                   "popupTemplate": "templates/Popup",
                   "levelClearScreenTemplate": "templates/LevelClearScreen",
                   "levelFailScreenTemplate": "templates/LevelFailScreen"}
        mission.update(MISSION_TEXTS)
        mission["inGameBGMusicVolume"] = 0.2
        objects.append({"name": "LevelManager",
                        "components": [{"type": "PlayerAutoMovement", "distanceThreshold": 1.5, "lookSpeed": 0.5},
                                       mission]})

        # Level geometry: the floor (ground layer) and walls and cover (level geometry layer); both are
        # baked into the navigation mesh.
        fx, fy, fz, fsx, fsy, fsz = self.floor
        geometry = [self.box_object("Floor", fx, fy, fz, fsx, fsy, fsz, layer=10)]
        for name, x, y, z, sx, sy, sz in self.walls:
            geometry.append(self.box_object(name, x, y, z, sx, sy, sz))
        for name, x, y, z, sx, sy, sz in self.boxes:
            geometry.append(self.box_object(name, x, y, z, sx, sy, sz))
        zg = self.z_range[1] - 3.0
        geometry.append(self.box_object("Gate Lintel", 0.0, 4.5, zg, 11.0, 1.0, 1.0))
        objects.append({"name": "Level", "children": geometry})
        look = look_object(self.name)
        if look:
            objects.append(look)

        # The player's route: its direct children in order; the firing positions carry the waves.
        route_children = []
        for name, (x, z), wave in self.route():
            wp = {"name": name, "position": vec(x, PLAYER_CENTRE, z)}
            if wave is not None:
                wp["layer"] = 2  # the trigger volume must not stop sight or shots
                wp["components"] = [
                    {"type": "BoxCollider", "isTrigger": True, "size": vec(*TRIGGER_SIZE)},
                    {"type": "SpawnTrigger",
                     "npcsToTrigger": ["/" + s["name"] for s in soldiers if s["wave"] == wave]},
                ]
            route_children.append(wp)
        objects.append({"name": "PlayerWaypoints", "components": [{"type": "WaypointRoute"}],
                        "children": route_children})
        objects.append({"name": "NPC Manager", "components": [{"type": "NpcRoster"}]})

        # Patrol routes of the soldiers, each a route object whose children are its points.
        routes = []
        for s in soldiers:
            if not s["route"]:
                continue
            routes.append({"name": s["name"] + " Beat", "components": [{"type": "WaypointRoute"}],
                           "children": [{"name": f"P{j + 1}", "position": vec(x, 0, z)}
                                        for j, (x, z) in enumerate(s["route"])]})
        if routes:
            objects.append({"name": "NpcRoutes", "children": routes})

        for s in soldiers:
            objects.append(self.soldier_object(s))

        if self.spec.get("ally"):
            objects.append(self.ally_object())
        if self.spec.get("spawner"):
            objects.extend(self.spawner_objects())
        if self.spec.get("drone"):
            objects.append(self.drone_route())
            objects.append(self.drone_object())
        return {"kind": "scene", "objects": objects}

    def enemy_overrides(self):
        return {"NpcHealth.hitPoints": self.spec["npcHealth"], "NpcGun.damage": self.spec["npcDamage"]}

    def soldier_object(self, s):
        o = {"template": "templates/SoldierEnemy", "name": s["name"],
             "position": vec(s["at"][0], 0, s["at"][1]), "rotation": vec(0, s["yaw"], 0)}
        ov = self.enemy_overrides()
        if s["kind"] == "G":
            ov["AI.standWatch"] = True
        elif s["kind"] in ("P", "W"):
            ov["AI.waypointRoute"] = "/NpcRoutes/" + s["name"] + " Beat"
            ov["AI.firstWaypoint"] = 1
            ov["AI.walkOnPatrol"] = True
        elif s["kind"] == "H":
            ov["AI.huntPlayer"] = True
        if self.spec.get("tactics") and s["kind"] != "H":
            ov["AI.tactics"] = True
        o["overrides"] = ov
        return o

    def ally_object(self):
        # Starts beside the player and follows him; the use command makes him hold his ground or
        # follow again. Tough, so that the waves rarely kill him.
        at = (1.8, START_Z - 1.5)
        self.check_point("the ally", at, STAND_CLEARANCE)
        return {"template": "templates/SoldierAlly", "name": "Ally Sergeant",
                "position": vec(at[0], 0, at[1]), "rotation": vec(0, 0, 0),
                "overrides": {"NpcHealth.hitPoints": 400, "AI.standWatch": True, "AI.followOnUse": True,
                              "AI.followPlayer": True}}

    def spawner_objects(self):
        sp = self.spec["spawner"]
        alarm = self.alarm()
        z_far = self.z_range[1] - 6.0
        points = [(-11.0, z_far), (11.0, z_far), (0.0, z_far - 2.0)]
        out = []
        for j, p in enumerate(points):
            self.check_point(f"hunter spawn point {j + 1}", p, STAND_CLEARANCE)
            out.append({"name": f"Hunter Spawn {j + 1}", "position": vec(p[0], 0, p[1]),
                        "rotation": vec(0, 180, 0)})
        # Inactive until the alarm shows it: it starts spawning when first shown.
        out.append({"name": "Hunter Squad", "active": False,
                    "position": vec(0, 0, z_far),
                    "components": [{"type": "SquadSpawner",
                                    "npcTemplates": ["templates/" + self.hunter_template_name()],
                                    "spawnPoints": [f"/Hunter Spawn {j + 1}" for j in range(len(points))],
                                    "huntPlayer": True, "spawnOnStart": True,
                                    "maxLiving": sp["maxLiving"], "totalToSpawn": sp["total"],
                                    "spawnInterval": sp["interval"]}]})
        # The alarm: a volume across the lane of the leg to the wave after it. Not a child of the
        # player's route, so it is no wave.
        out.append({"name": "Hunter Alarm", "layer": 2, "position": vec(alarm[0], PLAYER_CENTRE, alarm[1]),
                    "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(4.0, 3.0, 2.0)},
                                   {"type": "SpawnTrigger", "npcsToTrigger": ["/Hunter Squad"]}]})
        return out

    def hunter_template_name(self):
        return self.name + "Hunter"

    def hunter_template(self, soldier):
        """The spawner's soldier: the enemy soldier template with this level's hit points and gun damage
        (a spawner cannot override fields, and a template's root cannot be a template copy)."""
        data = json.loads(json.dumps(soldier))
        root = data["object"]
        root["name"] = self.hunter_template_name()
        found = set()
        for c in root.get("components", []):
            if c.get("type") == "NpcHealth":
                c["hitPoints"] = self.spec["npcHealth"]
                found.add("NpcHealth")
            elif c.get("type") == "NpcGun":
                c["damage"] = self.spec["npcDamage"]
                found.add("NpcGun")
        if found != {"NpcHealth", "NpcGun"}:
            raise LevelError(f"{self.name}: the enemy soldier template has no {sorted({'NpcHealth', 'NpcGun'} - found)}")
        return data

    def drone_route(self):
        z0, z1 = self.fire[0][1], self.fire[-1][1] + 20.0
        pts = [(-10.0, z0), (10.0, z0 + 6.0), (10.0, z1), (-10.0, z1 - 6.0)]
        return {"name": "Drone Loop", "components": [{"type": "WaypointRoute"}],
                "children": [{"name": f"D{j + 1}", "position": vec(x, 14, z)} for j, (x, z) in enumerate(pts)]}

    def drone_object(self):
        # A watching drone circling high over the level; on the ignore-ray-casts layer, so it stops no
        # sight line and no shot, and a sphere, so it is no part of the navigation mesh.
        return {"name": "Drone", "layer": 2, "position": vec(-10, 14, self.fire[0][1]),
                "components": [{"type": "SphereCollider", "radius": 0.6},
                               {"type": "FollowWaypoints", "waypointRoute": "/Drone Loop", "speed": 5.0,
                                "rotationSpeed": 1.2, "distanceThreshold": 0.5}]}


def kind_name(kind):
    return {"G": "Guard", "P": "Patrol", "W": "Walker", "H": "Hunter"}[kind]


# ---------------------------------------------------------------- writing

def dump(value, indent=0):
    """JSON with whatever fits on one line there written on one line, everything else indented."""
    pad = "  " * indent
    one = json.dumps(value, ensure_ascii=False)
    if not isinstance(value, (dict, list)) or len(one) + len(pad) <= 120:
        return one
    if isinstance(value, dict):
        items = [f'{pad}  {json.dumps(k)}: {dump(v, indent + 1).lstrip()}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [pad + "  " + dump(e, indent + 1).lstrip() for e in value]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    soldier_path = os.path.join(content, "templates", "SoldierEnemy.json")
    try:
        with open(soldier_path, encoding="utf-8") as f:
            soldier = json.load(f)
    except (OSError, ValueError) as e:
        print(f"make-levels: {soldier_path}: {e}", file=sys.stderr)
        return 1
    files = {}
    try:
        for spec in LEVELS:
            level = Level(spec)
            files[os.path.join("scenes", spec["name"] + ".json")] = level.scene()
            if spec.get("spawner"):
                files[os.path.join("templates", level.hunter_template_name() + ".json")] = level.hunter_template(soldier)
    except LevelError as e:
        print(f"make-levels: {e}", file=sys.stderr)
        return 1
    for rel, data in files.items():
        with open(os.path.join(content, rel), "w", encoding="utf-8") as f:
            f.write(dump(data) + "\n")
        print(f"wrote {rel}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
