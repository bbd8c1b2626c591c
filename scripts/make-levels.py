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

A level is a run of sectors along +Z, all of one place (an outpost yard, a warehouse, village
streets, rooftops, an industrial site: PLACES below), each place with its own cover, decks and stairs,
props and soldier slots, and each level with its own light (LOOKS). Sector k has a firing position F_k
with low cover in front of it, cover further on and the wave's soldiers 14 to 27 m ahead. Firing positions alternate
between two columns (x = -3 and x = +3); from F_k the player steps sideways into the other column and
walks straight up it to F_k+1, so every leg runs along a lane the cover keeps clear of. Cover and
soldier slots are written for a sector whose lane lies on the +x side and are mirrored for the
others.

Before writing, the geometry is checked: every waypoint, soldier, patrol point and spawn point stands
on the floor or on a deck, clear of walls and cover; every leg of the player's walk keeps clear of them and enters
no wave trigger but its own. A failed check stops the script with a message and writes nothing.

Everything comes from fixed numbers, so running it again writes the same bytes.
Usage: scripts/make-levels.py [CONTENT_DIR]
"""

import json
import os
import sys

# ---------------------------------------------------------------- the table

# Soldier kinds: G guards its post (standWatch), P patrols a route, W patrols walking a long beat
# across the sector, H hunts the player as soon as its wave is shown, M is a marksman guarding his post
# with a scoped rifle (MARKSMAN below). A kind in lower case is shown with its wave but not sent running
# to the player: it keeps to its post or route until it sees or hears him (the wave's npcsToHold).
LEVELS = [
    {
        "name": "Level1",
        "place": "outpost",
        "sector": 24.0,       # metres from one firing position to the next
        "npcHealth": 72,     # NpcHealth.hitPoints of every enemy
        "npcDamage": 4,       # NpcGun.damage per shot
        # "npcSpread": degrees, NpcGun.spread of every enemy (the template's when left out)
        # The marksman on the watchtower: his shot comes before anyone can stop him, so he is the risk
        # a quick player meets as well as a slow one; the riflemen hardly ever fail a player here.
        "waves": ["mP", "GpG"],
        "tactics": True,      # AI.tactics of every enemy but hunters and marksmen (cover, alerts, search, flanking)
    },
    {
        "name": "Level2",
        "place": "warehouse",
        "sector": 24.0,
        "npcHealth": 62,
        "npcDamage": 4,
        # A marksman stands guard in the second wave, a little surer of his shot than the one on
        # level 1's tower.
        "waves": ["gP", "pMw", "gWp"],
        "marksmanSpread": 5.0,
        "ally": True,          # a soldier of the player's side who follows on command
        "tactics": True,
    },
    {
        "name": "Level3",
        "place": "village",
        "sector": 26.0,
        "npcHealth": 140,
        "npcDamage": 6,
        "tactics": True,
        "waves": ["gpW", "PgH", "GpwG"],
        "drone": True,
    },
    {
        "name": "Level4",
        "place": "rooftops",
        "sector": 26.0,
        "npcHealth": 102,
        "npcDamage": 4,
        "npcSpread": 2.7,
        "tactics": True,
        "waves": ["gPg", "pHw", "GpP", "HpG"],
        # Hunters sent by a squad spawner once the player walks past the alarm on the leg to wave 3.
        "spawner": {"alarmLeg": 2, "total": 2, "maxLiving": 2, "interval": 6.0},
    },
    {
        "name": "Level5",
        "place": "industrial",
        "sector": 28.0,
        "npcHealth": 130,
        "npcDamage": 4,
        "tactics": True,
        "waves": ["gPw", "pHgP", "GwP", "HgP"],
        "spawner": {"alarmLeg": 2, "total": 2, "maxLiving": 2, "interval": 6.0},
        "drone": True,
    },
]

# The marksman: one aimed shot that takes a full health bar, fired soon after his wave shows, then a
# long wait while he works the bolt and finds his target again, by when the player has dealt with him.
# Tough enough not to drop before that first shot, so whether it tells is luck, the same for a quick
# player as for a slow one. He keeps to his post and takes no cover (no tactics). A level may set
# "marksmanSpread" (degrees) for how often that shot tells.
MARKSMAN = {"NpcHealth.hitPoints": 150, "NpcGun.damage": 100, "NpcGun.burstShots": 1, "NpcGun.spread": 6.0,
            "AI.shotDuration": 20.0}

START_Z = 0.0             # the player starts at (0, 0) facing +Z
FIRST_FIRE_Z = 10.0       # the first firing position
COLUMN_X = 3.0            # firing positions alternate between -3 and +3
TRIGGER_SIZE = [4.0, 3.0, 4.0]
PLAYER_CENTRE = 1.0       # the player object's origin above the floor (2 m capsule)
HEADROOM = 2.2            # a box whose underside is at least this high above a floor leaves it walkable
STEP_RISE = 0.3           # stairs: the navigation mesh climbs up to 0.4 m a step
STEP_RUN = 0.45


def stairs(name, x, z, top, width, direction):
    """Solid steps from the floor up to a deck of height `top` whose edge is at (x, z): the steps run
    away from the deck along `direction` ("-z", "+z", "-x" or "+x"), the lowest farthest out; `x` is
    the middle of the flight across it. Each step is one box standing on the floor."""
    n = max(1, int(round(top / STEP_RISE)))
    rise = top / n
    out = []
    for j in range(1, n):
        # Step j (top j * rise) stands (n - j) runs out from the deck edge.
        d = (n - j - 0.5) * STEP_RUN
        h = j * rise
        if direction[1] == "z":
            s = -1 if direction[0] == "-" else 1
            out.append((f"{name} Step{j}", x, z + s * d, width, h, STEP_RUN))
        else:
            s = -1 if direction[0] == "-" else 1
            out.append((f"{name} Step{j}", x + s * d, z, STEP_RUN, h, width))
    return out


# Each place is one kind of sector, written for a sector whose lane lies on the +x side: the firing
# position F at (-3, 0) with cover right in front of it, the lane at x = +3 up to the next firing
# position at (+3, sector), and the soldiers ahead. Boxes are (name, x, dz, size x, size y, size z)
# standing on the floor, or with a seventh number, the height of their underside (decks, roofs, pipes
# overhead). A box named "... Deck" can be stood on: soldier slots and beat points given with a height
# stand on one. "props" are boxes written once for the whole level, in level coordinates along the
# arena (z from the start); "backdrop" boxes stand outside the walls on the ignore-ray-casts layer,
# drawn but neither baked into the navigation mesh nor in the way of a shot.
#
# Slots: soldier i of a wave stands on slot i of its place; "beat" is the route of a P soldier there
# (the first point is the slot itself), "walk" the long beat of a W soldier across the sector.
PLACES = {
    # An outpost yard: sandbags, a fence, tents, a watchtower with a guard on it, a container.
    "outpost": {
        "halfWidth": 15.0, "wallHeight": 3.0,
        "cover": [
            ("Sandbags", -3.0, 2.2, 3.2, 0.7, 0.5),
            ("Fence", -10.5, 8.5, 7.0, 1.5, 0.3),
            ("Crate", -5.5, 9.0, 1.5, 1.2, 1.5),
            ("Barrels", 7.0, 8.0, 1.2, 1.0, 1.2),
            ("Crates", 0.0, 13.0, 1.6, 1.8, 1.6),
            ("Tower Deck", 10.0, 17.5, 3.2, 0.3, 3.2, 2.1),
            ("Tower Post", 8.55, 18.95, 0.3, 2.1, 0.3), ("Tower Post", 11.45, 18.95, 0.3, 2.1, 0.3),
            ("Tower Roof", 10.0, 17.5, 3.6, 0.2, 3.6, 4.7),
            ("Tower Pole", 8.55, 18.95, 0.2, 2.3, 0.2, 2.4), ("Tower Pole", 11.45, 18.95, 0.2, 2.3, 0.2, 2.4),
            ("Tent", -10.5, 20.0, 4.0, 2.2, 3.0),
            ("Crate2", -3.5, 19.0, 1.4, 1.4, 1.4),
        ] + stairs("Tower", 10.0, 15.9, 2.4, 2.0, "-z"),
        "slots": [
            {"at": (10.0, 18.0, 2.4), "beat": [(10.0, 18.0, 2.4), (10.0, 10.5), (6.0, 12.0)]},
            {"at": (4.5, 16.5), "beat": [(4.5, 16.5), (6.5, 22.0), (4.5, 24.5)]},
            {"at": (-6.5, 21.0), "beat": [(-6.5, 21.0), (-7.0, 15.5), (-3.0, 15.5)]},
            {"at": (-1.0, 24.0), "beat": [(-1.0, 24.0), (-6.0, 25.5), (-8.0, 23.5)]},
            {"at": (13.0, 23.0), "beat": [(13.0, 23.0), (13.0, 13.0), (11.5, 10.0)]},
        ],
        "walk": [(-12.0, 24.0), (-2.0, 26.0), (12.0, 24.5), (2.0, 18.5)],
    },
    # A warehouse: tall metal walls, roof trusses overhead, shelving racks making aisles, a catwalk on
    # the west wall reached by stairs, pallets and crates.
    "warehouse": {
        "halfWidth": 14.0, "wallHeight": 7.0,
        "cover": [
            ("Pallets", -3.0, 2.2, 3.0, 0.9, 1.0),
            ("Rack", -8.0, 11.0, 1.2, 3.2, 7.0),
            ("Rack", 9.0, 9.5, 1.2, 3.2, 6.0),
            ("Crate", -4.5, 8.0, 1.4, 1.4, 1.4),
            ("Crates", 0.5, 13.0, 1.6, 1.6, 1.6),
            ("Catwalk Deck", -12.0, 18.0, 3.0, 0.3, 10.0, 2.7),
            ("Container", 7.0, 19.5, 2.4, 2.6, 5.0),
            ("Pallets", -3.0, 19.5, 1.4, 1.2, 1.4),
        ] + stairs("Catwalk", -12.0, 13.0, 3.0, 2.0, "-z"),
        "slots": [
            {"at": (-12.0, 19.0, 3.0), "beat": [(-12.0, 19.0, 3.0), (-12.0, 22.0, 3.0), (-12.0, 14.5, 3.0)]},
            {"at": (5.0, 15.5), "beat": [(5.0, 15.5), (11.5, 15.5), (11.5, 23.0)]},
            {"at": (-6.0, 22.5), "beat": [(-6.0, 22.5), (-6.0, 16.0), (-1.0, 16.5)]},
            {"at": (0.5, 25.0), "beat": [(0.5, 25.0), (-5.0, 26.5), (-8.0, 25.0)]},
            {"at": (11.5, 22.0), "beat": [(11.5, 22.0), (11.5, 13.0), (6.0, 12.0)]},
        ],
        "walk": [(-8.0, 24.5), (-1.0, 26.0), (11.0, 24.5), (1.0, 17.0)],
        # Trusses under the roof, across the hall every 6 m.
        "trusses": {"every": 6.0, "y": 6.2},
    },
    # Village streets: houses with roofs along both sides, a garden wall, a cart, a well, a market
    # stall and hay.
    "village": {
        "halfWidth": 15.0, "wallHeight": 3.5,
        "cover": [
            ("Barricade", -3.0, 2.2, 3.2, 0.9, 0.5),
            ("House", -11.5, 9.0, 6.0, 4.5, 7.0), ("House Roof", -11.5, 9.0, 6.6, 0.8, 7.6, 4.5),
            ("Cart", 6.5, 8.5, 1.6, 1.2, 2.6),
            ("Well", -1.0, 12.5, 1.6, 1.0, 1.6),
            ("Stall", 6.5, 14.0, 2.6, 1.1, 1.4), ("Stall Awning", 6.5, 14.0, 2.8, 0.15, 1.8, 2.3),
            ("GardenWall", -6.0, 16.5, 5.0, 1.2, 0.4),
            ("House", 11.5, 19.0, 6.0, 4.5, 8.0), ("House Roof", 11.5, 19.0, 6.6, 0.8, 8.6, 4.5),
            ("Hay", -4.0, 21.5, 1.4, 1.0, 1.4),
            ("House", -11.0, 24.0, 7.0, 5.0, 5.0), ("House Roof", -11.0, 24.0, 7.6, 0.8, 5.6, 5.0),
        ],
        "slots": [
            {"at": (-6.5, 19.0), "beat": [(-6.5, 19.0), (-7.5, 14.0), (-4.0, 13.5)]},
            {"at": (5.0, 17.5), "beat": [(5.0, 17.5), (7.5, 11.5), (5.0, 11.0)]},
            {"at": (0.0, 23.5), "beat": [(0.0, 23.5), (-5.0, 25.0), (-7.0, 20.0)]},
            {"at": (10.5, 24.5), "beat": [(10.5, 24.5), (7.0, 25.5), (6.0, 22.0)]},
            {"at": (-2.0, 17.5), "beat": [(-2.0, 17.5), (1.0, 20.0), (1.0, 15.0)]},
        ],
        "walk": [(-7.0, 20.0), (-1.0, 26.0), (7.0, 24.5), (5.0, 17.0)],
    },
    # Rooftops at dusk: a flat roof behind a low parapet, air-conditioning units, chimneys, a skylight,
    # a raised roof with a water tank reached by steps, and the city's blocks beyond the edge.
    "rooftops": {
        "halfWidth": 14.0, "wallHeight": 1.1, "wallName": "Parapet",
        "cover": [
            ("Parapet", -3.0, 2.2, 3.2, 1.0, 0.5),
            ("Unit", -7.0, 8.0, 2.0, 1.4, 1.4),
            ("Chimney", 7.5, 10.0, 1.0, 2.6, 1.0),
            ("Skylight", 0.0, 12.5, 2.0, 0.8, 3.0),
            ("Roof Deck", -10.0, 19.0, 7.0, 1.2, 6.0),
            ("Tank", -11.5, 19.5, 2.2, 2.0, 2.2, 1.2),
            ("Tank Legs", -11.5, 19.5, 1.6, 0.1, 1.6, 3.2),
            ("Unit", 6.5, 20.5, 2.0, 1.4, 1.4),
            ("Chimney", 0.5, 22.0, 1.0, 2.6, 1.0),
        ] + stairs("Roof", -6.5, 19.0, 1.2, 2.4, "+x"),
        "slots": [
            {"at": (-9.0, 17.5, 1.2), "beat": [(-9.0, 17.5, 1.2), (-8.0, 21.0, 1.2), (-4.0, 24.0)]},
            {"at": (4.5, 16.5), "beat": [(4.5, 16.5), (10.0, 16.0), (11.0, 23.0)]},
            {"at": (-3.0, 24.5), "beat": [(-3.0, 24.5), (-8.0, 25.5), (-5.0, 15.0)]},
            {"at": (9.5, 24.5), "beat": [(9.5, 24.5), (11.5, 12.0), (6.0, 13.5)]},
            {"at": (-2.0, 17.5), "beat": [(-2.0, 17.5), (1.5, 19.5), (2.0, 15.0)]},
        ],
        "walk": [(-4.0, 15.5), (-2.0, 26.0), (11.0, 24.5), (5.0, 17.5)],
        # The city around: blocks of many heights beyond the parapet, every `every` metres.
        "skyline": {"every": 7.0, "gap": 6.0},
    },
    # An industrial site at night: stacked containers, a fuel tank, a pipe bridge overhead, a gantry
    # reached by stairs, drums and crates.
    "industrial": {
        "halfWidth": 15.0, "wallHeight": 4.5,
        "cover": [
            ("Barrier", -3.0, 2.2, 3.2, 0.8, 0.5),
            ("Containers", -10.0, 9.0, 6.0, 2.6, 2.4), ("Containers Top", -10.5, 9.0, 5.0, 2.6, 2.4, 2.6),
            ("Tank", 9.5, 11.0, 4.0, 6.0, 4.0),
            ("Crates", 0.0, 12.5, 1.6, 1.6, 1.6),
            ("Pipe", 0.0, 16.0, 28.0, 0.5, 0.5, 3.6), ("Pipe", 0.0, 16.7, 28.0, 0.4, 0.4, 3.7),
            ("Gantry Deck", -8.0, 21.0, 6.0, 0.3, 3.0, 3.0),
            ("Drums", 5.0, 21.5, 1.4, 1.0, 1.4),
            ("Container", 8.5, 25.0, 2.4, 2.6, 5.5),
            ("Crate2", -3.0, 25.0, 1.4, 1.4, 1.4),
        ] + stairs("Gantry", -8.0, 19.5, 3.3, 2.0, "-z"),
        "slots": [
            {"at": (-8.5, 21.0, 3.3), "beat": [(-8.5, 21.0, 3.3), (-6.0, 21.0, 3.3), (-10.0, 21.0, 3.3)]},
            {"at": (4.5, 17.0), "beat": [(4.5, 17.0), (12.5, 17.0), (12.5, 22.0)]},
            {"at": (-1.0, 27.0), "beat": [(-1.0, 27.0), (-6.0, 27.5), (-11.0, 24.5)]},
            {"at": (12.0, 27.5), "beat": [(12.0, 27.5), (12.5, 19.0), (6.0, 18.5)]},
            {"at": (-3.0, 19.0), "beat": [(-3.0, 19.0), (1.0, 20.0), (0.0, 16.0)]},
        ],
        "walk": [(-12.0, 25.0), (-1.0, 27.5), (12.0, 24.0), (2.0, 19.5)],
    },
}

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
    "Fence": ("#A88A64", "wood"), "Tent": ("#8A9A6A", "cloth"), "Deck": ("#B89A72", "wood"),
    "Post": ("#9A7A56", "wood"), "Pole": ("#9A7A56", "wood"), "Roof": ("#7A6A5A", "wood"),
    "Pallets": ("#D2B486", "wood"), "Rack": ("#5A7A9A", "metal"), "Truss": ("#6A6E74", "metal"),
    "House": ("#E2D6C0", "concrete"), "Cart": ("#A07850", "wood"), "Well": ("#B0AAA0", "brick"),
    "Stall": ("#B89068", "wood"), "Awning": ("#C85A4A", "cloth"), "GardenWall": ("#C8A890", "brick"),
    "Hay": ("#E0C070", "sand"), "Barricade": ("#A88458", "wood"),
    "Parapet": ("#B8B0A6", "concrete"), "Unit": ("#C0C4C8", "metal"), "Chimney": ("#A86A58", "brick"),
    "Skylight": ("#9CC0D8", "plain"), "Tank": ("#8AA0A8", "metal"), "Legs": ("#707478", "metal"),
    "Block": ("#8A8290", "concrete"),
    "Barrier": ("#D0CCC4", "concrete"), "Containers": ("#B86A3A", "metal"), "Top": ("#4A8A5A", "metal"),
    "Pipe": ("#9A9EA4", "metal"), "Drums": ("#3A6AB8", "metal"),
}
# Stairs take the colour of what they lead to.
STEP_SURFACE = {"Tower": "Deck", "Catwalk": "Rack", "Roof": "Parapet", "Gantry": "Pipe"}

# Each level's light: the sun (direction towards it, colour), the ambient light from sky and ground,
# the sky's gradient and the fog. The player looks along +Z, so a sun with a negative z stands behind
# him and throws the shadows ahead, where he looks. Written as one SceneLook component on "Look".
LOOKS = {
    "Level1": {"name": "morning", "sunDirection": [0.55, 0.62, -0.56], "sunColor": "#F2DDB8",
               "skyAmbient": "#7A8DA8", "groundAmbient": "#5E5244", "skyTop": "#3F74C2",
               "skyHorizon": "#C4D6E6", "fogColor": "#C4D6E6", "fogDensity": 0.006},
    "Level2": {"name": "warehouse", "sunDirection": [-0.2, 0.95, -0.25], "sunColor": "#E8E0D0",
               "skyAmbient": "#8A8678", "groundAmbient": "#5A5248", "skyTop": "#6A7A8C",
               "skyHorizon": "#B8B4A8", "fogColor": "#8C867A", "fogDensity": 0.012,
               "surfaces": {"Floor": ("#A8A49C", "concrete"), "Wall": ("#8C9498", "metal"),
                            "Container": ("#B8543A", "metal")}},
    "Level3": {"name": "overcast village", "sunDirection": [0.3, 0.75, -0.6], "sunColor": "#B8B4A8",
               "skyAmbient": "#8E949C", "groundAmbient": "#5A5A56", "skyTop": "#7C8896",
               "skyHorizon": "#B8BEC4", "fogColor": "#B0B6BC", "fogDensity": 0.014,
               "surfaces": {"Wall": ("#B0A49C", "brick"), "Floor": ("#A89C88", "ground"),
                            "Roof": ("#9A4E3A", "brick")}},
    "Level4": {"name": "dusk", "sunDirection": [-0.62, 0.3, -0.72], "sunColor": "#FFB070",
               "skyAmbient": "#6A6488", "groundAmbient": "#4A3A34", "skyTop": "#2C3C78",
               "skyHorizon": "#F0A878", "fogColor": "#C89078", "fogDensity": 0.009,
               "surfaces": {"Floor": ("#8A8680", "concrete"), "Wall": ("#B8B0A6", "concrete"),
                            "Deck": ("#9A948C", "concrete")}},
    "Level5": {"name": "night", "sunDirection": [0.5, 0.55, -0.65], "sunColor": "#8C9CC8",
               "skyAmbient": "#3C465C", "groundAmbient": "#2A2A30", "skyTop": "#080C1C",
               "skyHorizon": "#2C3650", "fogColor": "#1C2232", "fogDensity": 0.018,
               "surfaces": {"Wall": ("#8C9096", "metal"), "Floor": ("#7C7A76", "concrete"),
                            "Deck": ("#C8A040", "metal"), "Container": ("#3A6AA8", "metal")}},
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
        if spec.get("place") not in PLACES:
            raise LevelError(f"{self.name}: no place {spec.get('place')!r}; the places are {sorted(PLACES)}")
        self.place = PLACES[spec["place"]]
        self.half_width = self.place["halfWidth"]
        n = len(self.waves)
        if not 2 <= n <= 4:
            raise LevelError(f"{self.name}: {n} waves; a level has two to four")
        # Firing positions, alternating columns; the lane of sector k leads to F_k+1.
        self.fire = []
        for k in range(n):
            side = -1 if k % 2 == 0 else 1
            self.fire.append((side * COLUMN_X, FIRST_FIRE_Z + k * self.sector))
        self.length_end = self.fire[-1][1] + 32.0
        self.boxes = []  # (name, centre x, centre y, centre z, sx, sy, sz)
        self.backdrop = []  # the same, drawn outside the walls only
        self.build_geometry()

    # Mirrors a sector-local x (lane on +x) into sector k.
    def mirror(self, k):
        return 1 if self.fire[k][0] < 0 else -1

    def local(self, k, x, dz):
        m = self.mirror(k)
        return (x * m, self.fire[k][1] + dz)

    def build_geometry(self):
        z0, z1 = START_Z - 8.0, self.length_end
        w = self.half_width
        wall_height = self.place["wallHeight"]
        length = z1 - z0
        cz = (z0 + z1) / 2
        self.floor = (0.0, -0.5, cz, 2 * w + 2.0, 1.0, length + 2.0)
        self.walls = [
            ("WallWest", -w - 0.5, wall_height / 2, cz, 1.0, wall_height, length + 2.0),
            ("WallEast", w + 0.5, wall_height / 2, cz, 1.0, wall_height, length + 2.0),
            ("WallSouth", 0.0, wall_height / 2, z0 - 0.5, 2 * w, wall_height, 1.0),
            ("WallNorth", 0.0, wall_height / 2, z1 + 0.5, 2 * w, wall_height, 1.0),
        ]
        self.z_range = (z0, z1)
        for k in range(len(self.waves)):
            names = {}
            for box in self.place["cover"]:
                name, x, dz, sx, sy, sz = box[:6]
                bottom = box[6] if len(box) > 6 else 0.0
                px, pz = self.local(k, x, dz)
                if pz + sz / 2 > z1 - WALL_CLEARANCE:
                    continue
                names[name] = names.get(name, 0) + 1
                label = name if names[name] == 1 else f"{name} {names[name]}"
                self.boxes.append((f"S{k + 1} {label}", px, bottom + sy / 2, pz, sx, sy, sz))
        trusses = self.place.get("trusses")
        if trusses:
            z, j = z0 + trusses["every"], 1
            while z < z1 - 1.0:
                self.boxes.append((f"Truss {j}", 0.0, trusses["y"] + 0.2, z, 2 * w, 0.4, 0.5))
                z, j = z + trusses["every"], j + 1
        skyline = self.place.get("skyline")
        if skyline:
            # Blocks beyond both parapets, their heights from a fixed pattern, so the city differs along
            # the street without any random numbers.
            heights = [9.0, 14.0, 6.0, 18.0, 11.0, 7.5, 15.0]
            z, j = z0, 0
            while z < z1 + skyline["every"]:
                for side in (-1, 1):
                    h = heights[(j * 3 + (side + 1) * 2) % len(heights)] - 3.0
                    depth = skyline["every"] - 1.0
                    self.backdrop.append((f"Block {j + 1} {'West' if side < 0 else 'East'}",
                                          side * (w + skyline["gap"] + 4.0), h / 2 - 2.0, z, 8.0, h, depth))
                z, j = z + skyline["every"], j + 1
        # A gate at the far end, behind the last wave: two pillars and a lintel the player never
        # reaches (the lintel is high enough to leave the floor under it walkable).
        zg = z1 - 3.0
        self.boxes.append(("Gate Pillar West", -5.0, 2.0, zg, 1.0, 4.0, 1.0))
        self.boxes.append(("Gate Pillar East", 5.0, 2.0, zg, 1.0, 4.0, 1.0))

    # ---- checks ----

    def inflated(self, box, margin):
        _, x, _, z, sx, _, sz = box
        return (x - sx / 2 - margin, x + sx / 2 + margin, z - sz / 2 - margin, z + sz / 2 + margin)

    @staticmethod
    def top(box):
        return box[2] + box[5] / 2

    @staticmethod
    def bottom(box):
        return box[2] - box[5] / 2

    def in_the_way(self, box, y):
        """True when a box stands in the way of someone standing at height y: it reaches above his feet
        and comes down below his head room."""
        return self.top(box) > y + 0.01 and self.bottom(box) < y + HEADROOM

    def check_point(self, what, p, margin, y=0.0):
        x, z = p
        w = self.half_width - WALL_CLEARANCE
        if not (-w <= x <= w and self.z_range[0] + WALL_CLEARANCE <= z <= self.z_range[1] - WALL_CLEARANCE):
            raise LevelError(f"{self.name}: {what} at ({x}, {z}) is off the floor or too close to a wall")
        for box in self.boxes:
            x0, x1, z0, z1 = self.inflated(box, margin)
            if x0 < x < x1 and z0 < z < z1 and self.in_the_way(box, y):
                raise LevelError(f"{self.name}: {what} at ({x}, {z}) stands in or against {box[0]}")
        if y > 0.0:
            # Up on a deck: one whose top is at y has the point inside it, away from its edges.
            for box in self.boxes:
                x0, x1, z0, z1 = self.inflated(box, -margin)
                if x0 < x < x1 and z0 < z < z1 and abs(self.top(box) - y) < 0.01:
                    return
            raise LevelError(f"{self.name}: {what} at ({x}, {y}, {z}) stands on no deck {y} m high")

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
            if self.in_the_way(box, 0.0) and self.segment_hits_rect(a, b, self.inflated(box, PATH_CLEARANCE)):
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
        slots = self.place["slots"]
        for k, kinds in enumerate(self.waves):
            if len(kinds) > len(slots):
                raise LevelError(f"{self.name}: wave {k + 1} has {len(kinds)} soldiers, the place "
                                 f"{self.spec['place']} {len(slots)} slots")
            for i, letter in enumerate(kinds):
                kind = letter.upper()
                s = slots[i]

                def point(p):
                    return self.local(k, p[0], p[1]) + ((p[2] if len(p) > 2 else 0.0),)

                soldier = {"name": f"W{k + 1} {kind_name(kind)} {i + 1}", "wave": k, "kind": kind,
                           "at": point(s["at"]), "yaw": 180, "route": None, "held": letter.islower()}
                if kind == "P":
                    soldier["route"] = [point(p) for p in s["beat"]]
                elif kind == "W":
                    soldier["route"] = [point(p) for p in self.place["walk"]]
                    soldier["at"] = soldier["route"][0]
                out.append(soldier)
        return out

    def check_soldiers(self, soldiers):
        for s in soldiers:
            self.check_point(s["name"], s["at"][:2], STAND_CLEARANCE, s["at"][2])
            for j, p in enumerate(s["route"] or []):
                self.check_point(f"patrol point {j + 1} of {s['name']}", p[:2], STAND_CLEARANCE, p[2])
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
        # A flight of stairs ("S1 Tower Step3") takes the look of what it leads to.
        words = [STEP_SURFACE.get(words[i + 1], w) if w.startswith("Step") and i + 1 < len(words) else w
                 for i, w in enumerate(words)]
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
        for name, x, y, z, sx, sy, sz in self.backdrop:
            geometry.append(self.box_object(name, x, y, z, sx, sy, sz, layer=2))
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
                held = ["/" + s["name"] for s in soldiers if s["wave"] == wave and s["held"]]
                if held:
                    wp["components"][1]["npcsToHold"] = held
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
                           "children": [{"name": f"P{j + 1}", "position": vec(x, y, z)}
                                        for j, (x, z, y) in enumerate(s["route"])]})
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
        ov = {"NpcHealth.hitPoints": self.spec["npcHealth"], "NpcGun.damage": self.spec["npcDamage"]}
        if "npcSpread" in self.spec:
            ov["NpcGun.spread"] = self.spec["npcSpread"]
        return ov

    def soldier_object(self, s):
        o = {"template": "templates/SoldierEnemy", "name": s["name"],
             "position": vec(s["at"][0], s["at"][2], s["at"][1]), "rotation": vec(0, s["yaw"], 0)}
        ov = self.enemy_overrides()
        if s["kind"] in ("G", "M"):
            ov["AI.standWatch"] = True
        if s["kind"] == "M":
            ov.update(MARKSMAN)
            if "marksmanSpread" in self.spec:
                ov["NpcGun.spread"] = self.spec["marksmanSpread"]
        elif s["kind"] in ("P", "W"):
            ov["AI.waypointRoute"] = "/NpcRoutes/" + s["name"] + " Beat"
            ov["AI.firstWaypoint"] = 1
            ov["AI.walkOnPatrol"] = True
        elif s["kind"] == "H":
            ov["AI.huntPlayer"] = True
        if self.spec.get("tactics") and s["kind"] not in ("H", "M"):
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
                if "npcSpread" in self.spec:
                    c["spread"] = self.spec["npcSpread"]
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
    return {"G": "Guard", "P": "Patrol", "W": "Walker", "H": "Hunter", "M": "Marksman"}[kind]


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
