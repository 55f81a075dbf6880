#!/usr/bin/env python3
"""Writes scenes/demo/scene.json, the demo room "the locked study".

The scene is generated so that the room pictures' hotspot rectangles (see
scenes/demo/ASSETS.md) turn into positions in one place; the output is plain,
diff-friendly JSON that the game loads as it is. Run from the repository root:

    python3 tools/make_demo_scene.py

Units: the canvas carries scale 0.01, so its children are laid out in
reference pixels (1280 x 720, origin at the centre, y up). Nodes that show
pictures carry scale 100 (pictures are 100 pixels per unit), so their own
children, colliders and sprite sizes read in units.
"""
import json
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "scenes", "demo", "scene.json")

# ---- sorting orders (later = on top) ----------------------------------------
S_BLACK, S_ROOM, S_OVERLAY, S_ROOM_OBJ = -20, 0, 1, 3
S_ZOOM_BG, S_ZOOM, S_PIECE = 10, 11, 13
S_INV_STRIP, S_INV_BOX, S_INV_ITEM = 20, 21, 22
S_BOX, S_FLY, S_FX = 24, 25, 26
S_MENU, S_TITLE, S_BADGE, S_DONE, S_COVER, S_TEST = 30, 40, 45, 50, 60, 70
S_BANNER, S_OWN_AD, S_POPUP = 43, 47, 55
S_AD_LOADER = 65

# ---- small builders ----------------------------------------------------------


def node(name, children=None, components=None, pos=None, scale=None, rot=None, active=True, tag=None,
         comment=None):
    n = {"name": name}
    if comment:
        n["comment"] = comment
    if not active:
        n["active"] = False
    if tag:
        n["tag"] = tag
    if pos is not None:
        n["position"] = [round(v, 3) for v in pos]
    if scale is not None:
        n["scale"] = scale if isinstance(scale, list) else [scale, scale, 1]
    if rot is not None:
        n["rotation"] = rot
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def sprite(pic, order=0, color=None, size=None):
    c = {"type": "Sprite", "picture": "art/" + pic, "sorting_order": order}
    if color:
        c["color"] = color
    if size:
        c["size"] = size
    return c


def collider(w, h, trigger=False):
    c = {"type": "BoxCollider2D", "size": [w, h]}
    if trigger:
        c["is_trigger"] = True
    return c


def label(text, size=28, color="#f4ead2", order=S_ZOOM + 2, box=None, align="center", valign="middle",
          wrap=False):
    c = {"type": "TextLabel", "text": text, "font_size": size, "color": color, "sorting_order": order,
         "align": align, "valign": valign}
    if box:
        c["box"] = box
    if wrap:
        c["wrap"] = True
    return c


def button(target, component, method):
    return {"type": "Button", "on_click": [{"target": target, "component": component, "method": method}]}


def room_px(px, py):
    """A room picture pixel (origin top-left, y down) in canvas pixels."""
    return (px - 640, 360 - py)


def art(name, pic, pos, order, scale=100, active=True, color=None, size=None):
    """A picture under a pixel-space parent, at its own size."""
    return node(name, pos=pos, scale=[scale, scale, 1], active=active,
                components=[sprite(pic, order, color, size)])


def quad(name, pos, w, h, color, order, active=True):
    """A solid rectangle of w x h pixels, under a pixel-space parent."""
    return node(name, pos=pos, scale=[100, 100, 1], active=active,
                components=[sprite("white.png", order, color, [w / 100, h / 100])])


def text_node(name, text, pos, size=28, color="#f4ead2", order=S_ZOOM + 2, box=None, active=True, wrap=False,
              align="center"):
    return node(name, pos=pos, active=active,
                components=[label(text, size, color, order, box, wrap=wrap, align=align)])


# ---- the canvas skeleton -----------------------------------------------------

INSTRUCTION = (
    "Tap the walls, furniture and things in the room to look closer and to pick things up.\n"
    "Drag an item from the bar on the right onto the place where it is used; tap a note in the bar to read it.\n"
    "The arrows at the bottom walk round the room; the round button at the top right opens the menu "
    "(music, effects, walkthrough).\n"
    "Find every code, open the exit door and escape!")

ALERT = ("A game is in progress.\nThe instructions lead to a new game: press Close, then Resume to go on "
         "where you left off.")


def title():
    band = -150  # buttons in the quiet band y 400..640 of the title picture
    return node("Title", active=False, components=[{"type": "Title"}], children=[
        art("bg", "title_bg.png", (0, 0), S_TITLE),
        node("Play_Page", children=[
            node("Play", pos=(0, band + 60), scale=100, components=[
                sprite("btn_play.png", S_TITLE + 1), collider(2.4, 0.8),
                button("/Title", "Title", "play_fun")]),
            node("Resume", pos=(0, band - 30), scale=100, components=[
                sprite("btn_resume.png", S_TITLE + 1), collider(2.4, 0.8),
                button("/Title", "Title", "resume_fun")]),
            node("Instructions", pos=(0, band - 120), scale=100, components=[
                sprite("btn_instructions.png", S_TITLE + 1), collider(2.4, 0.8),
                button("/Title", "Title", "inst_fun")]),
            node("Alert", active=False, children=[
                art("cover", "blur_cover.png", (0, 0), S_TITLE + 2),
                art("panel", "alert_panel.png", (0, 20), S_TITLE + 3),
                text_node("text", ALERT, (0, 50), 28, "#3b2a17", S_TITLE + 4, box=[600, 220], wrap=True),
                node("Close", pos=(0, -110), scale=100, components=[
                    sprite("btn_close.png", S_TITLE + 4), collider(2.4, 0.8),
                    button("/Title", "Title", "alert_cancel_fun")]),
            ]),
        ]),
        node("inst", active=False, children=[
            art("panel", "instruction_panel.png", (0, 20), S_TITLE + 3),
            text_node("text", "", (0, 10), 25, "#3b2a17", S_TITLE + 4, box=[800, 330], wrap=True,
                      align="left"),
            node("Play", pos=(0, -190), scale=100, components=[
                sprite("btn_play.png", S_TITLE + 4), collider(2.4, 0.8),
                button("/Title", "Title", "play_fun")]),
        ]),
        node("Test_Btn", active=False, pos=(-560, 320), scale=100, components=[
            sprite("btn_skip.png", S_TITLE + 1), collider(1.4, 0.6),
            button("/", "Global", "testing_disable")]),
        text_node("version", "", (-630, -340), 18, "#d8c9a3", S_TITLE + 1, align="left"),
        node("ProgressBar", pos=(0, -320), scale=100, components=[
            {"type": "FillImage", "picture": "art/white.png", "color": "#e0b040", "size": [6, 0.12],
             "sorting_order": S_TITLE + 1, "fill_amount": 1}], children=[
            # The title shows its progress bar on the phone build only: the notification set-up
            # (push_app_id in phone.settings.json) rides on it, so no other build asks for it.
            node("push", components=[{"type": "PushNotifier"}])]),
        banner_slot("banner1", (-470, 270)),
        banner_slot("banner2", (470, 270)),
        phone_banner("Android_Title Banner", (470, -300), S_TITLE + 1, [
            {"type": "Banner_Script"}], close=("..", "Banner_Script", "close_title_banner")),
    ])


def phone_banner(name, pos, order, components=None, close=None, active=True):
    """The promotion of the game's phone version: on the title (closable) and in the room's bottom row;
    Banner_Script hides both on the phone build itself."""
    kids = [quad("panel", (0, 0), 300, 64, "#1d2630e8", order),
            node("icon", pos=(-118, 0), scale=100, components=[sprite("obj_key.png", order + 1, None, [0.5, 0.5])]),
            text_node("text", "Also on phones", (28, 0), 24, "#fff6dc", order + 1)]
    if close:
        kids.append(node("close", pos=(140, 24), scale=100, components=[
            sprite("btn_close_x.png", order + 2, None, [0.3, 0.3]), collider(0.4, 0.4), button(*close)]))
    return node(name, active=active, pos=pos, components=components, children=kids)


def banner_slot(name, pos):
    # An own banner: this game's promotion until the own-ads feed fills it.
    # Colliders sit on drawn nodes: a press goes to the topmost by sorting order.
    panel = quad("panel", (0, 0), 300, 90, "#1d2630e8", S_BANNER)
    panel["components"] += [collider(3.0, 0.9), button("..", "Random_Bta", "clk_link_fun")]
    return node(name, pos=pos, components=[{"type": "Random_Bta"}], children=[
        panel,
        node("Game_Icon", pos=(-110, 0), scale=100, components=[sprite("white.png", S_BANNER + 1, "#ffffff", [0.7, 0.7])]),
        text_node("Game_Name", "Game Name", (40, 14), 22, "#fff6dc", S_BANNER + 1),
        text_node("Acc_Name", "", (40, -20), 17, "#c9d6e2", S_BANNER + 1),
        node("close", pos=(136, 32), scale=100, components=[
            sprite("btn_close_x.png", S_BANNER + 2, None, [0.3, 0.3]), collider(0.3, 0.3),
            button("..", "Random_Bta", "close_fun")]),
    ])


def own_ads():
    # The studio's own interstitial over the title; a tap opens its game, the cross closes it.
    shade = quad("shade", (0, 0), 1280, 720, "#000000b0", S_OWN_AD)
    shade["components"] += [collider(12.8, 7.2), button("/My_Ads", "My_Ads", "ita_ad_click_fun")]
    return node("My_Ads", components=[{"type": "My_Ads", "Bta_clip_arr": ["/Title/banner1", "/Title/banner2"]}],
                children=[node("My_Ita", active=False, children=[
                        shade,
                        quad("card", (0, 0), 720, 470, "#f4ead2", S_OWN_AD + 1),
                        node("Game_Image", pos=(0, 50), scale=100,
                             components=[sprite("white.png", S_OWN_AD + 2, "#ffffff", [6.4, 3.2])]),
                        node("Game_Icon", pos=(-270, -160), scale=100,
                             components=[sprite("white.png", S_OWN_AD + 2, "#ffffff", [1.1, 1.1])]),
                        text_node("Game_Name", "", (40, -145), 30, "#3b2a17", S_OWN_AD + 2),
                        text_node("Acc_Name", "", (40, -185), 20, "#5a4326", S_OWN_AD + 2),
                        node("close", pos=(330, 205), scale=100, components=[
                            sprite("btn_close_x.png", S_OWN_AD + 3), collider(0.8, 0.8),
                            button("/My_Ads", "My_Ads", "ita_ad_close_fun")]),
                    ])])


def game_popup():
    # The more-games popup: five games in a list that snaps to the centred one.
    def item(i):
        bg = quad("bg", (0, 0), 260, 260, "#2b3440", S_POPUP + 1)
        tap = button("/Game_Popup", "Android_Game_Popup", "ItemClicked")
        tap["on_click"][0]["argument"] = ".."
        bg["components"] += [collider(2.6, 2.6), tap]
        return node("game%d" % i, pos=((i - 1) * 300, 0), components=[{"type": "Property", "val": i}], children=[
            bg,
            node("game_icon", scale=100, components=[sprite("white.png", S_POPUP + 2, "#ffffff", [2, 2])]),
            node("play_web", active=False, pos=(0, -112), scale=100,
                 components=[sprite("white.png", S_POPUP + 3, "#4f8fd8", [1.4, 0.34])]),
            node("playstore", active=False, pos=(0, -112), scale=100,
                 components=[sprite("white.png", S_POPUP + 3, "#4fb86a", [1.4, 0.34])]),
        ])

    def tab(i):
        # Pixel-space: the list sets the tabs' scale itself.
        return node("tab%d" % i, pos=(-100 + 50 * (i - 1), 0), components=[
            sprite("white.png", S_POPUP + 2, "#8a8a8a", [24, 24]), collider(40, 40),
            {"type": "Button", "on_click": [{"target": "/Game_Popup/Scroll View/Viewport/Content",
                                             "component": "swipe", "method": "WhichBtnClicked", "argument": "."}]}])

    items = [item(i) for i in range(1, 6)]
    return node("Game_Popup", active=False, components=[
        {"type": "Android_Game_Popup", "Game_Container": "Scroll View/Viewport/Content"}], children=[
        node("panel", scale=100, components=[sprite("white.png", S_POPUP, "#101820", [12.8, 7.2]),
                                             collider(12.8, 7.2)]),
        text_node("heading", "More games", (0, 290), 36, "#fff6dc", S_POPUP + 1),
        node("Scroll View", pos=(0, 30), children=[
            node("Viewport", components=[{"type": "BoxCollider2D", "size": [1280, 300]},
                                         {"type": "ScrollView", "content": "Content", "value": 0.5}], children=[
                node("Content", components=[{"type": "swipe", "colors": ["#8a8a8a", "#ffd54a"], "scrollbar": "..",
                                             "imageContent": "/Game_Popup/tabs",
                                             "starting_Button": "/Game_Popup/tabs/tab3"}],
                     children=items)])]),
        text_node("Game_Type", "", (0, -170), 30, "#ffd54a", S_POPUP + 1),
        node("tabs", pos=(0, -230), children=[tab(i) for i in range(1, 6)]),
        node("close", pos=(580, 300), scale=100, components=[
            sprite("btn_close_x.png", S_POPUP + 2), collider(0.8, 0.8),
            button("/Game_Popup", "Android_Game_Popup", "popup_close_fun")]),
    ])


def menu():
    # "Menu" slides along its local x: 639 closed (panel off screen, only the
    # settings button at the right edge), 256 open.
    def switch(name, pos, on_pic, off_pic):
        return node(name, active=False, pos=pos, scale=100, components=[
            collider(2.0, 0.7), {"type": "Menu_Script"}], children=[
            node("on", components=[sprite(on_pic, S_MENU + 1)]),
            node("off", active=False, components=[sprite(off_pic, S_MENU + 1)])])

    # Open, the panel takes the screen's whole height, so nothing of the room's bottom row (the
    # right arrow, the bar's down button) shows under it; the close button sits on a tab of it.
    return node("Menu", active=False, pos=(639, 0), children=[
        art("panel", "menu_panel.png", (205, 0), S_MENU, size=[4.0, 7.2]),
        node("setting_btn", pos=(-44, 320), scale=100, components=[
            collider(0.8, 0.8), {"type": "Menu_Script"}], children=[
            node("on", components=[sprite("btn_menu.png", S_MENU + 1)]),
            node("close", active=False, components=[sprite("btn_close_x.png", S_MENU + 1)], children=[
                node("tab", pos=(0.3, 0), components=[sprite("white.png", S_MENU, "#5b3a22", [1.2, 0.96])])])]),
        node("Walkthrough", active=False, pos=(205, 120), scale=100, components=[
            sprite("btn_walkthrough.png", S_MENU + 1), collider(2.0, 0.7), {"type": "Menu_Script"}]),
        switch("sfx_sound", (205, 20), "sw_sfx_on.png", "sw_sfx_off.png"),
        switch("bg_sound", (205, -80), "sw_music_on.png", "sw_music_off.png"),
        # The game's rating dialog (the desktop draws it in the game's look; its middle button has no label).
        pill_button("rate", "Rate the game", (205, -170), "/Menu/rate", "PopupView", "OnDialogNeutral1", S_MENU + 1,
                    size=(2.0, 0.7), font=24, components=[{"type": "PopupView"}]),
        text_node("hint", "Progress is saved as you play.", (205, -250), 20, "#5a4326", S_MENU + 1,
                  box=[300, 60], wrap=True),
    ])


def hotspot(name, rect, components=None, children=None, active=True, comment=None, seen=None, extra=None):
    """A zoom hotspot over a room rectangle (x, y, w, h in room pixels)."""
    x, y, w, h = rect
    zt = {"type": "Zoom_Touch"}
    if seen:
        zt["seen_true"] = seen
    if extra:
        zt.update(extra)
    return node(name, comment=comment, active=active, pos=room_px(x + w / 2, y + h / 2), scale=100,
                components=[collider(w / 100, h / 100), zt] + (components or []), children=children)


def collectible(n, pic, pos, order=S_ROOM_OBJ, active=True, effect=None, scale=100):
    c = {"type": "Object_Collect"}
    if effect:
        c["appear_effect"] = effect
    return node("obj%d" % n, active=active, pos=pos, scale=[scale, scale, 1], components=[
        sprite(pic, order), collider(0.9, 0.9), c])


def room(n, left, right, children, seen=None):
    be = {"type": "Bg_Enter", "left_bg_num": left, "right_bg_num": right, "left_bg_rot": 0, "right_bg_rot": 0}
    if seen:
        be["seen_true"] = seen
    return node("Bg%d" % n, active=False, components=[be], children=[
        art("room", "room%d_bg.png" % n, (0, 80), S_ROOM)] + children)


def key_panel(angle_to):
    """The keyhole of a reusable-key target; its animation shows the key
    appear in the hole and turn."""
    return node("panel", components=[{"type": "Animation", "clips": [{"name": "turn", "length": 1.0, "tracks": [
        {"target": "key", "property": "opacity", "keys": [[0, 0], [0.3, 1]]},
        {"target": "key", "property": "local_rotation", "keys": [[0, 0], [0.3, 0], [0.9, angle_to]]}]}]}],
                children=[
        node("hole", components=[sprite("keyhole.png", S_ROOM_OBJ)]),
        node("key", pos=(0.05, 0.05), components=[sprite("inv_key.png", S_ROOM_OBJ + 1, "#ffffff00")])])


# ---- rooms -------------------------------------------------------------------


def bg1():
    return room(1, 4, 2, [
        hotspot("pain1", (480, 80, 220, 170), comment="the painting: the ship sketched on its back (clue of view 6)",
                seen="6"),
        hotspot("exit12", (130, 90, 200, 380), comment="the exit door: the final lock",
                extra={"char_scale": 9, "quick_object_show": True, "hide_show_time": 3.0},
                children=[
                    # The 3 s before the badge: the closed door fades off the open one, whose doorway glows.
                    node("panel", components=[sprite("door_closed.png", S_OVERLAY), {"type": "Animation", "clips": [
                        {"name": "open", "length": 3.0, "tracks": [
                            {"target": "", "property": "opacity", "keys": [[0, 1], [1.0, 0]]},
                            {"target": "glow", "property": "opacity",
                             "keys": [[0, 0], [0.8, 1], [1.5, 0.45], [2.2, 1], [3.0, 0.6]]}]}]}],
                         children=[node("glow", pos=(0.13, 0.35), components=[
                             sprite("spark.png", S_OVERLAY + 1, "#fff2c000", [2.2, 3.0])])]),
                    node("object", active=False, components=[sprite("door_open.png", S_OVERLAY)]),
                    node("char", active=False, pos=(0, 0.3), scale=[0, 0, 1],
                         components=[sprite("spark.png", S_OVERLAY + 1, "#fff2c0")])]),
        node("go_3", comment="the shortcut to the window wall", pos=(160, -150), scale=100, components=[
            sprite("sign_shortcut.png", S_ROOM_OBJ), collider(1.2, 0.6), {"type": "Bgmove"}]),
    ])


def bg2():
    bx, by = room_px(485, 365)
    return room(2, 1, 3, [
        node("board8", comment="two screws hold the brass-bound box shut: the screwdriver takes them out",
             pos=(bx, by), scale=100, components=[
                 collider(0.9, 0.45), {"type": "HitScript", "hit_arr": [8], "show_arr": ["/Bg2/bbox2"]}],
             children=[
                 node("panel", children=[
                     node("plate", components=[sprite("white.png", S_ROOM_OBJ, "#c9a04a", [0.6, 0.24])]),
                     node("s1", pos=(-0.2, 0), components=[sprite("white.png", S_ROOM_OBJ + 1, "#5a4020",
                                                                  [0.07, 0.07])]),
                     node("s2", pos=(0.2, 0), components=[sprite("white.png", S_ROOM_OBJ + 1, "#5a4020",
                                                                 [0.07, 0.07])])])]),
        hotspot("bbox2", (440, 346, 90, 38), active=False, comment="the brass-bound box: the sequence lock",
                extra={"show_arr": ["/Bg2/obj4"]}),
        collectible(4, "obj_gem_blue.png", room_px(485, 328), order=S_ROOM_OBJ + 2, active=False, scale=70),
        hotspot("safe3", (740, 150, 200, 180), comment="the wall safe: the dial lock",
                extra={"quick_object_show": True, "show_arr": ["/Bg2/obj6"]}, children=[
                    node("panel", components=[sprite("safe_closed.png", S_OVERLAY)]),
                    node("object", active=False, components=[sprite("safe_open.png", S_OVERLAY)])]),
        collectible(6, "obj_key.png", room_px(850, 262), order=S_OVERLAY + 2, active=False, scale=80),
        hotspot("glob6", (962, 280, 76, 100), comment="the globe: the ship picture swap puzzle",
                extra={"show_arr": ["/Bg2/obj3"]}),
        collectible(3, "obj_gem_red.png", room_px(905, 350), active=False, scale=70),
        node("key_hit1", comment="the cupboard lock: the key opens it and comes back",
             pos=room_px(320, 432), scale=100, components=[
                 collider(0.8, 0.8), {"type": "HitScript", "hit_arr": [6]}], children=[
                 key_panel(-90),
                 node("object", active=False, children=[
                     node("inside", components=[sprite("white.png", S_ROOM_OBJ - 1, "#1b120b", [4.5, 0.64])]),
                     collectible(5, "obj_gear.png", (-1.2, 0), scale=0.7)])]),
    ])


def bg3():
    return room(3, 2, 4, [
        node("door1", comment="the cabinet drawer: opens with a tap and stays open",
             pos=room_px(950, 355), scale=100, components=[
                 collider(2.2, 1.3),
                 {"type": "Door_script", "Animation_Time": 0.3, "show_arr": ["/Bg3/obj1"]}], children=[
                 node("panel", components=[sprite("drawer_closed.png", S_OVERLAY)]),
                 node("object", active=False, components=[sprite("drawer_open.png", S_OVERLAY)])]),
        collectible(1, "obj_note_dots.png", room_px(950, 345), order=S_OVERLAY + 2, active=False,
                    effect="BlueStar", scale=70),
        hotspot("wind7", (420, 50, 340, 280), comment="the window latch: the sliding tiles",
                seen="7", extra={"show_arr": ["/Bg3/obj8"]}),
        collectible(8, "obj_screwdriver.png", room_px(600, 335), active=False, scale=80),
        hotspot("plnt8", (150, 300, 160, 170), comment="the plant pot: the two-tile slider",
                seen="8", children=[], extra={"show_arr": ["/Bg3/card"]}),
        text_node("card", "II · III · I", room_px(230, 425), 30, "#fff6dc", S_ROOM_OBJ, active=False),
        hotspot("phot9", (970, 214, 64, 58), comment="the framed photo on the cabinet: find the difference"),
    ])


def bg4():
    gx, gy = room_px(560, 80)
    return room(4, 3, 1, [
        node("board3", comment="the gem holder: two slots, each gem finds its own", pos=(gx, gy),
             scale=[75, 75, 1], components=[
                 {"type": "HitScript", "hit_arr": [3, 4], "Hit_Type": 2, "Panel_Active": True,
                  "Hit_move_type": "Top", "show_arr": ["/Bg4/door3"], "hide_arr": ["/Bg4/pane_locked"]}],
             children=[
                 node("holder", components=[sprite("gem_holder.png", S_ROOM_OBJ)]),
                 node("panel", children=[
                     node("3", pos=(-0.6, 0.04), scale=[0.8, 0.8, 1],
                          components=[sprite("obj_gem_red.png", S_ROOM_OBJ + 1), collider(1.0, 1.0, True)]),
                     node("4", pos=(0.6, 0.04), scale=[0.8, 0.8, 1],
                          components=[sprite("obj_gem_blue.png", S_ROOM_OBJ + 1), collider(1.0, 1.0, True)])])]),
        quad("pane_locked", room_px(970, 307), 60, 160, "#bcd8ff55", S_ROOM_OBJ),
        node("door3", active=False, comment="the clock case's glass door: slides aside and stays open",
             pos=room_px(970, 307), scale=100, components=[
                 collider(0.68, 1.7),
                 {"type": "Door_script", "move_clip": "panel", "moveX": 0.5, "Animation_Time": 0.4,
                  "show_arr": ["/Bg4/pend5"]}], children=[
                 node("panel", components=[sprite("white.png", S_ROOM_OBJ, "#d8ecff66", [0.6, 1.6])])]),
        hotspot("pend5", (936, 222, 68, 170), active=False, comment="inside the clock: the gear board",
                extra={"zoom_end_conditions": "obj2"}),
        hotspot("mbox4", (520, 132, 80, 36), comment="the small box on the mantel: the press-count lock",
                extra={"show_arr": ["/Bg4/obj7"]}),
        collectible(7, "obj_note_dial.png", room_px(455, 150), active=False, scale=60),
    ])


# ---- close-up and inner views --------------------------------------------------

VIEW_POS = (-60, 40)  # centre of the felt board, clear of the inventory column


LOCK_SCALE = 85  # lock plates at 0.85 leave room for the caption under them


def view(n, children, comment):
    return node("zoom%d" % n, active=False, comment=comment, pos=VIEW_POS, children=children)


def inner(k, pic, caption):
    # The note's close-up picture (tools/make_demo_assets.sh) whole at its own size, centred, whatever
    # pivot the picture file carries (SimpleRectangle gives it to the sprite as the view opens).
    closeup = "closeup_" + pic[len("obj_"):]
    return node("inner%d" % k, active=False, pos=VIEW_POS, children=[
        node("note", pos=(0, 40), scale=[100, 100, 1], components=[
            {"type": "Sprite", "sorting_order": S_ZOOM}, {"type": "SimpleRectangle", "m_Texture": "art/" + closeup}]),
        text_node("caption", caption, (0, -230), 30)])


def seq_lock():
    buttons = []
    for i in range(1, 5):
        buttons.append(node("b%d" % i, pos=(-1.8 + 1.2 * (i - 1), 0.05), components=[collider(1.0, 1.0)], children=[
            node("top", components=[sprite("seq_top_%d.png" % i, S_PIECE)]),
            node("bot", active=False, components=[sprite("seq_bot_%d.png" % i, S_PIECE)])]))
    return node("lock", scale=LOCK_SCALE, components=[
        {"type": "NumberLock", "order_click": True, "answer": "3,1,2,", "background_available": True,
         "Skip": True, "iobj_remove": "1"}], children=[
        node("plate", components=[sprite("lock_body.png", S_ZOOM)])] + buttons)


def press_lock():
    buttons = [node("b%d" % i, pos=(-1.5 + 1.5 * (i - 1), 0.05), components=[
        sprite("press_btn.png", S_PIECE), collider(1.0, 1.0)]) for i in range(1, 4)]
    return node("lock", scale=LOCK_SCALE, components=[
        {"type": "NumberLock", "click_count": True, "answer": "2,3,1,", "background_available": True,
         "Skip": True}], children=[node("plate", components=[sprite("lock_body.png", S_ZOOM)])] + buttons)


def dial_lock():
    return node("lock", scale=LOCK_SCALE, components=[
        {"type": "NumberLock", "rot_angle": 45, "answer": "270,", "background_available": True, "Skip": True,
         "iobj_remove": "7"}], children=[
        node("door", scale=[2.4, 2.4, 1], components=[sprite("safe_closed.png", S_ZOOM)]),
        node("d1", pos=(-0.4, 0.0), scale=[1.2, 1.2, 1], components=[
            sprite("dial.png", S_PIECE), collider(1.6, 1.6)])])


def wheel_lock():
    wheels = []
    for i in range(1, 4):
        faces = [node("f%d" % d, active=(d == 0), components=[sprite("wheel_%d.png" % d, S_PIECE)])
                 for d in range(10)]
        wheels.append(node("w%d" % i, pos=(-1.1 + 1.1 * (i - 1), 0.0), components=[collider(0.8, 1.0)],
                           children=faces))
    return node("object", active=False, comment="the exit lock's wheels, free once the key has turned",
                pos=(3.64, 0.46), components=[
                    {"type": "NumberLock", "answer": "4,0,7,", "background_available": True, "Skip": True}],
                children=[node("plate", scale=[0.75, 0.75, 1], components=[sprite("lock_body.png", S_ZOOM)])]
                + wheels)


def swap_board(fields, pieces, name="swap"):
    return node(name, scale=100, components=[dict({"type": "Swap_All_in_One"}, **fields)], children=pieces)


def piece(k, pic, cell_pos, bag=None, order=S_PIECE):
    comps = [sprite(pic, order), collider(1.16, 1.16)]
    if bag:
        comps.append(dict({"type": "Property"}, **bag))
    return node("b%d" % k, pos=cell_pos, components=comps)


def ship_swap():
    # Tile k belongs in cell k (row-major); three pairs start swapped.
    start_cell = {1: 9, 9: 1, 3: 7, 7: 3, 2: 6, 6: 2, 4: 4, 5: 5, 8: 8}

    def cell(c):
        return (-1.22 + 1.22 * ((c - 1) % 3), 1.22 - 1.22 * ((c - 1) // 3))

    pieces = [piece(k, "ship_tile_%d.png" % k, cell(start_cell[k])) for k in range(1, 10)]
    answer = ",".join(str(start_cell[k]) for k in range(1, 10))
    return swap_board({"how_many_empty": 0, "path_available": False, "path_arr": ["0"] * 9, "answer": answer,
                       "_moveDuration": 0.3}, pieces)


def window_slider():
    # 2 x 2: slots 1 2 / 3 4; b4 is the hole.
    pos = {1: (-0.62, 0.62), 2: (0.62, 0.62), 3: (-0.62, -0.62), 4: (0.62, -0.62)}
    pics = {1: "tile_red.png", 2: "tile_blue.png", 3: "tile_yellow.png", 4: "box_empty.png"}
    pieces = [piece(k, pics[k], pos[k]) for k in range(1, 5)]
    return swap_board({"how_many_empty": 1, "path_arr": ["2,3", "1,4", "1,4", "2,3"], "answer": "2,4,3",
                       "_moveDuration": 0.3}, pieces)


def plant_slider():
    # A row of four slots: green and red pieces, two holes.
    pieces = [piece(1, "tile_green.png", (-1.83, 0)), piece(2, "tile_red.png", (-0.61, 0)),
              piece(3, "box_empty.png", (0.61, 0), {"pro": 0}), piece(4, "box_empty.png", (1.83, 0), {"pro": 0})]
    return swap_board({"how_many_empty": 2, "path_arr": ["2", "1,3", "2,4", "3"], "answer": "3,4",
                       "_moveDuration": 0.3, "saw_another_hint": 4}, pieces)


def pattern(cells):
    """A small drawing of a tile pattern: (picture, x, y) in units."""
    return [node("p%d" % i, pos=(x, y), scale=[0.35, 0.35, 1], components=[sprite(pic, S_ZOOM + 1)])
            for i, (pic, x, y) in enumerate(cells)]


def zoom_views():
    return [
        view(1, [
            art("ship", "ship_whole.png", (-150, 10), S_ZOOM, scale=120),
            text_node("caption", "Sketched on the back\nof the painting", (260, 60), 32, box=[320, 120]),
            text_node("sub", "A ship at sea,\nwith the sun high\non the left.", (260, -90), 26, box=[320, 140])],
            "the back of the painting"),
        view(2, [node("at", scale=1, children=[seq_lock()]),
                 text_node("caption", "The brass-bound box: press the buttons in the right order", (-40, -222), 26)],
             "the sequence lock"),
        view(3, [node("at", scale=1, children=[dial_lock()]),
                 text_node("caption", "The safe: turn the dial", (-40, -222), 26)],
             "the dial lock"),
        view(4, [node("at", scale=1, children=[press_lock()]),
                 text_node("caption", "The mantel box: how often is each button pressed?", (-40, -222), 26)],
             "the press-count lock"),
        view(5, [
            node("board5", comment="the clock's gear board: one gear is missing", pos=(0, 60), scale=100,
                 components=[collider(4.0, 1.2), {"type": "HitScript", "hit_arr": [5], "Panel_Active": True}],
                 children=[
                     node("wood", components=[sprite("gear_board.png", S_ZOOM)]),
                     node("g1", pos=(-1.44, 0), scale=[0.85, 0.85, 1], components=[sprite("obj_gear.png", S_ZOOM + 1)]),
                     node("g2", pos=(-0.48, 0), scale=[0.85, 0.85, 1], components=[sprite("obj_gear.png", S_ZOOM + 1)]),
                     node("g3", pos=(0.48, 0), scale=[0.85, 0.85, 1], components=[sprite("obj_gear.png", S_ZOOM + 1)]),
                     node("panel", children=[
                         node("5", pos=(1.44, 0), scale=[0.85, 0.85, 1], components=[sprite("obj_gear.png", S_ZOOM + 1)])]),
                     node("object", active=False, children=[
                         node("tray", pos=(0, -1.9), components=[sprite("white.png", S_ZOOM, "#2a1c10", [2.4, 1.1])]),
                         collectible(2, "obj_note_written.png", (0, -1.9), order=S_ZOOM + 1, scale=1)])]),
            text_node("caption", "Inside the clock: a gear is missing", (-40, -222), 26)],
            "the gear board (a single drop target)"),
        view(6, [node("at", pos=(-60, 10), children=[ship_swap()]),
                 text_node("caption", "The globe's base:\nswap two tiles\nat a time", (330, 40), 28, box=[260, 160])],
             "the swap puzzle (swap mode)"),
        view(7, [node("at", pos=(-120, 10), children=[window_slider()]),
                 text_node("caption", "The latch pattern:", (260, 150), 28, box=[300, 50]),
                 node("pattern", pos=(260, 40), scale=100, children=pattern([
                     ("box_empty.png", -0.22, 0.22), ("tile_red.png", 0.22, 0.22),
                     ("tile_yellow.png", -0.22, -0.22), ("tile_blue.png", 0.22, -0.22)])),
                 text_node("sub", "Slide the tiles into\nthe empty place.", (260, -110), 26, box=[300, 90])],
             "the sliding puzzle (single-empty mode)"),
        view(8, [node("at", pos=(-40, 60), children=[plant_slider()]),
                 text_node("caption", "Move the tiles along the groove to match:", (-40, -100), 28),
                 node("pattern", pos=(-40, -170), scale=100, children=pattern([
                     ("box_empty.png", -0.66, 0), ("box_empty.png", -0.22, 0),
                     ("tile_green.png", 0.22, 0), ("tile_red.png", 0.66, 0)])),
                 text_node("sub", "Tap a tile, then a free place next to it.", (-40, -240), 24)],
             "the groove puzzle (multi-empty mode)"),
        view(9, photo_views(), "the framed photo and its copy (find the difference)"),
        view(12, [
            node("door", pos=(-170, 10), scale=[100, 100, 1], children=[
                node("pic", scale=[1.35, 1.35, 1], components=[sprite("door_closed.png", S_ZOOM)]),
                node("key_hit2", comment="the exit door's keyhole: the key's second use",
                     pos=(0.86, -0.46), components=[
                         collider(0.9, 0.9), {"type": "HitScript", "hit_arr": [50]}], children=[
                         key_panel(90), wheel_lock()])]),
            # Under the place where the wheels come out once the key has turned.
            text_node("caption", "The exit door", (210, -150), 30),
            text_node("sub", "Turn the key in its lock, then set the wheels to the study's last code.", (210, -205),
                      20, box=[360, 50], wrap=True)],
            "the exit door: the key, then the wheels (the final goal)"),
    ]


def photo_views():
    """The framed photo beside the copy it was taken from: the gallery's find-the-difference board, with
    the study's own caption."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gallery"))
    from views import v06_find_the_difference as difference

    board = difference.children()[0]
    board["position"] = [5, 0]  # the two pictures centred on the felt, clear of the caption
    return [board, text_node("caption", "The photo on the cabinet and its print: tap the six things that differ",
                             (0, -222), 26)]


NEED_HINT = "Something in the room tells you the code. Find it first."


def need_hint(pos=(-40, 232)):
    # Shown for a few seconds when a right code is refused because its clue has not been seen.
    return node("need_hint", active=False, pos=pos, children=[
        quad("panel", (0, 0), 660, 62, "#2b1d12e8", S_ZOOM + 6),
        text_node("text", NEED_HINT, (0, 0), 26, "#fff2c0", S_ZOOM + 7, box=[640, 56])])


def zoom_container():
    return node("zoom_container", components=[
        {"type": "Container_Zoom", "inner1": "1,2", "inner2": "2,12", "inner3": "7,3"}], children=[
        # Behind a close-up, dimmed, the room as it was last seen (MyScreenShot's capture).
        node("bg", active=False, pos=VIEW_POS, scale=100, components=[sprite("closeup_bg.png", S_ZOOM_BG)], children=[
            node("room_shot", pos=(-VIEW_POS[0] / 100, -VIEW_POS[1] / 100),
                 components=[{"type": "Sprite", "color": "#ffffff50", "sorting_order": S_ZOOM_BG - 1}])]),
        art("ibg", "closeup_bg.png", VIEW_POS, S_ZOOM_BG, active=False),
        node("zoom_close", active=False, pos=(392, 298), scale=[100, 100, 1], components=[
            sprite("btn_close_x.png", S_ZOOM + 5), collider(0.8, 0.8), {"type": "Click_fun"}]),
        node("skip", active=False, pos=(372, -232), scale=100, components=[
            sprite("btn_skip.png", S_ZOOM + 5), collider(1.4, 0.6)]),
        need_hint(),
        node("room_capture", components=[{"type": "MyScreenShot", "m_Texture": "/zoom_container/bg/room_shot",
                                          "m_ImageContainer": "/zoom_container/room_capture/frame"}], children=[
            # Only measured: the capture is fitted to the reference screen's height.
            node("frame", active=False, scale=100, components=[{"type": "Sprite", "size": [12.8, 7.2]}])]),
    ] + zoom_views() + [
        inner(1, "obj_note_dots.png", "The note from the drawer: three dots, one dot, two dots"),
        inner(2, "obj_note_written.png", "The note from the clock: 4 0 7"),
        inner(3, "obj_note_dial.png", "The note from the mantel box: the arrow points right"),
    ])


ITEMS = {1: "note_dots", 2: "note_written", 3: "gem_red", 4: "gem_blue", 5: "gear", 6: "key", 7: "note_dial",
         8: "screwdriver"}


def inventory():
    col_x = 5.65
    return node("inventory", active=False, scale=[100, 100, 1], components=[{"type": "box_add"}], children=[
        node("strip", pos=(col_x, 0), components=[sprite("white.png", S_INV_STRIP, "#2b1d12e6", [1.5, 7.2])]),
        node("Boxes", active=False, pos=(col_x, 1.80)),
        # Covers above and below the four visible slots hide boxes scrolled out of the window.
        node("cover_top", pos=(col_x, 3.0), components=[sprite("white.png", S_INV_ITEM + 1, "#2b1d12", [1.5, 1.2])]),
        node("cover_bottom", pos=(col_x, -3.05), components=[sprite("white.png", S_INV_ITEM + 1, "#2b1d12",
                                                                       [1.5, 1.1])]),
        node("i_btn", children=[
            node("ipanel_up", pos=(col_x, 2.55), components=[
                sprite("scroll_up.png", S_BOX), collider(0.9, 0.5), {"type": "Click_fun"}]),
            node("ipanel_down", pos=(col_x, -3.0), components=[
                sprite("scroll_down.png", S_BOX), collider(0.9, 0.5), {"type": "Click_fun"}])]),
        node("left_arw", pos=(-5.7, -2.8), components=[
            sprite("arrow_left.png", 10), collider(0.9, 0.9), {"type": "Bgmove"}]),
        node("right_arw", pos=(4.15, -2.8), components=[
            sprite("arrow_right.png", 10), collider(0.9, 0.9), {"type": "Bgmove"}]),
        node("pop_up_btn", active=False, pos=(-5.7, 3.1), components=[
            sprite("star.png", S_INV_ITEM, "#ffd54a", [0.7, 0.7]), collider(0.8, 0.8), {"type": "Click_fun"}]),
        node("Web_logo", active=False, pos=(-5.7, 2.2), components=[collider(0.8, 0.8), {"type": "Click_fun"}]),
        node("Android_link", active=False, pos=(-5.7, 1.4), components=[collider(0.8, 0.8), {"type": "Click_fun"}]),
        node("Android_banner", active=False, pos=(-0.75, -2.85), scale=[0.01, 0.01, 1], children=[
            phone_banner("plaque", (0, 0), 10)]),
        node("ad_alert", active=False, pos=(0, 5), children=[
            node("panel", components=[sprite("white.png", S_MENU, "#2b1d12e6", [6, 0.6])]),
            node("text", scale=[0.01, 0.01, 1], components=[label(
                "Skipping a puzzle shows an advertisement", 26, order=S_MENU + 1)])]),
    ])


def templates():
    items = [node("0", active=False, components=[sprite("box_empty.png", S_INV_ITEM), {"type": "Inventory_Script"}])]
    for k in range(1, 9):
        items.append(node(str(k), active=False, components=[
            sprite("inv_%s.png" % ITEMS[k], S_INV_ITEM), {"type": "Inventory_Script"}]))
    return node("templates", active=False, comment="copied at run time; never shown themselves", children=[
        node("iBox", components=[sprite("box1.png", S_INV_BOX)], children=items),
        node("bluestar", components=[{"type": "ParticleEmitter", "picture": "art/star.png", "burst_count": 18,
                                      "lifetime": 0.9, "start_speed": 160, "start_size": 26, "color": "#bfe0ff",
                                      "gravity": [0, -120], "play_on_awake": True, "sorting_order": S_FX}]),
        node("thunder", components=[{"type": "ParticleEmitter", "picture": "art/spark.png", "burst_count": 24,
                                     "lifetime": 1.6, "start_speed": 220, "start_size": 30, "color": "#fff0a0",
                                     "play_on_awake": True, "sorting_order": S_FX}]),
        node("trail", components=[sprite("trail_spark.png", S_PIECE)]),
    ])


def tween_mc():
    kids = [node("0", active=False)]
    for k in range(1, 9):
        kids.append(node(str(k), active=False, scale=100, components=[sprite("inv_%s.png" % ITEMS[k], S_FLY)]))
    kids.append(node("effect", active=False, scale=100, components=[sprite("spark.png", S_FLY - 1, "#fff2c0",
                                                                           [1.2, 1.2])]))
    return node("tween_mc", children=kids)


def fx():
    def emitter(name, pic, count, speed, size, color, life=0.8):
        return node(name, components=[{"type": "ParticleEmitter", "picture": "art/" + pic, "burst_count": count,
                                       "lifetime": life, "start_speed": speed, "start_size": size,
                                       "color": color, "gravity": [0, -200], "sorting_order": S_FX}])
    return node("fx", children=[
        emitter("hit", "star.png", 14, 180, 24, "#ffe08a"),
        emitter("open", "spark.png", 22, 240, 30, "#fff6d0", 1.0),
        emitter("col", "star.png", 12, 150, 22, "#ffffff"),
    ])


SOUNDS = [("Bg_snd", True, 0.55), ("Clk_snd", False, 1), ("clk_snd", False, 1), ("move_btn_snd", False, 0.8),
          ("wrong_clk_snd", False, 0.9), ("Bgmove_snd", False, 0.8), ("objtake_snd", False, 0.9),
          ("Objhit_snd", False, 1), ("iobj_remove_snd", False, 0.8), ("Dooropen_snd", False, 0.9),
          ("Gameover_snd", False, 1)]


def ad_loader():
    """The phone build's overlay before an interstitial (shown for 6 s); it takes every tap meanwhile."""
    shade = quad("shade", (0, 0), 1280, 720, "#000000c8", S_AD_LOADER)
    shade["components"].append(collider(12.8, 7.2))
    return node("Ad_Loader", active=False, children=[
        shade,
        text_node("text", "Loading advertisement...", (0, 0), 36, order=S_AD_LOADER + 1)])


def pill_button(name, text, pos, target, component, method, order, size=(2.4, 0.8), font=28, components=None):
    """The game's green pill (btn_dialog.png, drawn without a label) with its label written on it."""
    return node(name, pos=pos, scale=100, components=[
        sprite("btn_dialog.png", order, size=list(size)), collider(*size), button(target, component, method)] +
        (components or []), children=[
        node("label", scale=[0.01, 0.01, 1], components=[label(text, font, "#fbf1d8", order + 1)])])


def link_button(name, text, pos, screen, method):
    """A labelled button on a completion screen that calls one of its methods."""
    return pill_button(name, text, pos, "/" + screen, screen, method, S_DONE + 2)


def completion(name):
    # The screen's component writes this run's score into "Score" on the plaque.
    children = [
        node("bg", scale=100, components=[sprite("complete_bg.png", S_DONE), collider(12.8, 7.2)]),
        text_node("caption", "Your score", (0, -84), 24, "#fff6dc", S_DONE + 1),
        text_node("Score", "", (0, -128), 40, "#ffe9a8", S_DONE + 1),
        text_node("thanks", "The study is open. Thanks for playing!", (0, -320), 28, "#fff6dc", S_DONE + 1),
        # Reopens the more-games popup once it has been closed over the screen.
        # At scale 1 (sizes in pixels): its tap puts the scale back to 1.
        node("pop_up_btn", active=False, pos=(-570, 300), components=[
            sprite("star.png", S_DONE + 2, "#ffd54a", [70, 70]), collider(80, 80), {"type": "Click_fun"}])]
    if name == "GameComplete":
        # Four of the studio's games beside the door, two a side; each frame stays
        # hidden until the completion games feed sends its game's icon.
        for i, (x, y) in enumerate([(-300, 60), (-300, -110), (300, 60), (300, -110)], 1):
            children.append(node("game%d" % i, active=False, pos=(x, y), scale=100, components=[
                sprite("box_empty.png", S_DONE + 2, size=[1.3, 1.3]), collider(1.3, 1.3), {"type": "Button"}],
                children=[node("backing", components=[sprite("white.png", S_DONE + 1, "#2b1d12b0", [1.4, 1.4])])]))
        children.append(link_button("more", "More games", (-150, -250), name, "more_game"))
        children.append(link_button("social", "Follow us", (150, -250), name, "fb_fun"))
    else:
        # The phone's rating: the store's rating dialog, else its page (store_details_url).
        children.append(link_button("rate", "Rate the game", (0, -250), name, "RequestRating"))
    return node(name, active=False, components=[{"type": name}], children=children)


def scene(rooms=None, zooms=None, global_fields=None, comment=None):
    """The whole scene; another bundled scene passes its own rooms, zoom container, Global fields and
    comment and keeps the rest (title, menu, inventory, effects, sounds)."""
    canvas = node("Canvas", scale=[0.01, 0.01, 1], components=[
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "Boxes": "inventory/Boxes",
         "iBox": "templates/iBox", "tween_mc": "tween_mc", "testing_mc": "testing",
         "obj_coll_eff": "templates/thunder", "BlueStar_eff": "templates/bluestar",
         "Move_effect_template": "templates/trail", "Custom_Script": "art", "Zoom_Touch": "Bg1/pain1",
         "box_add": "inventory", "inst_txt": "Title/inst/text", "instruction": INSTRUCTION,
         "walkthrough": "https://example.org/latchkey/walkthrough", "youtube": "example.org/latchkey/walkthrough-video",
         "EMP_Script": "ads", "testing": False, "game_name": "Latchkey_locked_study", **(global_fields or {})},
        {"type": "CanvasScaler", "reference_resolution": [1280, 720]}], children=[
        quad("black", (0, 0), 1280, 720, "#17110c", S_BLACK, active=False),
        title(),
        *(rooms if rooms is not None else [bg1(), bg2(), bg3(), bg4()]),
        zooms if zooms is not None else zoom_container(),
        inventory(),
        menu(),
        node("Box", pos=(565, 180), components=[sprite("box1.png", S_BOX)]),
        tween_mc(),
        own_ads(),
        game_popup(),
        node("ads", components=[{"type": "EMP_Script"}]),
        ad_loader(),
        node("complete", active=False, pos=(0, 60), components=[sprite("badge.png", S_BADGE)]),
        completion("GameComplete"),
        completion("AndroidComplete"),
        node("blur_mc", active=False, scale=100, components=[sprite("blur_cover.png", S_COVER), collider(12.8, 7.2)]),
        node("testing", active=False, children=[
            node("view", pos=(-560, 300), scale=100, components=[sprite("btn_skip.png", S_TEST), collider(1.4, 0.6)]),
            text_node("zoom", "", (-600, 250), 20, order=S_TEST, align="left"),
            text_node("clue", "", (-600, 225), 20, order=S_TEST, align="left"),
            text_node("i_remove", "", (-600, 200), 20, order=S_TEST, align="left"),
            text_node("hint", "", (-600, 175), 20, order=S_TEST, align="left")]),
        node("art", components=[{"type": "Custom_Script",
                                 "box_sprite1": "art/box1.png", "box_sprite2": "art/box2.png",
                                 "box_sprite3": "art/box3.png", "box_sprite4": "art/box4.png",
                                 "box_sprite5": "art/box5.png", "box_sprite6": "art/box6.png",
                                 "cursor_arr": ["art/cursor_pointer.png", "art/cursor_look.png"],
                                 "hotSpot": [6, 5], "hit_eff": "/fx/hit", "open_eff": "/fx/open",
                                 "obj_col_eff": "/fx/col"},
                                # The engine-drawn dialogs (the desktop's exit dialog) in the game's look.
                                {"type": "DialogStyle", "panel": "art/alert_panel.png", "button": "art/btn_dialog.png",
                                 "ink": "#3b2a17", "button_ink": "#fbf1d8"}]),
        fx(),
        templates(),
        node("sounds", components=[{"type": "AudioManager", "sounds": [
            {"name": n, "clip": "sounds/%s.ogg" % n, "loop": loop, "volume": vol} for n, loop, vol in SOUNDS]}]),
    ])
    return {"format": 1, "comment": comment or ("The demo room, the locked study. Generated by "
                                                "tools/make_demo_scene.py; README.md has the solution."),
            "nodes": canvas}


def jpeg_names():
    """The pictures scenes/demo/art-src/jpeg.txt lists, shipped as JPEG."""
    path = os.path.join(os.path.dirname(OUT), "art-src", "jpeg.txt")
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def with_jpeg(value, names):
    if isinstance(value, dict):
        return {k: with_jpeg(v, names) for k, v in value.items()}
    if isinstance(value, list):
        return [with_jpeg(v, names) for v in value]
    if isinstance(value, str) and value.startswith("art/") and value.endswith(".png") and value[4:-4] in names:
        return value[:-4] + ".jpg"
    return value


def demo_scene():
    """The demo: the shared scene with its own camera on the canvas, which the canvas scaling fits to the
    window as it does the default view."""
    s = scene()
    s["nodes"]["components"].append({"type": "Camera", "half_height": 3.6})
    return s


def main():
    text = json.dumps(with_jpeg(demo_scene(), jpeg_names()), indent=1, ensure_ascii=False) + "\n"
    path = sys.argv[1] if len(sys.argv) > 1 else OUT
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
