#!/usr/bin/env python3
"""Writes the in-match HUD, the result and elimination screens and the unlock popup (720x1280 canvas).

Run from the repository root: python3 tools/panels/make_match_screens.py

The HUD keeps every element in a region of its own: the top band (y 1000-1240) holds the ranking on
the left, the countdown and kill counter on the right with the tip banner under them; edge markers
travel a band just inside the safe margins below it; floating size labels stay inside that band.
"""
from panelkit import button, fill, image, label, node, rect, ref, text, top_left, write

HERD_SLOTS = 10
RESULT_ROWS = 10

CENTRE = (0.5, 0.5)
TOP_LEFT = (0, 1)
TOP_RIGHT = (1, 1)
TOP = (0.5, 1)


def at(anchor, size, pos, pivot=None):
    return rect(anchor, anchor, size, pos, pivot=pivot or anchor)


def words(name, value, size, box, color="#FFFFFF", alignment=4):
    return node(name, box, text(value, size, color, alignment))


# ---- the HUD ----

RANK_ROW = (300, 52)


def rank_row(index, y):
    height = RANK_ROW[1]
    return node(
        f"Row{index}", at(TOP_LEFT, RANK_ROW, (0, y)),
        {"type": "GameRankItem",
         "rankTxt": ref(f"Content/RankItems/Row{index}/Rank", "Text"),
         "countTxt": ref(f"Content/RankItems/Row{index}/Count", "Text"),
         "nickNameTxt": ref(f"Content/RankItems/Row{index}/Name", "Text"),
         "dinasourImg": ref(f"Content/RankItems/Row{index}/Icon", "Image"),
         "playerBG": ref(f"Content/RankItems/Row{index}/PlayerBG")},
        children=[
            dict(node("PlayerBG", fill(), image("#FFD54A55", "white", raycast=False)), active=False),
            words("Rank", "", 30, at((0, 0.5), (34, height), (2, 0))),
            node("Icon", at((0, 0.5), (44, 44), (38, 0)), image("#FFFFFF", "kl-0", raycast=False)),
            words("Name", "", 26, at((0, 0.5), (140, height), (88, 0)), alignment=3),
            words("Count", "", 30, at((1, 0.5), (64, height), (-4, 0)), alignment=5),
        ])


def marker(index):
    path = f"Content/PosItems/Marker{index}"
    body = node("Body", at(CENTRE, (88, 88), (0, 0)), children=[
        node("Arrow", at(CENTRE, (64, 64), (0, 0)), image("#FFFFFF", "marker-arrow", raycast=False)),
        # The size in white on a dark disc reads over any herd colour the arrow takes.
        node("Disc", at(CENTRE, (36, 36), (0, 0)), image("#000000A8", "button-round", raycast=False)),
        words("Count", "", 22, at(CENTRE, (88, 30), (0, 0))),
    ])
    return dict(node(f"Marker{index}", at(CENTRE, (88, 88), (0, 0)),
                     {"type": "DinasourPosItem", "dirImg": ref(f"{path}/Body/Arrow", "Image"),
                      "countTxt": ref(f"{path}/Body/Count", "Text"), "bodyTransform": ref(f"{path}/Body")},
                     children=[body]), active=False)


def herd_label(index):
    return dict(node(f"Label{index}", at(CENTRE, (104, 52), (0, 0)), text("", 40, alignment=4),
                     {"type": "HerdLabelItem", "countTxt": ref(f"Content/HerdLabels/Label{index}", "Text")}),
                active=False)


def game_panel():
    rows = [rank_row(i, -58 * i) for i in range(3)] + [dict(rank_row(3, -188), active=False)]
    content = node("Content", fill(), children=[
        # Marker centres run round x 86-634, y 86-954 of the canvas: half a turned arrow inside the
        # safe margins and below the top band.
        node("PosItems", at(CENTRE, (620, 1120), (0, 0)), children=[
            node("Band", at(CENTRE, (548, 868), (0, -120))),
            *[marker(i) for i in range(HERD_SLOTS - 1)],
        ]),
        # Floating labels stay within the markers' band: x 132-588, y 132-908 of the canvas.
        node("LabelArea", at(CENTRE, (456, 776), (0, -120))),
        node("HerdLabels", fill(), children=[herd_label(i) for i in range(HERD_SLOTS - 1)]),
        node("SelfItem", at(CENTRE, (220, 96), (0, 0)), children=[
            words("Name", "", 26, at(TOP, (220, 40), (0, 0))),
            words("Count", "", 44, at((0.5, 0), (220, 56), (0, 0), pivot=(0.5, 0))),
        ]),
        node("RankItems", at(TOP_LEFT, (300, 240), (40, -40)), children=rows),
        words("DownTime", "01:30", 56, at(TOP_LEFT, (176, 80), (352, -40))),
        node("KillCount", at(TOP_RIGHT, (136, 72), (-40, -40)), children=[
            node("Icon", at((0, 0.5), (56, 56), (0, 0)), image("#FFFFFF", "dead", raycast=False)),
            words("Count", "0", 44, at((1, 0.5), (76, 72), (0, 0)), alignment=5),
        ]),
        # The pop-in overshoots by a tenth: the banner keeps that much clear of the ranking and the markers.
        dict(node("Tips", at(TOP_RIGHT, (300, 120), (-40, -132)), image("#000000A0", "panel-bg", raycast=False),
                  children=[words("Text", "", 32, fill())]), active=False),
    ])
    guide = node("Guide", fill(), image("#00000060", "guide-bg"), {"type": "Button"}, children=[
        words("Title", "点击屏幕开始", 56, at(CENTRE, (600, 80), (0, 260))),
        words("Hint", "按住拖动，带领恐龙群\n吃掉比你小的兽群", 34, at(CENTRE, (600, 110), (0, 150))),
        node("Hand", at(CENTRE, (140, 140), (-79, -440)), image("#FFFFFF", "hand", raycast=False)),
    ])
    panel = {"type": "GamePanel",
             "downTimeTxt": ref("Content/DownTime", "Text"),
             "killCountTxt": ref("Content/KillCount/Count", "Text"),
             "tipsTxt": ref("Content/Tips/Text", "Text"),
             "tipsTransform": ref("Content/Tips"),
             "selfCountTxt": ref("Content/SelfItem/Count", "Text"),
             "selfNameTxt": ref("Content/SelfItem/Name", "Text"),
             "selfItemTransform": ref("Content/SelfItem"),
             "rankItemContainer": ref("Content/RankItems"),
             "posItemContainer": ref("Content/PosItems"),
             "guideGO": ref("Guide"),
             "handGO": ref("Guide/Hand"),
             "contentGO": ref("Content"),
             "startBtn": ref("Guide", "Button"),
             "markerBand": ref("Content/PosItems/Band"),
             "labelArea": ref("Content/LabelArea"),
             "herdLabelContainer": ref("Content/HerdLabels")}
    return node("GamePanel", fill(), panel, children=[dict(content, active=False), guide])


# ---- the result screen ----

ROW = (640, 70)
ROW_STEP = 76
# Columns of a result row and of the headings above them: (left or right edge, width).
RANK_COLUMN = (8, 72)
NAME_COLUMN = (160, 250)
COUNT_COLUMN = (-120, 100)
SCORE_COLUMN = (-16, 90)


def result_row(index):
    base = f"Items/Item{index}"
    tone = "#3A4A6A" if index % 2 == 0 else "#2E3B57"
    height = ROW[1]
    return node(
        f"Item{index}", at(TOP, ROW, (0, -ROW_STEP * index)),
        {"type": "GameEndItem",
         "countTxt": ref(f"{base}/Count", "Text"), "nickNameTxt": ref(f"{base}/Name", "Text"),
         "scoreTxt": ref(f"{base}/Score", "Text"), "rankTxt": ref(f"{base}/Rank", "Text"),
         "bgImg": ref(f"{base}/BG", "Image"), "rankImg": ref(f"{base}/Medal", "Image"),
         "deadImg": ref(f"{base}/Dead", "Image"), "dinasourImg": ref(f"{base}/Icon", "Image"),
         "playerBG": ref(f"{base}/PlayerBG")},
        children=[
            node("BG", fill(), image(tone, "bg-js-di", raycast=False)),
            dict(node("PlayerBG", fill(), image("#FFD54A60", "panel-bg", raycast=False)), active=False),
            dict(node("Medal", at((0, 0.5), (60, 60), (12, 0)), image("#FFFFFF", "1st", raycast=False)),
                 active=False),
            dict(words("Rank", "", 30, at((0, 0.5), (RANK_COLUMN[1], height), (RANK_COLUMN[0], 0))), active=False),
            dict(node("Dead", at((0, 0.5), (56, 56), (14, 0)), image("#FFFFFF", "dead", raycast=False)),
                 active=False),
            node("Icon", at((0, 0.5), (56, 56), (92, 0)), image("#FFFFFF", "kl-0", raycast=False)),
            words("Name", "", 28, at((0, 0.5), (NAME_COLUMN[1], height), (NAME_COLUMN[0], 0)), alignment=3),
            words("Count", "", 30, at((1, 0.5), (COUNT_COLUMN[1], height), (COUNT_COLUMN[0], 0)), alignment=5),
            words("Score", "", 30, at((1, 0.5), (SCORE_COLUMN[1], height), (SCORE_COLUMN[0], 0)), "#FFD54A", 5),
        ])


def headings():
    grey = "#CFD8DC"
    return node("Headings", at(TOP, (ROW[0], 40), (0, -164)), children=[
        words("Rank", "名次", 26, at((0, 0.5), (RANK_COLUMN[1], 40), (RANK_COLUMN[0], 0)), grey),
        words("Name", "兽群", 26, at((0, 0.5), (NAME_COLUMN[1], 40), (NAME_COLUMN[0], 0)), grey, 3),
        words("Count", "数量", 26, at((1, 0.5), (COUNT_COLUMN[1], 40), (COUNT_COLUMN[0], 0)), grey, 5),
        words("Score", "得分", 26, at((1, 0.5), (SCORE_COLUMN[1], 40), (SCORE_COLUMN[0], 0)), grey, 5),
    ])


def game_end_panel():
    # The title's place is the entry animation's (-167, 552) from the centre; its pivot sits so that
    # the banner spans the width inside the margins, x 44-676.
    title = node("Title", rect(CENTRE, CENTRE, (632, 96), (-167, 552), pivot=(149 / 632, 0.5)),
                 image("#FF9D44", "panel-bg"), children=[
                     node("Icon", at((0, 0.5), (80, 80), (12, 0)), image("#FFFFFF", "kl-0", raycast=False)),
                     words("Place", "", 52, at((0, 0.5), (280, 96), (104, 0)), alignment=3),
                     words("ScoreCaption", "得分", 30, at((1, 0.5), (70, 96), (-136, 0)), alignment=5),
                     words("Score", "", 56, at((1, 0.5), (120, 96), (-12, 0)), alignment=5),
                 ])
    footer = node("Footer", at(TOP, (600, 120), (0, -1000)), children=[
        button("Double", CENTRE, (280, 120), (-160, 0), "#FF9D44", children=[label("双倍奖励", 40)]),
        button("Continue", CENTRE, (280, 120), (160, 0), "#00D232", children=[label("继续", 44)]),
    ])
    panel = {"type": "GameEndPanel",
             "itemContainer": ref("Items"), "titleTransform": ref("Title"),
             "scoreTxt": ref("Title/Score", "Text"), "placeTxt": ref("Title/Place", "Text"),
             "selfIconImg": ref("Title/Icon", "Image"), "footerTransform": ref("Footer"),
             "doubleBtnGO": ref("Footer/Double"), "continueBtn": ref("Footer/Continue", "Button")}
    return node("GameEndPanel", fill(), image("#000000B0", "panel-bg"), panel, children=[
        title, headings(),
        node("Items", at(TOP, (ROW[0], ROW_STEP * RESULT_ROWS), (0, -212)),
             children=[result_row(i) for i in range(RESULT_ROWS)]),
        footer,
    ])


def dead_panel():
    card = node("Card", at(CENTRE, (620, 520), (0, 120)), image("#2C3854", "panel-bg"), children=[
        node("Icon", at(TOP, (120, 120), (0, -24)), image("#FFFFFF", "dead", raycast=False)),
        words("Kill", "", 40, at(CENTRE, (580, 120), (0, 10))),
        words("ScoreCaption", "本局得分", 30, at((0.5, 0), (300, 40), (0, 132), pivot=(0.5, 0)), "#CFD8DC"),
        words("Score", "", 72, at((0.5, 0), (300, 100), (0, 24), pivot=(0.5, 0)), "#FFD54A"),
    ])
    panel = {"type": "DeadPanel", "killTxt": ref("Card/Kill", "Text"), "scoreTxt": ref("Card/Score", "Text"),
             "continueBtn": ref("Continue", "Button")}
    return node("DeadPanel", fill(), image("#000000B0", "panel-bg"), panel, children=[
        card, button("Continue", CENTRE, (280, 120), (0, -320), "#00D232", children=[label("继续", 44)]),
    ])


def unlock_panel():
    brown = "#6D4C41"
    card = node("Card", at(CENTRE, (560, 760), (0, 0)), image("#FFF4DC", "panel-bg"), children=[
        words("Title", "解锁新皮肤", 48, at(TOP, (480, 72), (0, -40)), brown),
        node("IconImg", at(CENTRE, (220, 220), (0, 120)), image("#FFFFFF", "Skin_Raptor", raycast=False)),
        words("SkinName", "", 40, at(CENTRE, (480, 56), (0, -25)), brown),
        words("Mission", "", 28, at(CENTRE, (480, 110), (0, -125)), "#8D6E63"),
        node("CloseBtn", at((0.5, 0), (240, 120), (0, 50), pivot=(0.5, 0)), image("#3CC84B", "button"),
             {"type": "Button"}, children=[label("好的", 44)]),
    ])
    panel = {"type": "UnLockPanel", "iconImg": ref("Card/IconImg", "Image"), "closeBtn": ref("Card/CloseBtn", "Button"),
             "skinNameTxt": ref("Card/SkinName", "Text"), "missionTxt": ref("Card/Mission", "Text")}
    return node("UnLockPanel", fill(), panel, children=[
        node("Backdrop", fill(), image("#000000AA", "white")), card,
    ])


for name, tree in (("GamePanel", game_panel()), ("GameEndPanel", game_end_panel()), ("DeadPanel", dead_panel()),
                   ("UnLockPanel", unlock_panel())):
    write(name, tree)
