#!/usr/bin/env python3
"""Writes resources/TitleDialog.ui, the settings and title dialog TForm2.

The dialog has some six hundred controls placed at fixed positions; they are
listed here page by page so that names, captions and places stay readable.
Run: python3 scripts/gen_title_dialog_ui.py  (from the source root)
"""
import os
from xml.sax.saxutils import escape

# ---- widget builders -------------------------------------------------------

def W(cls, name, x, y, w, h, props=None, children=None, attrs=None):
    return dict(cls=cls, name=name, geo=(x, y, w, h), props=props or [],
                children=children or [], attrs=attrs or [])

def L(name, text, x, y, w=None, h=18):
    return W("QLabel", name, x, y, w or max(16, 12 * len(text) + 4), h, [("text", "string", text)])

def E(name, x, y, w=120, h=22, text=None):
    p = [("text", "string", text)] if text is not None else []
    return W("QLineEdit", name, x, y, w, h, p)

def C(name, text, x, y, w=None, h=20, checked=False, enabled=True, visible=True):
    p = [("text", "string", text)]
    if checked:
        p.append(("checked", "bool", "true"))
    if not enabled:
        p.append(("enabled", "bool", "false"))
    if not visible:
        p.append(("visible", "bool", "false"))
    return W("QCheckBox", name, x, y, w or 12 * len(text) + 30, h, p)

def R(name, text, x, y, w=None, h=20, checked=False):
    p = [("text", "string", text)]
    if checked:
        p.append(("checked", "bool", "true"))
    return W("QRadioButton", name, x, y, w or 12 * len(text) + 30, h, p)

def U(name, x, y, lo, hi, value=None):
    v = lo if value is None else value
    return W("QSpinBox", name, x, y, 18, 22,
             [("minimum", "number", str(lo)), ("maximum", "number", str(hi)),
              ("value", "number", str(v)),
              ("buttonSymbols", "enum", "QAbstractSpinBox::UpDownArrows")])

def NUM(edit, updown, x, y, lo, hi, value, w=44):
    """An edit box with its up-down control beside it."""
    return [E(edit, x, y, w, text=str(value)), U(updown, x + w, y, lo, hi, value)]

def G(name, title, x, y, w, h, children):
    return W("QGroupBox", name, x, y, w, h, [("title", "string", title)], children)

def RG(name, title, x, y, w, h, items, index=0, columns=1):
    """A radio group: a group box whose radio buttons are its items."""
    kids = []
    rows = (len(items) + columns - 1) // columns
    colw = (w - 16) // columns
    for i, text in enumerate(items):
        c, r = divmod(i, rows)
        kids.append(R(f"{name}_{i}", text, 8 + c * colw, 18 + r * 20, colw - 4,
                      checked=(i == index)))
    return G(name, title, x, y, w, h, kids)

def CB(name, x, y, w, items, editable=True, text=None, visible_items=None):
    p = [("editable", "bool", "true" if editable else "false")]
    if visible_items:
        p.append(("maxVisibleItems", "number", str(visible_items)))
    if text is not None:
        p.append(("currentText", "string", text))
    wd = W("QComboBox", name, x, y, w, 22, p)
    wd["items"] = items
    return wd

def B(name, text, x, y, w=None, h=24):
    return W("QPushButton", name, x, y, w or 12 * len(text) + 16, h, [("text", "string", text)])

def M(name, x, y, w, h):
    return W("QPlainTextEdit", name, x, y, w, h)

def SG(name, x, y, w, h):
    wd = W("QTableWidget", name, x, y, w, h,
           [("rowCount", "number", "50"), ("columnCount", "number", "2")])
    return wd

def Page(name, caption, children):
    return dict(cls="QWidget", name=name, geo=None, props=[], children=children,
                attrs=[("title", "string", caption)])

# ---- pages -----------------------------------------------------------------

DATE_FORMATS = ["mmdd_hhnnss", "yyyymmdd", "yymmdd", "yyyymm", "yymm", "mmdd", "yyyy", "yy",
                "mm", "dd", "ddhh", "ddhhnn", "ddhhnnss", "hhnn", "hhnnss", "nnss", "hh", "nn", "ss"]
ENCODINGS = ["自動", "なし", "x-sjis", "shift_jis", "euc-jp", "iso-2022-jp", "utf-8"]
HOURS = [f"{h:02d}" for h in range(24)]
MINUTES = ["00", "10", "20", "30", "40", "50"]
DAYS = ["日", "月", "火", "水", "木", "金", "土"]

def days(first, x, y):
    return [C(f"CheckBox{first + i}", d, x + i * 38, y, 36, checked=True) for i, d in enumerate(DAYS)]

tab1 = Page("TabSheet1", "ﾀｲﾄﾙ", [
    W("QLabel", "Label29", 8, 4, 580, 18, [("text", "string", ""),
                                            ("styleSheet", "string", "color: blue;")]),
    L("Label10", "タイトル選択：", 8, 28, 96),
    CB("ComboBox2", 104, 26, 300, [], editable=False, visible_items=30),
    B("Button8", "整形前文書表示...", 420, 25, 150),
    G("GroupBox1", "タイトル名：(ファイル名)", 8, 52, 290, 48, [E("Edit1", 8, 18, 272)]),
    L("Label52", "区分：", 306, 70, 44),
    CB("ComboBox4", 350, 68, 236, [], editable=True, visible_items=20),
    C("CheckBox1", "不要な改行を削除", 8, 106, checked=True),
    C("CheckBox3", "不要な行頭空白を削除", 8, 126, checked=True),
    C("CheckBox6", "行頭空白で改行", 26, 146, checked=True),
    C("CheckBox4", "すべての空行を削除", 26, 166),
    C("CheckBox2", "ﾗｲﾝ行を短縮", 8, 186, checked=True),
    C("CheckBox5", "中間ファイルを削除", 150, 186, checked=True, enabled=False, visible=False),
    C("CheckBox10", "行頭行末特定文字を空白に置換", 8, 206),
    C("CheckBox12", "全角英数字→半角英数字", 8, 226),
    C("CheckBox13", "TAB→半角空白（文字数：", 8, 246, 196),
    *NUM("Edit4", "UpDown3", 204, 245, 1, 20, 4, w=30),
    L("Label11", "）", 254, 248, 16),
    C("CheckBox14", "ヘッダーを出力しない", 8, 266),
    C("CheckBox37", "行末空白を付加（欧文等）", 8, 286, enabled=False),
    C("CheckBox7", "ファイル名に日時を付加する", 8, 306, checked=True),
    R("RadioButton5", "末尾", 26, 326, 56, checked=True),
    R("RadioButton6", "先頭", 84, 326, 56),
    L("Label44", "形式：", 144, 328, 44),
    CB("ComboBox1", 188, 325, 110, DATE_FORMATS, editable=True),
    G("GroupBox4", "自動設定：", 306, 98, 286, 72, [
        L("Label1", "検索文字列：", 8, 20, 84),
        E("Edit6", 92, 18, 80),
        L("Label34", "AND", 176, 20, 28),
        E("Edit26", 204, 18, 74),
        L("Label6", "先頭から", 8, 46, 60),
        *NUM("Edit7", "UpDown2", 68, 44, 1, 100, 20, w=36),
        L("Label7", "行まで", 126, 46, 48),
        C("CheckBox36", "正規表現", 190, 44, 88, enabled=False),
    ]),
    G("GroupBox5", "文書タイトル：", 306, 174, 286, 68, [
        C("CheckBox35", "行で指定する", 8, 18, 110),
        *NUM("Edit27", "UpDown9", 118, 18, 1, 100, 1, w=30),
        L("Label37", "行目の", 168, 20, 44),
        *NUM("Edit28", "UpDown10", 118, 42, 1, 100, 1, w=30),
        L("Label36", "文字目から", 168, 44, 80),
    ]),
    G("GroupBox6", "ｴﾝｺｰﾄﾞ", 306, 246, 140, 50, [
        CB("ComboBox3", 8, 20, 124, ENCODINGS, editable=False)]),
    G("GroupBox7", "ﾌｧｲﾙ読込時、ﾒｰﾙ受信時の処理：", 306, 300, 286, 48, [
        C("CheckBox21", "ｲﾝｽﾄｰﾙ対象としない", 8, 20)]),
])

tab3 = Page("TabSheet3", "切り出し", [
    G("GroupBox9", "切り出し範囲：", 8, 8, 580, 110, [
        L("Label2", "開始文字列", 8, 22, 90), E("Edit2", 100, 20, 300),
        C("CheckBox8", "文字列を切り出しに含める", 408, 20),
        L("Label3", "終了文字列", 8, 62, 90), E("Edit3", 100, 60, 300),
        C("CheckBox9", "文字列を切り出しに含める", 408, 60),
    ]),
    G("GroupBox10", "削除範囲：", 8, 126, 580, 100, [
        L("Label8", "削除開始文字列", 8, 22, 110), E("Edit8", 120, 20, 300),
        L("Label9", "削除終了文字列", 8, 60, 110), E("Edit9", 120, 58, 300),
    ]),
    B("Button10", "整形前文書表示...", 8, 236, 150),
])

tab8 = Page("TabSheet8", "Web巡回", [
    G("GroupBox15", "Web巡回：", 8, 4, 580, 96, [
        L("Label24", "URL：", 8, 22, 60), E("Edit17", 70, 20, 500),
        L("Label35", "ｵﾌﾟｼｮﾝ：", 8, 48, 60), E("Edit38", 70, 46, 220),
        C("CheckBox24", "リンク先も巡回する", 8, 72), C("CheckBox27", "URLを表示する", 200, 72),
    ]),
    G("GroupBox27", "巡回日：", 8, 104, 286, 46, days(28, 8, 18)),
    G("GroupBox11", "巡回時刻：", 300, 104, 170, 46, [
        CB("ComboBox7", 8, 18, 48, HOURS), L("Label77", "時", 58, 20, 16),
        CB("ComboBox8", 80, 18, 48, MINUTES), L("Label78", "分", 130, 20, 16),
    ]),
    G("GroupBox28", "認証", 8, 154, 580, 46, [
        L("Label48", "ＩＤ：", 8, 20, 40), E("Edit35", 48, 18, 180),
        L("Label49", "ﾊﾟｽﾜｰﾄﾞ：", 240, 20, 70),
        W("QLineEdit", "Edit36", 310, 18, 180, 22, [("echoMode", "enum", "QLineEdit::Password")]),
    ]),
    G("GroupBox30", "HTMLﾀｸﾞ前処理", 8, 204, 580, 160, [
        G("GroupBox31", "改行＋罫線（-----）に置換", 8, 18, 180, 46, [
            C("CheckBox42", "</tr>", 8, 18, 70), C("CheckBox43", "</table>", 84, 18, 90)]),
        SG("StringGrid1", 196, 14, 376, 140),
    ]),
])

tab10 = Page("TabSheet10", "リンク先", [
    G("GroupBox16", "リンク先の切り出し範囲：", 8, 4, 290, 96, [
        L("Label25", "開始文字列", 8, 20, 80), E("Edit18", 8, 38, 190),
        C("CheckBox25", "文字列を切り出しに含める", 8, 60, 274),
        L("Label26", "終了文字列", 206, 20, 80), E("Edit19", 206, 38, 76),
        C("CheckBox26", "文字列を切り出しに含める", 8, 76, 274),
    ]),
    G("GroupBox17", "リンク先の削除範囲：", 300, 4, 290, 96, [
        L("Label27", "開始文字列", 8, 22, 80), E("Edit20", 90, 20, 190),
        L("Label28", "終了文字列", 8, 54, 80), E("Edit21", 90, 52, 190),
    ]),
    RG("RadioGroup3", "リンク先の保存方法", 8, 104, 180, 80,
       ["通常", "Quarn形式(HREF)", "Quarn形式(TITLE)"]),
    L("Label62", "Quarnｲﾝﾃﾞｯｸｽに付加する先頭文字文字：", 8, 188, 270),
    E("Edit50", 8, 206, 180),
    RG("RadioGroup4", "リンク範囲", 196, 104, 140, 120,
       ["同一パス内", "サイト内", "すべて", "指定(URL)", "指定(ﾃｷｽﾄ)"]),
    L("Label63", "指定(URL)：", 344, 108, 80), E("Edit51", 424, 106, 164, text="http://"),
    L("Label57", "指定(ﾃｷｽﾄ)：", 344, 134, 80), E("Edit41", 424, 132, 100),
    C("CheckBox58", "正規表現", 528, 132, 60),
    G("GroupBox20", "リンク番号", 344, 156, 244, 46, [
        R("RadioButton11", "すべて", 8, 18, 64, checked=True),
        R("RadioButton12", "指定", 74, 18, 56),
        W("QLineEdit", "Edit22", 132, 18, 104, 22, [("enabled", "bool", "false")]),
    ]),
    RG("RadioGroup11", "リンク順", 344, 204, 120, 44, ["正", "逆"], columns=2),
    B("Button11", "整形前文書表示...", 470, 214, 118),
    G("GroupBox32", "リンク抽出範囲", 8, 234, 290, 70, [
        L("Label38", "開始（HTML）", 8, 20, 90), E("Edit44", 100, 18, 182),
        L("Label39", "終了（HTML）", 8, 44, 90), E("Edit45", 100, 42, 182),
    ]),
    G("GroupBox43", "特殊", 300, 250, 288, 54, [
        L("Label40", "開始", 8, 22, 32), E("Edit49", 40, 20, 100),
        L("Label41", "終了", 148, 22, 32), E("Edit53", 180, 20, 100),
    ]),
    G("GroupBox60", "ﾘﾝｸ先のﾘﾝｸ先指定", 8, 306, 580, 46, [
        L("Label109", "指定(ﾃｷｽﾄ)：", 8, 20, 80), E("Edit78", 90, 18, 240),
        C("CheckBox86", "正規表現", 340, 18, 90), C("CheckBox87", "上書きする", 440, 18, 100),
    ]),
])

tab12 = Page("TabSheet12", "File巡回", [
    G("GroupBox33", "File巡回：", 8, 4, 580, 50, [
        L("Label64", "File名：", 8, 22, 60), E("Edit52", 70, 20, 420),
        B("Button12", "参照...", 496, 18, 76),
    ]),
    G("GroupBox34", "巡回日：", 8, 58, 286, 46, days(47, 8, 18)),
    G("GroupBox12", "巡回時刻：", 300, 58, 170, 46, [
        CB("ComboBox9", 8, 18, 48, HOURS), L("Label79", "時", 58, 20, 16),
        CB("ComboBox10", 80, 18, 48, MINUTES), L("Label80", "分", 130, 20, 16),
    ]),
    RG("RadioGroup8", "文書形式", 476, 58, 112, 46, ["ﾃｷｽﾄ", "HTML"], columns=2),
    G("GroupBox35", "HTMLﾀｸﾞ前処理", 8, 110, 580, 250, [
        G("GroupBox36", "改行＋罫線（-----）に置換", 8, 18, 180, 46, [
            C("CheckBox45", "</tr>", 8, 18, 70), C("CheckBox46", "</table>", 84, 18, 90)]),
    ]),
    SG("StringGrid2", 204, 124, 376, 228),
])

tab4 = Page("TabSheet4", "Quarn ｲﾝﾃﾞｯｸｽ", [
    RG("RadioGroup2", "設定方法", 8, 4, 140, 80, ["ｷｰﾜｰﾄﾞ", "NIFTY(TTY)", "設定しない"], index=2),
    G("GroupBox8", "ｷｰﾜｰﾄﾞによる設定", 156, 4, 432, 190, [
        L("Label14", "検索ｷｰﾜｰﾄﾞ：", 8, 22, 90), E("Edit5", 100, 20, 220),
        C("CheckBox15", "正規表現", 330, 20, 90),
        L("Label15", "開始位置(半角換算)：", 8, 50, 140), *NUM("Edit11", "UpDown4", 150, 48, -100, 100, 1),
        L("Label16", "文字数(半角換算)：", 8, 76, 140), *NUM("Edit12", "UpDown5", 150, 74, 1, 100, 1),
        L("Label17", "行位置(ｷｰﾜｰﾄﾞ行からの相対)：", 8, 102, 200), *NUM("Edit13", "UpDown6", 210, 100, -10, 10, 0),
        RG("RadioGroup1", "開始位置の起点", 8, 128, 240, 56, ["行頭から", "ｷｰﾜｰﾄﾞの直後から"]),
    ]),
    L("Label58", "ｲﾝﾃﾞｯｸｽに付加する先頭文字：", 8, 204, 200), E("Edit43", 208, 202, 120),
    RG("RadioGroup15", "出力ｲﾝﾃﾞｯｸｽ数", 8, 232, 240, 50, ["すべて", "最初", "最後"], columns=3),
    L("Label42", "件数：", 256, 254, 44), *NUM("Edit72", "UpDown25", 300, 252, 0, 999, 0),
])

tab9 = Page("TabSheet9", "起動時/時刻", [
    G("GroupBox13", "Folivant起動時", 8, 4, 580, 48, [
        C("CheckBox41", "WEB巡回・メール受信する(&K)", 8, 20)]),
    G("GroupBox14", "時刻指定", 8, 58, 580, 150, [
        R("RadioButton19", "指定しない", 8, 20, 120, checked=True),
        R("RadioButton20", "指定する", 140, 20, 120),
        C("CheckBox54", "指定時刻にWEB巡回・メール受信する", 24, 46),
        L("Label74", "時刻：", 40, 72, 44), CB("ComboBox5", 84, 70, 50, HOURS, editable=False),
        L("Label75", "時", 136, 72, 16), CB("ComboBox6", 156, 70, 50, MINUTES, editable=False),
        L("Label76", "分", 208, 72, 16),
        C("CheckBox55", "タイトル毎に指定した時刻にWEB巡回する", 24, 98),
        L("Label54", "", 40, 122, 520),
    ]),
])

tab2 = Page("TabSheet2", "文字", [
    L("Label4", "ライン文字：", 8, 6, 100), M("Memo1", 8, 24, 580, 60),
    L("Label5", "ライン行の長さ：", 8, 92, 120), *NUM("Edit10", "UpDown1", 128, 90, 1, 100, 15),
    C("CheckBox11", "半角ライン行の長さ補正をする", 200, 90),
    L("Label12", "改行しない行頭文字：", 8, 120, 160), M("Memo2", 8, 138, 580, 50),
    L("Label13", "削除する行頭文字：", 8, 194, 160), M("Memo3", 8, 212, 580, 50),
    B("Button3", "フォント１...", 8, 272, 110), L("Label31", "", 126, 276, 250),
    B("Button6", "フォント２...", 8, 302, 110), L("Label33", "", 126, 306, 250),
])

def copy_row(cb, text, lab, edit, btn, y, extra=None):
    row = [C(cb, text, 8, y, 300), L(lab, "ﾌｫﾙﾀﾞ：", 310, y + 2, 52),
           E(edit, 362, y, 160), B(btn, "参照...", 526, y - 1, 60)]
    return row

tab5 = Page("TabSheet5", "ﾌｧｲﾙ", [
    L("Label18", "ﾕｰｻﾞｰ指定拡張子：", 8, 8, 130), E("Edit14", 140, 6, 150),
    RG("RadioGroup5", "ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ時", 300, 2, 140, 62, ["速攻ｲﾝｽﾄｰﾙする", "ﾌｧｲﾙ読み込みのみ"]),
    RG("RadioGroup6", "HTMLﾌｧｲﾙのURL", 446, 2, 142, 62, ["表示しない", "表示する"]),
    C("CheckBox38", "pdbﾌｧｲﾙ名はWindowsﾌｧｲﾙ名と同名にする", 8, 40, 290),
    *copy_row("CheckBox39", "pdbﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label46", "Edit24", "Button7", 74),
    *copy_row("CheckBox40", "txtﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label47", "Edit25", "Button9", 102),
    *copy_row("CheckBox62", "htmlﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label59", "Edit42", "Button15", 130),
    *copy_row("CheckBox63", "偽装gifﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label67", "Edit46", "Button16", 158),
    C("CheckBox65", "ZIP圧縮", 26, 180, 90),
    *copy_row("CheckBox64", "偽装jpegﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label68", "Edit47", "Button17", 206),
    C("CheckBox66", "ZIP圧縮", 26, 228, 90),
    *copy_row("CheckBox73", "jpgﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label86", "Edit56", "Button19", 254),
    *copy_row("CheckBox88", "pdfﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label112", "Edit79", "Button20", 282),
])

tab19 = Page("TabSheet19", "転送先", [
    G("GroupBox18", "iPod", 8, 4, 580, 70, [
        C("CheckBox70", "iPodへtxtﾌｧｲﾙを転送する", 8, 20, 300),
        L("Label82", "iPodのNotesﾌｫﾙﾀﾞ：", 8, 46, 140), E("Edit54", 150, 44, 340),
        B("Button18", "参照...", 496, 43, 76),
    ]),
    G("GroupBox19", "PocketPC", 8, 80, 580, 130, [
        L("Label19", "転送先ﾌｫﾙﾀﾞ：", 8, 22, 110), E("Edit48", 120, 20, 300),
        C("CheckBox67", "pdb", 8, 48, 60), C("CheckBox68", "txt", 72, 48, 60),
        C("CheckBox69", "html", 136, 48, 66), C("CheckBox90", "pdf", 206, 48, 60),
        L("Label30", "jpgの転送先ﾌｫﾙﾀﾞ：", 8, 80, 140), E("Edit69", 150, 78, 270),
        C("CheckBox77", "jpg", 8, 102, 60),
    ]),
    G("GroupBox21", "PDF", 8, 216, 580, 70, [
        C("CheckBox89", "pdfﾌｧｲﾙを転送する", 8, 20, 300),
        L("Label116", "転送先ﾌｫﾙﾀﾞ：", 8, 46, 110), E("Edit80", 120, 44, 370),
        B("Button21", "参照...", 496, 43, 76),
    ]),
])

tab14 = Page("TabSheet14", "画像", [
    G("GroupBox22", "ﾍﾟｰｼﾞ", 8, 4, 580, 96, [
        L("Label87", "出力ｻｲｽﾞ(幅×高さ)：", 8, 22, 140),
        *NUM("Edit57", "UpDown15", 150, 20, 1, 10000, 320, w=50), L("Label43", "×", 222, 22, 16),
        *NUM("Edit58", "UpDown16", 240, 20, 1, 10000, 240, w=50),
        L("Label89", "行数：", 320, 22, 44), *NUM("Edit59", "UpDown14", 364, 20, 5, 100, 10),
        L("Label45", "ﾌｫﾝﾄ：", 8, 48, 50), CB("ComboBox11", 60, 46, 200, [], editable=True),
        C("CheckBox75", "太字", 270, 46, 70),
        L("Label53", "行間：", 8, 74, 44), *NUM("Edit70", "UpDown23", 52, 72, 0, 10, 0, w=36),
        L("Label60", "行末補正：", 120, 74, 76), *NUM("Edit71", "UpDown24", 196, 72, -10, 10, 0, w=36),
    ]),
    C("CheckBox74", "文書ごとにﾌｫﾙﾀﾞを作成する", 8, 106, 280, checked=True),
    RG("RadioGroup14", "ﾌｫﾙﾀﾞ名", 8, 128, 140, 64, ["文書名と同じ", "連番"]),
    L("Label93", "先頭文字：", 156, 134, 76), E("Edit64", 232, 132, 80, text="DSC"),
    L("Label94", "桁数：", 156, 160, 76), *NUM("Edit65", "UpDown19", 232, 158, 1, 5, 3, w=36),
    L("Label95", "開始番号：", 320, 160, 76), *NUM("Edit66", "UpDown20", 396, 158, 1, 32000, 100, w=56),
    RG("RadioGroup13", "ﾌｧｲﾙ名", 8, 200, 140, 64, ["文書名＋分割番号", "連番"]),
    L("Label91", "先頭文字：", 156, 206, 76), E("Edit61", 232, 204, 80, text="FILE"),
    L("Label92", "桁数：", 156, 232, 76), *NUM("Edit62", "UpDown18", 232, 230, 1, 5, 3, w=36),
    L("Label96", "開始番号：", 320, 232, 76), *NUM("Edit67", "UpDown21", 396, 230, 1, 32000, 100, w=56),
    L("Label97", "分割番号桁数：", 156, 258, 100), *NUM("Edit68", "UpDown22", 256, 256, 1, 5, 4, w=36),
])

tab18 = Page("TabSheet18", "PDF", [
    L("Label61", "ﾍﾟｰｼﾞ幅：", 8, 10, 80), CB("ComboBox12", 90, 8, 80, ["240", "320", "480", "640"]),
    L("Label65", "ﾍﾟｰｼﾞ高さ：", 8, 38, 80), CB("ComboBox13", 90, 36, 80, ["240", "320", "480", "640"]),
    L("Label66", "ﾌｫﾝﾄｻｲｽﾞ：", 8, 66, 80),
    CB("ComboBox14", 90, 64, 80, ["4", "5", "6", "7", "8", "9", "10"]),
])

def date_filter(prefix_buttons, hours, updown, hours_label, since_label, x, y, hours_text):
    r1, r2, r3 = prefix_buttons
    return [
        R(r1, "最新インストール以降", x, y, 170), L(since_label, "", x + 172, y + 2, 220),
        R(r2, "時間指定", x, y + 24, 100), *NUM(hours, updown, x + 100, y + 23, 0, 30000, 0, w=56),
        L(hours_label, hours_text, x + 180, y + 26, 150),
        R(r3, "すべて", x, y + 48, 100),
    ]

tab6 = Page("TabSheet6", "ﾒｰﾙ", [
    G("GroupBox23", "ﾍｯﾀﾞｰ", 8, 4, 250, 46, [
        C("CheckBox16", "Date:", 8, 18, 70, checked=True), C("CheckBox17", "From:", 80, 18, 70, checked=True),
        C("CheckBox18", "Subject:", 152, 18, 90, checked=True)]),
    G("GroupBox24", "対象ﾒｰﾙ", 8, 54, 330, 100,
      date_filter(("RadioButton1", "RadioButton2", "RadioButton9"), "Edit15", "UpDown7",
                  "Label20", "Label21", 8, 20, "時間前以降")),
    C("CheckBox19", "未読のみ", 262, 20, 90, enabled=False),
    C("CheckBox23", "pdbﾌｧｲﾙ名はSubjectを使用する", 8, 158, 260, checked=True),
    C("CheckBox44", "日付を付加しない", 270, 158, 160),
    C("CheckBox20", "複数ﾒｰﾙを１ﾌｧｲﾙ(Quarn形式)", 8, 180, 260),
    C("CheckBox22", "Quarn設定ﾒｰﾙは対象にしない", 26, 200, 240),
    C("CheckBox57", "NiftyTTY形式", 8, 224, 130),
    L("Label56", "ﾛｸﾞﾌｫﾙﾀﾞ：", 140, 226, 80), E("Edit40", 220, 224, 100),
    B("Button14", "参照...", 324, 223, 60),
    G("GroupBox25", "私のmailer設定", 344, 54, 244, 300, [
        L("Label69", "ﾒｰﾗｰ名：", 8, 22, 90), E("Edit29", 100, 20, 136, text="MyMailer"),
        L("Label70", "区切り行：", 8, 48, 90), E("Edit30", 100, 46, 80, text="."),
        R("RadioButton7", "開始", 100, 70, 60, checked=True), R("RadioButton8", "終了", 164, 70, 60),
        L("Label71", "拡張子：", 8, 98, 90), E("Edit31", 100, 96, 80, text="mbx"),
        L("Label81", "日付ﾍｯﾀﾞｰ：", 8, 124, 90), E("Edit32", 100, 122, 136, text="Date:"),
        L("Label83", "送信者ﾍｯﾀﾞｰ：", 8, 150, 90), E("Edit33", 100, 148, 136, text="From:"),
        L("Label85", "件名ﾍｯﾀﾞｰ：", 8, 176, 90), E("Edit34", 100, 174, 136, text="Subject:"),
        L("Label88", "本文区切り：", 8, 202, 90), E("Edit23", 100, 200, 136),
    ]),
])

def board_group(name, title, x, y, w, h, buttons, hours, updown, hours_label, since_label,
                order_group, order_items, nodoc_box, extra=None, hours_text="時間前の発言以降"):
    kids = date_filter(buttons, hours, updown, hours_label, since_label, 8, 20, hours_text)
    if order_group:
        kids.append(RG(order_group, "表示順", 8, 94, 260, 44, order_items, columns=len(order_items)))
    if nodoc_box:
        kids.append(C(nodoc_box, "対象メッセージが無い場合はインストールしない", 8, 142, 360))
    kids += extra or []
    return G(name, title, x, y, w, h, kids)

tab7 = Page("TabSheet7", "Niftyﾌｫｰﾗﾑ", [
    board_group("GroupBox26", "Niftyﾌｫｰﾗﾑ(TTY)", 8, 2, 580, 166,
                ("RadioButton3", "RadioButton4", "RadioButton10"), "Edit16", "UpDown8", "Label22",
                "Label23", "RadioGroup10", ["新着順", "スレッド順"], "CheckBox59"),
    board_group("GroupBox29", "Niftyﾌｫｰﾗﾑ(WEB)", 8, 170, 580, 196,
                ("RadioButton16", "RadioButton17", "RadioButton18"), "Edit63", "UpDown12", "Label72",
                "Label73", "RadioGroup9", ["新着順", "スレッド順"], "CheckBox60",
                [C("CheckBox56", "ＴＴＹ形式ﾛｸﾞを出力", 8, 166, 170),
                 L("Label55", "出力ﾌｫﾙﾀﾞ：", 180, 168, 80), E("Edit39", 260, 166, 240),
                 B("Button13", "参照...", 504, 165, 68)]),
])

tab11 = Page("TabSheet11", "CMN", [
    board_group("GroupBox37", "CMN", 8, 4, 580, 170,
                ("RadioButton13", "RadioButton14", "RadioButton15"), "Edit37", "UpDown11", "Label50",
                "Label51", "RadioGroup7", ["新着順", "スレッド順"], "CheckBox61"),
])

def community(name, title, buttons, hours, updown, hl, sl, order, nodoc, top, login, wait, wud,
              split, extra_labels):
    extra = [C(top, "トピックトップ（０番発言）は全て表示する", 8, 164, 360, enabled=False),
             C(login, "ﾛｸﾞｲﾝする", 8, 188, 110, checked=True),
             L(extra_labels, "ｳｪｲﾄ(秒)：", 130, 190, 76), *NUM(wait, wud, 206, 188, 1, 100, 10, w=40)]
    if split:
        extra.append(C(split, "トピック毎にファイルを分割する", 8, 212, 300))
    return board_group(name, title, 8, 4, 580, 240, buttons, hours, updown, hl, sl, order,
                       ["新着順", "(選択不可)" if title != "folomy" else "スレッド順", "発言順"], nodoc, extra)

tab13 = Page("TabSheet13", "folomy", [
    community("GroupBox38", "folomy", ("RadioButton21", "RadioButton22", "RadioButton23"), "Edit55",
              "UpDown13", "Label90", "Label84", "RadioGroup12", "CheckBox71", "CheckBox72", "CheckBox76",
              "Edit60", "UpDown17", "CheckBox84", "Label98")])
tab16 = Page("TabSheet16", "mixi", [
    community("GroupBox39", "mixi", ("RadioButton27", "RadioButton28", "RadioButton29"), "Edit74",
              "UpDown27", "Label103", "Label104", "RadioGroup16", "CheckBox78", "CheckBox79", "CheckBox80",
              "Edit75", "UpDown28", "CheckBox85", "Label99")])
tab17 = Page("TabSheet17", "BusinessSpace", [
    community("GroupBox40", "BusinessSpace", ("RadioButton30", "RadioButton31", "RadioButton32"), "Edit77",
              "UpDown30", "Label107", "Label108", "RadioGroup17", "CheckBox82", "CheckBox83", "CheckBox81",
              "Edit76", "UpDown29", None, "Label100")])
tab15 = Page("TabSheet15", "RSS", [
    board_group("GroupBox41", "RSS", 8, 4, 580, 100,
                ("RadioButton24", "RadioButton25", "RadioButton26"), "Edit73", "UpDown26", "Label101",
                "Label102", None, None, None, hours_text="時間前の記事以降"),
])

PAGES = [tab1, tab3, tab8, tab10, tab12, tab4, tab9, tab2, tab5, tab19, tab14, tab18, tab6, tab7,
         tab11, tab13, tab16, tab15, tab17]

# ---- XML -------------------------------------------------------------------

def prop_xml(name, kind, value, ind):
    if kind == "string":
        v = f"<string>{escape(value)}</string>"
    elif kind == "bool":
        v = f"<bool>{value}</bool>"
    elif kind == "number":
        v = f"<number>{value}</number>"
    elif kind == "enum":
        v = f"<enum>{value}</enum>"
    return f'{ind}<property name="{name}">{v}</property>\n'

def widget_xml(w, ind):
    out = f'{ind}<widget class="{w["cls"]}" name="{w["name"]}">\n'
    i2 = ind + " "
    for name, kind, value in w["attrs"]:
        out += f'{i2}<attribute name="{name}"><string>{escape(value)}</string></attribute>\n'
    if w["geo"]:
        x, y, ww, h = w["geo"]
        out += (f'{i2}<property name="geometry"><rect><x>{x}</x><y>{y}</y>'
                f'<width>{ww}</width><height>{h}</height></rect></property>\n')
    for p in w["props"]:
        out += prop_xml(*p, i2)
    for text in w.get("items", []):
        out += f'{i2}<item><property name="text"><string>{escape(text)}</string></property></item>\n'
    for c in w["children"]:
        out += widget_xml(c, i2)
    out += f"{ind}</widget>\n"
    return out

def main():
    names = set()
    def walk(w):
        assert w["name"] not in names, w["name"]
        names.add(w["name"])
        for c in w["children"]:
            walk(c)
    for p in PAGES:
        walk(p)
    dialog_w, dialog_h = 620, 480
    tabs = W("QTabWidget", "PageControl1", 4, 4, 612, 410,
             [("currentIndex", "number", str(PAGES.index(tab19)))], PAGES)
    bottom = [
        B("Button1", "登録(&E)", 160, 420, 100),
        B("Button2", "ｷｬﾝｾﾙ(&C)", 266, 420, 100),
        B("Button4", "閉じる(&X)", 372, 420, 100),
        B("Button5", "ﾍﾙﾌﾟ(&H)", 478, 420, 100),
        W("QStatusBar", "StatusBar1", 0, 452, dialog_w, 24, [("sizeGripEnabled", "bool", "false")]),
    ]
    body = widget_xml(tabs, "  ") + "".join(widget_xml(b, "  ") for b in bottom)
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n <class>TForm2</class>\n'
           ' <widget class="QDialog" name="TForm2">\n'
           f'  <property name="geometry"><rect><x>0</x><y>0</y><width>{dialog_w}</width>'
           f'<height>{dialog_h}</height></rect></property>\n'
           '  <property name="windowTitle"><string>設定</string></property>\n'
           + body + ' </widget>\n <resources/>\n <connections/>\n</ui>\n')
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "resources", "TitleDialog.ui"), "w", encoding="utf-8") as f:
        f.write(xml)
    print(len(names), "controls")

if __name__ == "__main__":
    main()
