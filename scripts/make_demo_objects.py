#!/usr/bin/python3
"""Writes the demo data's common object documents into data/logic/objects/:
Static.xml, Animated.xml, Compound.xml, shadows.xml and light_sources.xml.

Every object of the demo levels is described here once: hidden objects with their presentations
(title keys, keys for the keys mode, taking regions), objects with several states and reactions,
light sources, animated and compound objects. The output is deterministic.

    /usr/bin/python3 scripts/make_demo_objects.py [output folder]
"""
import os
import sys
from xml.sax.saxutils import quoteattr


def attrs(**values):
    return "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in values.items() if v is not None)


def presentation(indent, pid, file_name, title=None, keys=(), extra=None, children=""):
    a = dict(id=pid, file_name=file_name, title_key=title)
    if extra:
        a.update(extra)
    for i, k in enumerate(keys):
        a["key%d" % i] = k
    pad = " " * indent
    if children:
        return "%s<presentation%s>\n%s%s</presentation>\n" % (pad, attrs(**a), children, pad)
    return "%s<presentation%s/>\n" % (pad, attrs(**a))


def base(name, group, item=False, randomable=True):
    return ("    <name value=%s/>\n    <group value=%s/>\n    <item value=%s/>\n    <randomable value=%s/>\n"
            % (quoteattr(name), quoteattr(group), quoteattr("true" if item else "false"),
               quoteattr("true" if randomable else "false")))


def reaction(n, event, action, **params):
    return ("        <reaction_%d>\n          <event type=%s/>\n          <action%s/>\n        </reaction_%d>\n"
            % (n, quoteattr(event), attrs(type=action, **params), n))


def state(n, pres, reactions=()):
    body = "".join(r for r in reactions)
    return ("    <state_%d>\n%s      <reactions>\n%s      </reactions>\n    </state_%d>\n"
            % (n, pres, body, n))


# name, group, title key, keys, item, randomable
SIMPLE = [
    ("apple", "Food", "obj/apple", ["fruit", "red", "round"], False, True),
    ("pear", "Food", "obj/pear", ["fruit", "green"], False, True),
    ("cheese", "Food", "obj/cheese", ["yellow"], False, True),
    ("bread", "Food", "obj/bread", [], False, True),
    ("cup", "Kitchen", "obj/cup", ["kitchen", "round"], False, True),
    ("teapot", "Kitchen", "obj/teapot", ["kitchen", "metal"], False, True),
    ("spoon", "Kitchen", "obj/spoon", ["kitchen", "metal"], False, True),
    ("fork", "Kitchen", "obj/fork", ["kitchen", "metal"], False, True),
    ("book", "Study", "obj/book", ["paper"], False, True),
    ("feather", "Study", "obj/feather", ["bird"], False, True),
    ("inkpot", "Study", "obj/inkpot", ["glass"], False, True),
    ("glasses", "Study", "obj/glasses", ["glass", "round"], False, True),
    ("hammer", "Tools", "obj/hammer", ["metal", "tool"], False, True),
    ("saw", "Tools", "obj/saw", ["metal", "tool"], False, True),
    ("rope", "Tools", "obj/rope", [], False, True),
    ("cat", "Animals", "obj/cat", ["animal"], False, True),
    ("owl", "Animals", "obj/owl", ["animal", "bird"], False, True),
    ("fish", "Animals", "obj/fish", ["animal"], False, False),
    ("rose", "Plants", "obj/rose", ["flower", "red"], False, True),
    ("tulip", "Plants", "obj/tulip", ["flower"], False, True),
    ("key", "Items", "obj/key", ["metal", "key"], True, False),
    ("matches", "Items", "obj/matches", ["fire"], True, False),
    ("hand", "Items", "obj/clock_hand", ["metal"], True, False),
    ("gear", "Items", "obj/gear", ["metal"], True, False),
    ("lens", "Items", "obj/lens", ["glass"], True, False),
]

# The parts that set themselves into a compound object: compound, part index, destination shift.
SET_PART = {"gear": ("clock_face", 1, "2.5; -1"), "lens": ("telescope", 0, None)}


def static_doc():
    out = ['<?xml version="1.0" encoding="windows-1251"?>\n<root>\n']
    n = 0

    def record(body):
        nonlocal n
        out.append("  <obj%d>\n%s  </obj%d>\n" % (n, body, n))
        n += 1

    for name, group, title, keys, item, randomable in SIMPLE:
        extra = {"junction_point": "0; 0", "taking_region_type": "take_by_image"}
        if name in ("rope", "feather"):
            extra["taking_region_type"] = "take_by_image_box"
        # The garden's sought objects charge the tip a quarter each.
        if name in ("apple", "pear", "cup", "teapot", "book", "feather"):
            extra["tip_progress"] = "0.25"
        if name == "fish":
            extra["taking_region_type"] = "take_by_box"
            pres = presentation(4, name, name + ".png", title, keys, extra,
                                '      <taking_box center_shift="-10; -6" size="20; 12"/>\n')
        elif name in SET_PART:
            # A part that sets itself into its compound object when clicked there.
            compound, index, shift = SET_PART[name]
            record(base(name, group, item, randomable) +
                   state(0, presentation(6, name, name + ".png", title, keys, extra),
                         [reaction(0, "click", "compound_set_part", compound_obj_name=compound, part_index=index,
                                   need_appear_compound_part_and_disappear_obj="true", pos_shift_dst=shift)]))
            continue
        else:
            pres = presentation(4, name, name + ".png", title, keys, extra)
        # The single-presentation form for plain hidden objects.
        record(base(name, group, item, randomable) + pres)

    # A vase that breaks when clicked, then shows a tooltip. Never drawn into a task: the click that
    # picks it (the first of a pair) breaks it into a picture nobody can take.
    record(base("vase", "Household", randomable=False) +
           state(0, presentation(6, "vase", "vase.png", "obj/vase", ["glass", "blue"]),
                 [reaction(0, "click", "set_state", state_index=1),
                  reaction(1, "click", "play_sound", file_path_relative="vase/break")]) +
           state(1, presentation(6, "vase_broken", "vase_broken.png", "obj/vase_broken", ["glass"],
                                 {"takeable": "false"}),
                 [reaction(0, "click", "tooltip", lang_xml_path="menu/tips/vase_broken", times_num=2, dtime=3)]))
    # A chest opened by the key (spent on opening).
    record(base("chest", "Household", randomable=False) +
           state(0, presentation(6, "chest_closed", "chest_closed.png", None, [], {"takeable": "false"}),
                 [reaction(0, "cursor_pointing", "set_cursor_type", cursor_type="open_locked"),
                  reaction(1, "click", "set_state", state_index=1, item_required_obj_name="key")]) +
           state(1, presentation(6, "chest_open", "chest_open.png", None, [], {"takeable": "false"}),
                 [reaction(0, "state_is_set", "set_state", obj_name="coin", state_index=1)]))
    # A coin hidden in the chest: not takeable until the chest opens.
    record(base("coin", "Items", item=True, randomable=False) +
           state(0, presentation(6, "coin_hidden", "coin.png", "obj/coin", ["metal", "round"],
                                 {"takeable": "false"})) +
           state(1, presentation(6, "coin", "coin.png", "obj/coin", ["metal", "round"])))
    # A lamp with a light source lit by the matches.
    lamp_light = ('      <light_source presentation_id="lamp_flame" fire_point="12; -30" draw_order="above_obj"'
                  ' turn_on_obj_key="fire" turn_off_available="true"/>\n')
    record(base("lamp", "Household", randomable=False) +
           state(0, presentation(6, "lamp", "lamp.png", "obj/lamp", ["metal"], {"takeable": "false"}, lamp_light)))
    # A candle lit by a click. Never drawn at random: where a candle stands, the candle lesson
    # teaches to take it, so only the levels that need one place it.
    candle_light = '      <light_source presentation_id="candle_flame" fire_point="12; 3" draw_order="below_obj"/>\n'
    record(base("candle", "Household", randomable=False) +
           state(0, presentation(6, "candle", "candle.png", "obj/candle", ["fire"], None, candle_light)))
    # Special drawings: a cycled picture, rain and a picture made of parts.
    record(base("waterfall", "Scenery", randomable=False) +
           state(0, presentation(6, "waterfall", "waterfall.png", None, [],
                                 {"takeable": "false", "out_type": "cyclic"},
                                 '        <cyclic_out_data cycle_time="2.5" output_size="64; 128"/>\n')))
    # Rain over the pier: the picture is where the drops land, weighted by its alpha; the angles are
    # radians from the x axis towards the bottom, so a little either side of a half pi falls down.
    # No darkening: the lighting darkens for a presentation only over a level darkening of its own,
    # which the pier at dusk has not.
    record(base("rain", "Scenery", randomable=False) +
           state(0, presentation(6, "rain", "rain/landing.png", None, [], {"takeable": "false", "out_type": "rain"},
                                 '        <rain_data drop_image_path="rain/drop" drop_landing_image_path="rain/splash"'
                                 ' speed_interval="420; 520" angle_interval="1.48; 1.62" num_per_sec="90"'
                                 ' acceleration="160" drop_landing_animation_time="0.3"'
                                 ' drop_landing_animation_center="4; 4" raining_time_interval="20; 40"'
                                 ' between_rainings_time_interval="15; 30">\n'
                                 '        </rain_data>\n')))
    record(base("mosaic", "Scenery", randomable=False) +
           state(0, presentation(6, "mosaic", "mosaic.png", "obj/mosaic", [], {"out_type": "compound"},
                                 '        <compound_out_data install_parts_in_order="true">\n'
                                 '          <part_0 file_name="mosaic_0.png" shift="0; 0"/>\n'
                                 '          <part_1 file_name="mosaic_1.png" shift="32; 0"/>\n'
                                 '          <part_2 file_name="mosaic_2.png" shift="0; 32"/>\n'
                                 '        </compound_out_data>\n')))
    # A butterfly: a frame strip of four rows that beats its wings, then rests two seconds.
    record(base("butterfly", "Scenery", randomable=False) +
           state(0, presentation(6, "butterfly", "butterfly.png", None, [],
                                 {"takeable": "false", "num_rows": 4, "play_time": 0.6, "animation_looped": "true",
                                  "animation_cycles_interval": "2; 2"})))
    # The garden's scene behind everything: never chosen at random, never taken.
    record(base("garden_background", "Backgrounds", randomable=False) +
           state(0, presentation(6, "garden_background", "garden_background.png", None, [], {"takeable": "false"})))
    # The cellar's dark room behind everything.
    record(base("cellar_background", "Backgrounds", randomable=False) +
           state(0, presentation(6, "cellar_background", "cellar_background.png", None, [], {"takeable": "false"})))
    # The rooms of the town's and the manor's levels, and the fronts of the baskets, crocks and
    # crates in them, drawn over what lies inside so that it shows only in part.
    for room in ("pantry", "study", "attic", "twins", "loft"):
        record(base(room + "_background", "Backgrounds", randomable=False) +
               state(0, presentation(6, room + "_background", room + "_background.png", None, [],
                                     {"takeable": "false"})))
    for front in ("pantry_front_0", "pantry_front_1", "study_front_0", "attic_front_0", "attic_front_1",
                  "loft_front_0"):
        record(base(front, "Scenery", randomable=False) +
               state(0, presentation(6, front, front + ".png", None, [], {"takeable": "false"})))
    # The quay behind the harbour's opening dialog.
    record(base("quay_background", "Backgrounds", randomable=False) +
           state(0, presentation(6, "quay_background", "quay_background.png", None, [], {"takeable": "false"})))
    # A candlestick waiting for its candle, and showing it lit once it has one: the play field's
    # hover hint over it asks for a candle.
    candlestick_light = ('      <light_source presentation_id="candle_flame" fire_point="20; 3"'
                         ' draw_order="below_obj"/>\n')
    record(base("candlestick", "Household", randomable=False) +
           state(0, presentation(6, "candlestick", "candlestick.png", "obj/candlestick", [], {"takeable": "false"})) +
           state(1, presentation(6, "candlestick_candle", "candlestick_candle.png", "obj/candlestick", [],
                                 {"takeable": "false"}, candlestick_light)))
    # The same candle burning as part of a scene: nothing to take and no part of the candle set, so
    # the lesson about taking the candle is kept for the levels whose task needs one.
    record(base("lit_candle", "Scenery", randomable=False) +
           state(0, presentation(6, "lit_candle", "candle.png", None, [], {"takeable": "false"}, candle_light)))
    out.append("</root>\n")
    return "".join(out)


def animated_doc():
    out = ['<?xml version="1.0" encoding="windows-1251"?>\n<root>\n']
    items = [
        ("cuckoo_clock", [("cuckoo_clock_closed", None, 0.0, None), ("cuckoo_clock_open", "cuckoo.anim", 1.5, "cuckoo")]),
        ("mill", [("mill_0", "mill.anim", 2.0, None)]),
        ("box", [("box_closed", None, 0.0, None), ("box_open", "box_open.anim", 0.8, "ring")]),
        ("bird_cage", [("cage", "cage_door.anim", 1.0, "owl")]),
        ("fountain", [("fountain_0", "fountain.anim", 3.0, None), ("fountain_1", "fountain_stop.anim", 1.0, None)]),
    ]
    for n, (name, steps) in enumerate(items):
        body = base(name, "Animated", randomable=False)
        body += state(0, presentation(6, steps[0][0], steps[0][0] + ".png", None, [], {"takeable": "false"}),
                      [reaction(0, "click", "play_sound", file_path_relative=name + "/click")])
        body += "    <AnimatedObj>\n"
        for i, (pres, anim, time, new_obj) in enumerate(steps):
            a = dict(animation_time=time)
            if new_obj:
                a.update(obj_new_name=new_obj, obj_new_position_delta="10; -5", obj_new_limitation="disable_parent")
            body += "      <state%d%s>\n" % (i, attrs(**a))
            body += presentation(8, pres, pres + ".png", None, [], {"takeable": "false"})
            if anim:
                body += '        <animation file_name=%s id=%s/>\n' % (quoteattr(anim), quoteattr(anim))
            body += "      </state%d>\n" % i
        body += "    </AnimatedObj>\n"
        out.append("  <obj%d>\n%s  </obj%d>\n" % (n, body, n))
    out.append("</root>\n")
    return "".join(out)


def compound_doc():
    out = ['<?xml version="1.0" encoding="windows-1251"?>\n<root>\n']
    items = [
        ("clock_face", [("hand", "clock_face_hand"), ("gear", "clock_face_gear")]),
        ("telescope", [("lens", "telescope_lens")]),
        ("lock_box", [("key", "lock_box_key"), ("coin", "lock_box_coin")]),
        ("lantern", [("candle", "lantern_candle")]),
    ]
    for n, (name, parts) in enumerate(items):
        body = base(name, "Compound", randomable=False)
        body += state(0, presentation(6, name + "_whole", name + ".png", "obj/" + name, [], {"takeable": "false"}),
                      [reaction(0, "cursor_pointing", "set_cursor_type", cursor_type="attach")])
        body += "    <CompoundObj>\n"
        body += presentation(6, name + "_done", name + "_done.png", None, [], {"takeable": "false"})
        for i, (item, pres) in enumerate(parts):
            body += "      <state%d item_obj_name=%s>\n" % (i, quoteattr(item))
            body += presentation(8, pres, pres + ".png", None, [], {"takeable": "false"})
            body += "      </state%d>\n" % i
        body += "    </CompoundObj>\n"
        out.append("  <obj%d>\n%s  </obj%d>\n" % (n, body, n))
    out.append("</root>\n")
    return "".join(out)


def shadows_doc():
    names = [("vase_shadow.png", "2; 40"), ("cup_shadow.png", "0; 12"), ("teapot_shadow.png", "-3; 20"),
             ("book_shadow.png", "1; 8"), ("lamp_shadow.png", "0; 55"), ("candle_shadow.png", "8; -56"),
             ("chest_shadow.png", "0; 30"), ("cat_shadow.png", "4; 18"), ("owl_shadow.png", "0; 26"),
             ("clock_face_shadow.png", "0; 44")]
    out = ['<?xml version="1.0" encoding="windows-1251"?>\n<root>\n']
    for n, (name, point) in enumerate(names):
        out.append("  <obj%d%s/>\n" % (n, attrs(file_name=name, junction_point=point)))
    out.append("</root>\n")
    return "".join(out)


def light_sources_doc():
    out = ['<?xml version="1.0" encoding="windows-1251"?>\n<root>\n']
    sources = [
        # A calm flame for two or three cycles, then a tall one for one or two.
        ("candle_flame", [("candle_flame.png", 4, "8; 20", [("0", "0.8"), ("0.5", "1"), ("1", "0.8")]),
                          ("candle_flame_tall.png", 4, "8; 28", [("0", "1"), ("0.25", "0.6"), ("0.75", "1.2")])],
         [("2", "3"), ("1", "2")], "light/candle_glow", "0; -20"),
        ("lamp_flame", [("lamp_flame_calm.png", 4, "0; 12", [("0", "1")]),
                        ("lamp_flame_flicker.png", 8, "0; 12", [("0", "0.7"), ("0.2", "1"), ("0.4", "0.6")])],
         [("2", "5"), ("1", "2")], "light/lamp_glow", None),
        ("torch_fire", [("torch_fire.png", 6, "0; 16", [])], [], "light/torch_glow", "0; -30"),
        ("fireplace_fire", [("fire_low.png", 4, "0; 20", []), ("fire_high.png", 4, "0; 24", [])],
         [("3", "6"), ("1", "3")], "light/fireplace_glow", "0; -40"),
    ]
    for n, (sid, animations, changing, image, center) in enumerate(sources):
        a = dict(id=sid, lighting_image_default=image, lighting_default_center_pos=center)
        out.append("  <obj%d%s>\n" % (n, attrs(**a)))
        for i, (file_name, rows, point, keys) in enumerate(animations):
            out.append("    <light_source_animation_%d%s>\n" % (
                i, attrs(file_name=file_name, num_rows=rows, junction_point=point, additive="true", play_time=1)))
            if keys:
                out.append("      <lighting_animation>\n")
                for k, (t, v) in enumerate(keys):
                    out.append("        <key_%d%s/>\n" % (k, attrs(time=t, value=v)))
                out.append("      </lighting_animation>\n")
            out.append("    </light_source_animation_%d>\n" % i)
        if changing:
            out.append("    <animations_changing>\n")
            for i, (lo, hi) in enumerate(changing):
                out.append("      <animation_%d%s/>\n" % (i, attrs(times_min=lo, times_max=hi)))
            out.append("    </animations_changing>\n")
        out.append("  </obj%d>\n" % n)
    out.append("</root>\n")
    return "".join(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "logic",
                                                                 "objects")
    os.makedirs(folder, exist_ok=True)
    docs = {"Static.xml": static_doc(), "Animated.xml": animated_doc(), "Compound.xml": compound_doc(),
            "shadows.xml": shadows_doc(), "light_sources.xml": light_sources_doc()}
    for name, text in docs.items():
        with open(os.path.join(folder, name), "w", encoding="cp1251", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
