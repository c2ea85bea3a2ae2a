#!/usr/bin/env python3
"""Writes resources/TitleDialog.ui, the settings and title dialog TForm2.

The dialog has some six hundred controls; they are listed here page by page,
each page and group box as rows and columns of box and grid layouts, so that
names, captions and arrangement stay readable.
Run: python3 scripts/gen_title_dialog_ui.py  (from the source root)
"""
import os
from xml.sax.saxutils import escape

# ---- widget builders -------------------------------------------------------
#
# Controls carry no position: every page and group box lays its controls out
# with box and grid layouts, so each caption gets the room its text needs in
# whatever font the dialog is shown. Edit and combo boxes keep their designer
# width as their least width.

def W(cls, name, props=None, layout=None, attrs=None, minw=None, maxw=None, minh=None):
    return dict(cls=cls, name=name, props=props or [], layout=layout, attrs=attrs or [],
                minw=minw, maxw=maxw, minh=minh)

def H(*items, spacing=None):
    return dict(kind="H", items=list(items), spacing=spacing)

def V(*items, spacing=None):
    return dict(kind="V", items=list(items), spacing=spacing)

def GRID(*rows):
    """Rows of cells; a cell is None, an item, or (item, column span)."""
    return dict(kind="G", rows=list(rows))

def ST():
    """Takes up the room left over in its row or column."""
    return dict(kind="S", size=0, expand=True)

def IND(size=18):
    """A fixed indent, for a control that depends on the one above it."""
    return dict(kind="S", size=size, expand=False)

def VST():
    return dict(kind="S", size=0, expand=True, vertical=True)

def L(name, text, style=None):
    p = [("text", "string", text)]
    if style:
        p.append(("styleSheet", "string", style))
    return W("QLabel", name, p)

def E(name, w=120, text=None, fixed=False, props=None):
    p = [("text", "string", text)] if text is not None else []
    return W("QLineEdit", name, p + (props or []), minw=w, maxw=w if fixed else None)

def C(name, text, checked=False, enabled=True, visible=True):
    p = [("text", "string", text)]
    if checked:
        p.append(("checked", "bool", "true"))
    if not enabled:
        p.append(("enabled", "bool", "false"))
    if not visible:
        p.append(("visible", "bool", "false"))
    return W("QCheckBox", name, p)

def R(name, text, checked=False):
    p = [("text", "string", text)]
    if checked:
        p.append(("checked", "bool", "true"))
    return W("QRadioButton", name, p)

def U(name, lo, hi, value=None):
    """An up-down control: a spin box narrowed to its arrows."""
    v = lo if value is None else value
    return W("QSpinBox", name,
             [("minimum", "number", str(lo)), ("maximum", "number", str(hi)),
              ("value", "number", str(v)),
              ("buttonSymbols", "enum", "QAbstractSpinBox::UpDownArrows")], minw=18, maxw=18)

def NUM(edit, updown, lo, hi, value, w=44):
    """An edit box with its up-down control beside it."""
    return H(E(edit, w, text=str(value), fixed=True), U(updown, lo, hi, value), spacing=0)

def G(name, title, layout):
    return W("QGroupBox", name, [("title", "string", title)], layout)

def RG(name, title, items, index=0, columns=1):
    """A radio group: a group box whose radio buttons are its items."""
    rows = (len(items) + columns - 1) // columns
    cells = [[None] * columns for _ in range(rows)]
    for i, text in enumerate(items):
        c, r = divmod(i, rows)
        cells[r][c] = R(f"{name}_{i}", text, checked=(i == index))
    return G(name, title, GRID(*cells))

def CB(name, w, items, editable=True, visible_items=None):
    p = [("editable", "bool", "true" if editable else "false")]
    if visible_items:
        p.append(("maxVisibleItems", "number", str(visible_items)))
    wd = W("QComboBox", name, p, minw=w)
    wd["items"] = items
    return wd

def B(name, text):
    return W("QPushButton", name, [("text", "string", text)])

def M(name, h):
    return W("QPlainTextEdit", name, minh=h)

def SG(name, h):
    return W("QTableWidget", name, [("rowCount", "number", "50"), ("columnCount", "number", "2")],
             minh=h)

def Page(name, caption, layout):
    return W("QWidget", name, layout=layout, attrs=[("title", "string", caption)])

# ---- pages -----------------------------------------------------------------

DATE_FORMATS = ["mmdd_hhnnss", "yyyymmdd", "yymmdd", "yyyymm", "yymm", "mmdd", "yyyy", "yy",
                "mm", "dd", "ddhh", "ddhhnn", "ddhhnnss", "hhnn", "hhnnss", "nnss", "hh", "nn", "ss"]
ENCODINGS = ["自動", "なし", "x-sjis", "shift_jis", "euc-jp", "iso-2022-jp", "utf-8"]
HOURS = [f"{h:02d}" for h in range(24)]
MINUTES = ["00", "10", "20", "30", "40", "50"]
DAYS = ["日", "月", "火", "水", "木", "金", "土"]

def days(first):
    return H(*[C(f"CheckBox{first + i}", d, checked=True) for i, d in enumerate(DAYS)], ST())

def patrol_time(name, hour, hour_label, minute, minute_label):
    return G(name, "巡回時刻：", H(CB(hour, 48, HOURS), L(hour_label, "時"),
                                  CB(minute, 48, MINUTES), L(minute_label, "分")))

def tag_rules(group, title, inner, box1, box2, grid):
    return G(group, title, H(V(G(inner, "改行＋罫線（-----）に置換",
                                 H(C(box1, "</tr>"), C(box2, "</table>"))), VST()),
                             SG(grid, 140)))

tab1 = Page("TabSheet1", "ﾀｲﾄﾙ", V(
    L("Label29", "", style="color: blue;"),
    H(L("Label10", "タイトル選択："), CB("ComboBox2", 300, [], editable=False, visible_items=30),
      B("Button8", "整形前文書表示..."), ST()),
    H(V(G("GroupBox1", "タイトル名：(ファイル名)", H(E("Edit1", 272))),
        C("CheckBox1", "不要な改行を削除", checked=True),
        C("CheckBox3", "不要な行頭空白を削除", checked=True),
        H(IND(), C("CheckBox6", "行頭空白で改行", checked=True)),
        H(IND(), C("CheckBox4", "すべての空行を削除")),
        H(C("CheckBox2", "ﾗｲﾝ行を短縮", checked=True),
          C("CheckBox5", "中間ファイルを削除", checked=True, enabled=False, visible=False), ST()),
        C("CheckBox10", "行頭行末特定文字を空白に置換"),
        C("CheckBox12", "全角英数字→半角英数字"),
        H(C("CheckBox13", "TAB→半角空白（文字数："), NUM("Edit4", "UpDown3", 1, 20, 4, w=30),
          L("Label11", "）"), ST()),
        C("CheckBox14", "ヘッダーを出力しない"),
        C("CheckBox37", "行末空白を付加（欧文等）", enabled=False),
        C("CheckBox7", "ファイル名に日時を付加する", checked=True),
        H(IND(), R("RadioButton5", "末尾", checked=True), R("RadioButton6", "先頭"),
          L("Label44", "形式："), CB("ComboBox1", 110, DATE_FORMATS, editable=True), ST()),
        VST()),
      V(H(L("Label52", "区分："), CB("ComboBox4", 236, [], editable=True, visible_items=20)),
        G("GroupBox4", "自動設定：", V(
            H(L("Label1", "検索文字列："), E("Edit6", 80), L("Label34", "AND"), E("Edit26", 74)),
            H(L("Label6", "先頭から"), NUM("Edit7", "UpDown2", 1, 100, 20, w=36), L("Label7", "行まで"),
              ST(), C("CheckBox36", "正規表現", enabled=False)))),
        G("GroupBox5", "文書タイトル：", GRID(
            [C("CheckBox35", "行で指定する"), NUM("Edit27", "UpDown9", 1, 100, 1, w=30),
             L("Label37", "行目の"), ST()],
            [None, NUM("Edit28", "UpDown10", 1, 100, 1, w=30), L("Label36", "文字目から")])),
        H(G("GroupBox6", "ｴﾝｺｰﾄﾞ", H(CB("ComboBox3", 124, ENCODINGS, editable=False))), ST()),
        G("GroupBox7", "ﾌｧｲﾙ読込時、ﾒｰﾙ受信時の処理：", H(C("CheckBox21", "ｲﾝｽﾄｰﾙ対象としない"), ST())),
        VST())),
))

tab3 = Page("TabSheet3", "切り出し", V(
    G("GroupBox9", "切り出し範囲：", GRID(
        [L("Label2", "開始文字列"), E("Edit2", 300), C("CheckBox8", "文字列を切り出しに含める")],
        [L("Label3", "終了文字列"), E("Edit3", 300), C("CheckBox9", "文字列を切り出しに含める")])),
    G("GroupBox10", "削除範囲：", GRID(
        [L("Label8", "削除開始文字列"), E("Edit8", 300)],
        [L("Label9", "削除終了文字列"), E("Edit9", 300)])),
    H(B("Button10", "整形前文書表示..."), ST()),
    VST(),
))

tab8 = Page("TabSheet8", "Web巡回", V(
    G("GroupBox15", "Web巡回：", GRID(
        [L("Label24", "URL："), E("Edit17", 500)],
        [L("Label35", "ｵﾌﾟｼｮﾝ："), H(E("Edit38", 220), ST())],
        [(H(C("CheckBox24", "リンク先も巡回する"), C("CheckBox27", "URLを表示する"), ST()), 2)])),
    H(G("GroupBox27", "巡回日：", days(28)),
      patrol_time("GroupBox11", "ComboBox7", "Label77", "ComboBox8", "Label78"), ST()),
    G("GroupBox28", "認証", H(
        L("Label48", "ＩＤ："), E("Edit35", 180), L("Label49", "ﾊﾟｽﾜｰﾄﾞ："),
        E("Edit36", 180, props=[("echoMode", "enum", "QLineEdit::Password")]))),
    tag_rules("GroupBox30", "HTMLﾀｸﾞ前処理", "GroupBox31", "CheckBox42", "CheckBox43", "StringGrid1"),
))

tab10 = Page("TabSheet10", "リンク先", V(
    H(G("GroupBox16", "リンク先の切り出し範囲：", GRID(
          [L("Label25", "開始文字列"), E("Edit18", 190)],
          [None, C("CheckBox25", "文字列を切り出しに含める")],
          [L("Label26", "終了文字列"), E("Edit19", 190)],
          [None, C("CheckBox26", "文字列を切り出しに含める")])),
      V(G("GroupBox17", "リンク先の削除範囲：", GRID(
            [L("Label27", "開始文字列"), E("Edit20", 190)],
            [L("Label28", "終了文字列"), E("Edit21", 190)])), VST())),
    H(V(RG("RadioGroup3", "リンク先の保存方法", ["通常", "Quarn形式(HREF)", "Quarn形式(TITLE)"]),
        L("Label62", "Quarnｲﾝﾃﾞｯｸｽに付加する先頭文字文字："), E("Edit50", 180), VST()),
      V(RG("RadioGroup4", "リンク範囲", ["同一パス内", "サイト内", "すべて", "指定(URL)", "指定(ﾃｷｽﾄ)"]),
        VST()),
      V(GRID([L("Label63", "指定(URL)："), (E("Edit51", 164, text="http://"), 2)],
             [L("Label57", "指定(ﾃｷｽﾄ)："), E("Edit41", 100), C("CheckBox58", "正規表現")]),
        G("GroupBox20", "リンク番号", H(
            R("RadioButton11", "すべて", checked=True), R("RadioButton12", "指定"),
            E("Edit22", 104, props=[("enabled", "bool", "false")]))),
        H(RG("RadioGroup11", "リンク順", ["正", "逆"], columns=2), ST(),
          B("Button11", "整形前文書表示...")),
        VST())),
    H(G("GroupBox32", "リンク抽出範囲", GRID(
          [L("Label38", "開始（HTML）"), E("Edit44", 182)],
          [L("Label39", "終了（HTML）"), E("Edit45", 182)])),
      V(G("GroupBox43", "特殊", H(L("Label40", "開始"), E("Edit49", 100),
                                  L("Label41", "終了"), E("Edit53", 100))), VST())),
    G("GroupBox60", "ﾘﾝｸ先のﾘﾝｸ先指定", H(
        L("Label109", "指定(ﾃｷｽﾄ)："), E("Edit78", 240), C("CheckBox86", "正規表現"),
        C("CheckBox87", "上書きする"))),
    VST(),
))

tab12 = Page("TabSheet12", "File巡回", V(
    G("GroupBox33", "File巡回：", H(L("Label64", "File名："), E("Edit52", 420), B("Button12", "参照..."))),
    H(G("GroupBox34", "巡回日：", days(47)),
      patrol_time("GroupBox12", "ComboBox9", "Label79", "ComboBox10", "Label80"),
      RG("RadioGroup8", "文書形式", ["ﾃｷｽﾄ", "HTML"], columns=2), ST()),
    tag_rules("GroupBox35", "HTMLﾀｸﾞ前処理", "GroupBox36", "CheckBox45", "CheckBox46", "StringGrid2"),
))

tab4 = Page("TabSheet4", "Quarn ｲﾝﾃﾞｯｸｽ", V(
    H(V(RG("RadioGroup2", "設定方法", ["ｷｰﾜｰﾄﾞ", "NIFTY(TTY)", "設定しない"], index=2), VST()),
      G("GroupBox8", "ｷｰﾜｰﾄﾞによる設定", GRID(
          [L("Label14", "検索ｷｰﾜｰﾄﾞ："), E("Edit5", 220), C("CheckBox15", "正規表現")],
          [L("Label15", "開始位置(半角換算)："), H(NUM("Edit11", "UpDown4", -100, 100, 1), ST())],
          [L("Label16", "文字数(半角換算)："), H(NUM("Edit12", "UpDown5", 1, 100, 1), ST())],
          [L("Label17", "行位置(ｷｰﾜｰﾄﾞ行からの相対)："), H(NUM("Edit13", "UpDown6", -10, 10, 0), ST())],
          [(H(RG("RadioGroup1", "開始位置の起点", ["行頭から", "ｷｰﾜｰﾄﾞの直後から"]), ST()), 3)]))),
    H(L("Label58", "ｲﾝﾃﾞｯｸｽに付加する先頭文字："), E("Edit43", 120), ST()),
    H(RG("RadioGroup15", "出力ｲﾝﾃﾞｯｸｽ数", ["すべて", "最初", "最後"], columns=3),
      L("Label42", "件数："), NUM("Edit72", "UpDown25", 0, 999, 0), ST()),
    VST(),
))

tab9 = Page("TabSheet9", "起動時/時刻", V(
    G("GroupBox13", "Folivant起動時", H(C("CheckBox41", "WEB巡回・メール受信する(&K)"), ST())),
    G("GroupBox14", "時刻指定", V(
        H(R("RadioButton19", "指定しない", checked=True), R("RadioButton20", "指定する"), ST()),
        H(IND(), C("CheckBox54", "指定時刻にWEB巡回・メール受信する"), ST()),
        H(IND(36), L("Label74", "時刻："), CB("ComboBox5", 50, HOURS, editable=False),
          L("Label75", "時"), CB("ComboBox6", 50, MINUTES, editable=False), L("Label76", "分"), ST()),
        H(IND(), C("CheckBox55", "タイトル毎に指定した時刻にWEB巡回する"), ST()),
        H(IND(36), L("Label54", "")))),
    VST(),
))

tab2 = Page("TabSheet2", "文字", V(
    L("Label4", "ライン文字："), M("Memo1", 60),
    H(L("Label5", "ライン行の長さ："), NUM("Edit10", "UpDown1", 1, 100, 15),
      C("CheckBox11", "半角ライン行の長さ補正をする"), ST()),
    L("Label12", "改行しない行頭文字："), M("Memo2", 50),
    L("Label13", "削除する行頭文字："), M("Memo3", 50),
    GRID([B("Button3", "フォント１..."), L("Label31", ""), ST()],
         [B("Button6", "フォント２..."), L("Label33", "")]),
))

def copy_row(cb, text, lab, edit, btn):
    return [C(cb, text), L(lab, "ﾌｫﾙﾀﾞ："), E(edit, 160), B(btn, "参照...")]

tab5 = Page("TabSheet5", "ﾌｧｲﾙ", V(
    H(V(H(L("Label18", "ﾕｰｻﾞｰ指定拡張子："), E("Edit14", 150)),
        C("CheckBox38", "pdbﾌｧｲﾙ名はWindowsﾌｧｲﾙ名と同名にする"), VST()),
      RG("RadioGroup5", "ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ時", ["速攻ｲﾝｽﾄｰﾙする", "ﾌｧｲﾙ読み込みのみ"]),
      RG("RadioGroup6", "HTMLﾌｧｲﾙのURL", ["表示しない", "表示する"])),
    GRID(copy_row("CheckBox39", "pdbﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label46", "Edit24", "Button7"),
         copy_row("CheckBox40", "txtﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label47", "Edit25", "Button9"),
         copy_row("CheckBox62", "htmlﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label59", "Edit42", "Button15"),
         copy_row("CheckBox63", "偽装gifﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label67", "Edit46", "Button16"),
         [H(IND(), C("CheckBox65", "ZIP圧縮"))],
         copy_row("CheckBox64", "偽装jpegﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label68", "Edit47", "Button17"),
         [H(IND(), C("CheckBox66", "ZIP圧縮"))],
         copy_row("CheckBox73", "jpgﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label86", "Edit56", "Button19"),
         copy_row("CheckBox88", "pdfﾌｧｲﾙを指定ﾌｫﾙﾀﾞへｺﾋﾟｰする", "Label112", "Edit79", "Button20")),
    VST(),
))

tab19 = Page("TabSheet19", "転送先", V(
    G("GroupBox18", "iPod", GRID(
        [(C("CheckBox70", "iPodへtxtﾌｧｲﾙを転送する"), 3)],
        [L("Label82", "iPodのNotesﾌｫﾙﾀﾞ："), E("Edit54", 340), B("Button18", "参照...")])),
    G("GroupBox19", "PocketPC", GRID(
        [L("Label19", "転送先ﾌｫﾙﾀﾞ："), E("Edit48", 300)],
        [(H(C("CheckBox67", "pdb"), C("CheckBox68", "txt"), C("CheckBox69", "html"),
            C("CheckBox90", "pdf"), ST()), 2)],
        [L("Label30", "jpgの転送先ﾌｫﾙﾀﾞ："), E("Edit69", 270)],
        [C("CheckBox77", "jpg")])),
    G("GroupBox21", "PDF", GRID(
        [(C("CheckBox89", "pdfﾌｧｲﾙを転送する"), 3)],
        [L("Label116", "転送先ﾌｫﾙﾀﾞ："), E("Edit80", 370), B("Button21", "参照...")])),
    VST(),
))

tab14 = Page("TabSheet14", "画像", V(
    G("GroupBox22", "ﾍﾟｰｼﾞ", V(
        H(L("Label87", "出力ｻｲｽﾞ(幅×高さ)："), NUM("Edit57", "UpDown15", 1, 10000, 320, w=50),
          L("Label43", "×"), NUM("Edit58", "UpDown16", 1, 10000, 240, w=50),
          L("Label89", "行数："), NUM("Edit59", "UpDown14", 5, 100, 10), ST()),
        H(L("Label45", "ﾌｫﾝﾄ："), CB("ComboBox11", 200, [], editable=True), C("CheckBox75", "太字"), ST()),
        H(L("Label53", "行間："), NUM("Edit70", "UpDown23", 0, 10, 0, w=36),
          L("Label60", "行末補正："), NUM("Edit71", "UpDown24", -10, 10, 0, w=36), ST()))),
    C("CheckBox74", "文書ごとにﾌｫﾙﾀﾞを作成する", checked=True),
    H(V(RG("RadioGroup14", "ﾌｫﾙﾀﾞ名", ["文書名と同じ", "連番"]), VST()),
      V(GRID([L("Label93", "先頭文字："), E("Edit64", 80, text="DSC")],
             [L("Label94", "桁数："), NUM("Edit65", "UpDown19", 1, 5, 3, w=36),
              L("Label95", "開始番号："), NUM("Edit66", "UpDown20", 1, 32000, 100, w=56)]), VST()),
      ST()),
    H(V(RG("RadioGroup13", "ﾌｧｲﾙ名", ["文書名＋分割番号", "連番"]), VST()),
      V(GRID([L("Label91", "先頭文字："), E("Edit61", 80, text="FILE")],
             [L("Label92", "桁数："), NUM("Edit62", "UpDown18", 1, 5, 3, w=36),
              L("Label96", "開始番号："), NUM("Edit67", "UpDown21", 1, 32000, 100, w=56)],
             [L("Label97", "分割番号桁数："), NUM("Edit68", "UpDown22", 1, 5, 4, w=36)]), VST()),
      ST()),
    VST(),
))

tab18 = Page("TabSheet18", "PDF", V(
    GRID([L("Label61", "ﾍﾟｰｼﾞ幅："), CB("ComboBox12", 80, ["240", "320", "480", "640"]), ST()],
         [L("Label65", "ﾍﾟｰｼﾞ高さ："), CB("ComboBox13", 80, ["240", "320", "480", "640"])],
         [L("Label66", "ﾌｫﾝﾄｻｲｽﾞ："), CB("ComboBox14", 80, ["4", "5", "6", "7", "8", "9", "10"])]),
    VST(),
))

def date_filter(buttons, hours, updown, hours_label, since_label, hours_text):
    """Since the last install, the last hours, or all: three radio buttons."""
    r1, r2, r3 = buttons
    return GRID(
        [R(r1, "最新インストール以降"), (L(since_label, ""), 3)],
        [R(r2, "時間指定"), NUM(hours, updown, 0, 30000, 0, w=56), L(hours_label, hours_text), ST()],
        [R(r3, "すべて")])

tab6 = Page("TabSheet6", "ﾒｰﾙ", H(
    V(H(G("GroupBox23", "ﾍｯﾀﾞｰ", H(C("CheckBox16", "Date:", checked=True),
                                    C("CheckBox17", "From:", checked=True),
                                    C("CheckBox18", "Subject:", checked=True))),
        C("CheckBox19", "未読のみ", enabled=False), ST()),
      G("GroupBox24", "対象ﾒｰﾙ", date_filter(("RadioButton1", "RadioButton2", "RadioButton9"),
                                             "Edit15", "UpDown7", "Label20", "Label21", "時間前以降")),
      H(C("CheckBox23", "pdbﾌｧｲﾙ名はSubjectを使用する", checked=True),
        C("CheckBox44", "日付を付加しない"), ST()),
      C("CheckBox20", "複数ﾒｰﾙを１ﾌｧｲﾙ(Quarn形式)"),
      H(IND(), C("CheckBox22", "Quarn設定ﾒｰﾙは対象にしない")),
      H(C("CheckBox57", "NiftyTTY形式"), L("Label56", "ﾛｸﾞﾌｫﾙﾀﾞ："), E("Edit40", 100),
        B("Button14", "参照...")),
      VST()),
    V(G("GroupBox25", "私のmailer設定", GRID(
          [L("Label69", "ﾒｰﾗｰ名："), (E("Edit29", 136, text="MyMailer"), 2)],
          [L("Label70", "区切り行："), (E("Edit30", 80, text="."), 2)],
          [None, R("RadioButton7", "開始", checked=True), R("RadioButton8", "終了")],
          [L("Label71", "拡張子："), (E("Edit31", 80, text="mbx"), 2)],
          [L("Label81", "日付ﾍｯﾀﾞｰ："), (E("Edit32", 136, text="Date:"), 2)],
          [L("Label83", "送信者ﾍｯﾀﾞｰ："), (E("Edit33", 136, text="From:"), 2)],
          [L("Label85", "件名ﾍｯﾀﾞｰ："), (E("Edit34", 136, text="Subject:"), 2)],
          [L("Label88", "本文区切り："), (E("Edit23", 136), 2)])),
      VST()),
))

def board_group(name, title, buttons, hours, updown, hours_label, since_label,
                order_group, order_items, nodoc_box, extra=None, hours_text="時間前の発言以降"):
    rows = [date_filter(buttons, hours, updown, hours_label, since_label, hours_text)]
    if order_group:
        rows.append(H(RG(order_group, "表示順", order_items, columns=len(order_items)), ST()))
    if nodoc_box:
        rows.append(C(nodoc_box, "対象メッセージが無い場合はインストールしない"))
    rows += extra or []
    return G(name, title, V(*rows))

tab7 = Page("TabSheet7", "Niftyﾌｫｰﾗﾑ", V(
    board_group("GroupBox26", "Niftyﾌｫｰﾗﾑ(TTY)",
                ("RadioButton3", "RadioButton4", "RadioButton10"), "Edit16", "UpDown8", "Label22",
                "Label23", "RadioGroup10", ["新着順", "スレッド順"], "CheckBox59"),
    board_group("GroupBox29", "Niftyﾌｫｰﾗﾑ(WEB)",
                ("RadioButton16", "RadioButton17", "RadioButton18"), "Edit63", "UpDown12", "Label72",
                "Label73", "RadioGroup9", ["新着順", "スレッド順"], "CheckBox60",
                [H(C("CheckBox56", "ＴＴＹ形式ﾛｸﾞを出力"), L("Label55", "出力ﾌｫﾙﾀﾞ："), E("Edit39", 240),
                   B("Button13", "参照..."))]),
    VST(),
))

tab11 = Page("TabSheet11", "CMN", V(
    board_group("GroupBox37", "CMN",
                ("RadioButton13", "RadioButton14", "RadioButton15"), "Edit37", "UpDown11", "Label50",
                "Label51", "RadioGroup7", ["新着順", "スレッド順"], "CheckBox61"),
    VST(),
))

def community(name, title, buttons, hours, updown, hl, sl, order, nodoc, top, login, wait, wud,
              split, extra_labels):
    extra = [C(top, "トピックトップ（０番発言）は全て表示する", enabled=False),
             H(C(login, "ﾛｸﾞｲﾝする", checked=True), L(extra_labels, "ｳｪｲﾄ(秒)："),
               NUM(wait, wud, 1, 100, 10, w=40), ST())]
    if split:
        extra.append(C(split, "トピック毎にファイルを分割する"))
    return V(board_group(name, title, buttons, hours, updown, hl, sl, order,
                         ["新着順", "(選択不可)" if title != "folomy" else "スレッド順", "発言順"],
                         nodoc, extra), VST())

tab13 = Page("TabSheet13", "folomy",
             community("GroupBox38", "folomy", ("RadioButton21", "RadioButton22", "RadioButton23"), "Edit55",
                       "UpDown13", "Label90", "Label84", "RadioGroup12", "CheckBox71", "CheckBox72", "CheckBox76",
                       "Edit60", "UpDown17", "CheckBox84", "Label98"))
tab16 = Page("TabSheet16", "mixi",
             community("GroupBox39", "mixi", ("RadioButton27", "RadioButton28", "RadioButton29"), "Edit74",
                       "UpDown27", "Label103", "Label104", "RadioGroup16", "CheckBox78", "CheckBox79", "CheckBox80",
                       "Edit75", "UpDown28", "CheckBox85", "Label99"))
tab17 = Page("TabSheet17", "BusinessSpace",
             community("GroupBox40", "BusinessSpace", ("RadioButton30", "RadioButton31", "RadioButton32"), "Edit77",
                       "UpDown30", "Label107", "Label108", "RadioGroup17", "CheckBox82", "CheckBox83", "CheckBox81",
                       "Edit76", "UpDown29", None, "Label100"))
tab15 = Page("TabSheet15", "RSS", V(
    board_group("GroupBox41", "RSS",
                ("RadioButton24", "RadioButton25", "RadioButton26"), "Edit73", "UpDown26", "Label101",
                "Label102", None, None, None, hours_text="時間前の記事以降"),
    VST(),
))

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

def size_xml(name, w, h, ind):
    return f'{ind}<property name="{name}"><size><width>{w}</width><height>{h}</height></size></property>\n'

class Names:
    """Names for the layouts and spacers, which uic needs to be unique."""
    def __init__(self):
        self.count = {}
    def __call__(self, base):
        n = self.count.get(base, 0) + 1
        self.count[base] = n
        return f"{base}{n}"

def widget_xml(w, ind, names):
    out = f'{ind}<widget class="{w["cls"]}" name="{w["name"]}">\n'
    i2 = ind + " "
    for name, kind, value in w["attrs"]:
        out += f'{i2}<attribute name="{name}"><string>{escape(value)}</string></attribute>\n'
    if w["minw"] or w["minh"]:
        out += size_xml("minimumSize", w["minw"] or 0, w["minh"] or 0, i2)
    if w["maxw"]:
        out += size_xml("maximumSize", w["maxw"], 16777215, i2)
    for p in w["props"]:
        out += prop_xml(*p, i2)
    for text in w.get("items", []):
        out += f'{i2}<item><property name="text"><string>{escape(text)}</string></property></item>\n'
    if w["layout"]:
        out += layout_xml(w["layout"], i2, names, w["name"] + "Layout")
    out += f"{ind}</widget>\n"
    return out

def item_xml(node, ind, names, cell=""):
    out = f"{ind}<item{cell}>\n"
    i2 = ind + " "
    if "cls" in node:
        out += widget_xml(node, i2, names)
    elif node["kind"] == "S":
        vertical = node.get("vertical", False)
        out += (f'{i2}<spacer name="{names("spacer")}">\n'
                f'{i2} <property name="orientation"><enum>Qt::{"Vertical" if vertical else "Horizontal"}</enum></property>\n'
                f'{i2} <property name="sizeType"><enum>QSizePolicy::{"Expanding" if node["expand"] else "Fixed"}</enum></property>\n'
                + size_xml("sizeHint", 0 if vertical else node["size"], node["size"] if vertical else 0, i2 + " ")
                .replace('<property name="sizeHint">', '<property name="sizeHint" stdset="0">')
                + f"{i2}</spacer>\n")
    else:
        out += layout_xml(node, i2, names)
    return out + f"{ind}</item>\n"

def layout_xml(node, ind, names, name=None):
    cls = {"H": "QHBoxLayout", "V": "QVBoxLayout", "G": "QGridLayout"}[node["kind"]]
    out = f'{ind}<layout class="{cls}" name="{name or names(node["kind"].lower() + "Layout")}">\n'
    i2 = ind + " "
    if node.get("spacing") is not None:
        out += prop_xml("spacing", "number", str(node["spacing"]), i2)
    if name is None:  # a nested layout adds no margin of its own
        for side in ("left", "top", "right", "bottom"):
            out += prop_xml(f"{side}Margin", "number", "0", i2)
    if node["kind"] == "G":
        for r, row in enumerate(node["rows"]):
            c = 0
            for cell in row:
                item, span = cell if isinstance(cell, tuple) else (cell, 1)
                if item is not None:
                    attrs = f' row="{r}" column="{c}"' + (f' colspan="{span}"' if span > 1 else "")
                    out += item_xml(item, i2, names, attrs)
                c += span
    else:
        for item in node["items"]:
            out += item_xml(item, i2, names)
    return out + f"{ind}</layout>\n"

def main():
    seen = set()
    def walk(node):
        if "cls" in node:
            assert node["name"] not in seen, node["name"]
            seen.add(node["name"])
            if node["layout"]:
                walk(node["layout"])
        elif node["kind"] == "G":
            for row in node["rows"]:
                for cell in row:
                    item = cell[0] if isinstance(cell, tuple) else cell
                    if item is not None:
                        walk(item)
        elif node["kind"] in "HV":
            for item in node["items"]:
                walk(item)
    for p in PAGES:
        walk(p)
    names = Names()
    tabs = W("QTabWidget", "PageControl1", [("currentIndex", "number", str(PAGES.index(tab19)))])
    tabs_xml = widget_xml(tabs, "    ", names).replace(
        "    </widget>\n", "".join(widget_xml(p, "     ", names) for p in PAGES) + "    </widget>\n")
    dialog = V(H(ST(), B("Button1", "登録(&E)"), B("Button2", "ｷｬﾝｾﾙ(&C)"), B("Button4", "閉じる(&X)"),
                 B("Button5", "ﾍﾙﾌﾟ(&H)")),
               W("QStatusBar", "StatusBar1", [("sizeGripEnabled", "bool", "false")]))
    body = layout_xml(dialog, "  ", names, "TForm2Layout")
    body = body.replace('<layout class="QVBoxLayout" name="TForm2Layout">\n',
                        '<layout class="QVBoxLayout" name="TForm2Layout">\n   <item>\n' + tabs_xml + "   </item>\n", 1)
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n <class>TForm2</class>\n'
           ' <widget class="QDialog" name="TForm2">\n'
           '  <property name="geometry"><rect><x>0</x><y>0</y><width>620</width>'
           '<height>480</height></rect></property>\n'
           '  <property name="windowTitle"><string>設定</string></property>\n'
           + body + ' </widget>\n <resources/>\n <connections/>\n</ui>\n')
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "resources", "TitleDialog.ui"), "w", encoding="utf-8") as f:
        f.write(xml)
    print(len(seen), "controls")

if __name__ == "__main__":
    main()
