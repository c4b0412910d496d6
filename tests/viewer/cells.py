"""Screens of cells, as the viewer tests compare them.

A cell is (character, foreground, background, blink) in PC colour numbers.
The HTML page's cells come from the classes of the <span> around each
character of its <pre>; every decoder of a form fills a `Screen`, and
`normal` makes two screens comparable whatever their blank cells hold.
"""
import html.parser
import re

COLUMNS = 80
PLAIN = (7, 0, False)  # light grey on black: every form's colour before its first code
# Synchronet's background digits and foreground letters to PC colour numbers.
CTRLA_BACKGROUNDS = {"0": 0, "1": 4, "2": 2, "3": 6, "4": 1, "5": 5, "6": 3, "7": 7}
CTRLA_LETTERS = {"K": 0, "B": 1, "G": 2, "C": 3, "R": 4, "M": 5, "Y": 6, "W": 7}


class Screen:
    """Rows of cells as a viewer of 80 columns fills them from the lines of
    a bulletin."""

    def __init__(self):
        self.rows, self.row, self.attr = [], [], PLAIN

    def put(self, ch):
        if len(self.row) == COLUMNS:
            self.rows.append(self.row)
            self.row = []
        self.row.append((ch,) + self.attr)

    def line_end(self):
        self.rows.append(self.row)
        self.row = []

    def clear(self):
        self.rows, self.row = [], []

    def cells(self):
        return self.rows + ([self.row] if self.row else [])


def normal(rows, blink=True):
    """A blank shows only its background; cells past a line's end are blank
    on black; empty rows at the end show nothing. Without `blink` the blink
    attribute is not compared (a form that has none)."""
    out = []
    for row in rows:
        cells = [(" ", None, bg, None) if ch in (" ", "\u00a0") else (ch, fg, bg, blink and bl)
                 for ch, fg, bg, bl in row]
        while cells and cells[-1] == (" ", None, 0, None):
            cells.pop()
        out.append(cells)
    while out and not out[-1]:
        out.pop()
    return out


def first_difference(a, b):
    for y in range(max(len(a), len(b))):
        ra = a[y] if y < len(a) else []
        rb = b[y] if y < len(b) else []
        for x in range(max(len(ra), len(rb))):
            ca = ra[x] if x < len(ra) else None
            cb = rb[x] if x < len(rb) else None
            if ca != cb:
                return f"row {y + 1}, column {x + 1}: {cb} instead of {ca}"
    return None


class PageCells(html.parser.HTMLParser):
    """The cells of the <pre> of a page, coloured by the classes of the
    <span> around each character; every element of the page is counted."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.screen, self.in_pre, self.classes, self.elements = Screen(), False, [], set()

    def handle_starttag(self, tag, attrs):
        self.elements.add(tag)
        if tag == "pre":
            self.in_pre = True
        elif tag == "span":
            self.classes.append(dict(attrs).get("class", "").split())

    def handle_endtag(self, tag):
        if tag == "pre":
            self.in_pre = False
        elif tag == "span" and self.classes:
            self.classes.pop()

    def handle_data(self, data):
        if not self.in_pre:
            return
        fg, bg, blink = PLAIN
        for name in self.classes[-1] if self.classes else []:
            if re.fullmatch(r"f\d+", name):
                fg = int(name[1:])
            elif re.fullmatch(r"b\d", name):
                bg = int(name[1:])
            elif name == "blink":
                blink = True
        self.screen.attr = (fg, bg, blink)
        for ch in data:
            if ch == "\n":
                self.screen.line_end()
            else:
                self.screen.put(ch)


def page_cells(text):
    """The cells and the element names of a page's text."""
    page = PageCells()
    page.feed(text)
    return page.screen.cells(), page.elements
