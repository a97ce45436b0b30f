#!/usr/bin/python3
"""The benchmark listing rendered with ReportLab's platypus tables, as the peer of report_bench.

Same rows (the same generator as ListingRows.cpp), same paper (letter landscape, 6.35 mm margins),
columns, groups (month > type > invoice kept together, month and type headers repeated at the top
of following pages), suppressed document columns, sums per type and month, a grand total and a
"Página N de M" footer.

    reportlab_listing.py [--rows N] [--out FILE]
"""
import argparse
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import landscape, letter
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import (BaseDocTemplate, Flowable, Frame, NextPageTemplate, PageTemplate,
                                Table, TableStyle)

FONT_DIR = "/usr/share/fonts/truetype/liberation2/"
pdfmetrics.registerFont(TTFont("Arial", FONT_DIR + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Arial-Bold", FONT_DIR + "LiberationSans-Bold.ttf"))
pdfmetrics.registerFont(TTFont("Arial-Italic", FONT_DIR + "LiberationSans-Italic.ttf"))

MONTHS = ["JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO",
          "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"]
TYPES = ["ICMS - INSUMOS Escriturado", "ICMS - INSUMOS Devolução",
         "FATURAMENTO - Saídas Beneficiadas", "FATURAMENTO - Saídas sem Retorno"]
CAPTIONS = ["Documento", "Espécie", "Série", "Emissão", "Categoria", "Produto", "Descrição",
            "Valor Contábil", "CST", "CFOP", "Base ICMS", "Alíq ICMS", "Redução", "Valor ICMS"]
WIDTHS = [17.24, 13.06, 9.09, 17.32, 12.94, 18.32, 51.30, 23.89, 12.03, 10.50, 28.85, 15.34,
          16.05, 20.76]
RIGHT = {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}
SUPPRESSED = 5


def rows(total):
    """The same sequence as ListingRows.cpp."""
    state = 20240101

    def rnd():
        nonlocal state
        state = (1103515245 * state + 12345) % 2147483648
        return state >> 8

    per_month = (total + 11) // 12
    invoice_left = 0
    invoice = 0
    row = None
    for index in range(total):
        in_month = index % per_month
        month = index // per_month + 1
        otype = in_month * 4 // per_month
        if invoice_left == 0 or row is None or month != row["month"] or otype != row["type"]:
            invoice_left = 1 + rnd() % 6
            invoice += 1
            doc = 10000 + rnd() % 90000
            series = 1 + rnd() % 3
            day = 1 + rnd() % 28
            category = 1 + rnd() % 9
        invoice_left -= 1
        product = 1000 + rnd() % 9000
        value = rnd() % 10000000
        cst = (rnd() % 10) * 10
        cfop = 1101 + rnd() % 900
        base = max(0, value - rnd() % 1000)
        rate = 700 + (rnd() % 4) * 500
        reduction = rnd() % 50000
        icms = base * rate // 10000
        row = {"month": month, "type": otype, "invoice": invoice, "doc": doc, "series": series,
               "day": day, "category": category, "product": product, "value": value, "cst": cst,
               "cfop": cfop, "base": base, "rate": rate, "reduction": reduction, "icms": icms}
        yield row


def amount(cents, decimals=2, suffix=""):
    """#,0.00 with Brazilian separators, from an exact integer of hundredths (or thousandths)."""
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    div = 10 ** decimals
    whole = f"{cents // div:,}".replace(",", ".")
    return f"{sign}{whole},{cents % div:0{decimals}d}{suffix}"


def cells(r, first_of_invoice):
    document = [str(r["doc"]), "NF-e", str(r["series"]), f"{r['day']:02d}/{r['month']:02d}/2024",
                str(r["category"])]
    if not first_of_invoice:
        document = [""] * SUPPRESSED
    return document + [str(r["product"]), f"Produto {r['product']}", amount(r["value"]),
                       f"{r['cst']:02d}", str(r["cfop"]), amount(r["base"]),
                       amount(r["rate"], 2, "%"), amount(r["reduction"], 3, "%"), amount(r["icms"])]


COL_WIDTHS = [w * mm for w in WIDTHS]
ROW_STYLE = [
    ("FONT", (0, 0), (-1, -1), "Arial", 8),
    ("TOPPADDING", (0, 0), (-1, -1), 0),
    ("BOTTOMPADDING", (0, 0), (-1, -1), 0.6),
    ("LEFTPADDING", (0, 0), (-1, -1), 1),
    ("RIGHTPADDING", (0, 0), (-1, -1), 1),
    # an invoice's lines move to the next page together
    ("NOSPLIT", (0, 0), (-1, -1)),
] + [("ALIGN", (col, 0), (col, -1), "RIGHT") for col in RIGHT]
CAPTION_STYLE = [
    ("FONT", (0, 0), (-1, 0), "Arial-Bold", 9),
    ("FONT", (0, 1), (-1, 1), "Arial", 9),
    ("SPAN", (0, 0), (-1, 0)),
    ("LINEBELOW", (0, 0), (-1, 1), 0.75, colors.black),
    ("TOPPADDING", (0, 0), (-1, -1), 0.5),
    ("BOTTOMPADDING", (0, 0), (-1, -1), 0.5),
    ("NOSPLIT", (0, 0), (-1, -1)),
] + [("ALIGN", (col, 1), (col, 1), "RIGHT") for col in RIGHT]
MONTH_STYLE = [
    ("FONT", (0, 0), (-1, -1), "Arial-Bold", 9),
    ("LINEABOVE", (0, 0), (-1, 0), 0.75, colors.black),
    ("LINEBELOW", (0, 0), (-1, 0), 0.75, colors.black),
    ("TOPPADDING", (0, 0), (-1, -1), 0.5),
    ("BOTTOMPADDING", (0, 0), (-1, -1), 0.5),
]


class Groups(Flowable):
    """Takes no room; when laid down it records which month and type are open, so that the pages
    that follow can repeat their headers."""

    def __init__(self, state, month, otype):
        Flowable.__init__(self)
        self.state, self.month, self.otype = state, month, otype
        self.width = self.height = 0

    def wrap(self, available_width, available_height):
        return 0, 0

    def draw(self):
        self.state["month"], self.state["type"] = self.month, self.otype


def month_header(month):
    return Table([[MONTHS[month - 1]]], colWidths=[266.7 * mm], style=TableStyle(MONTH_STYLE))


def type_header(otype):
    return Table([[TYPES[otype]] + [""] * 13, list(CAPTIONS)], colWidths=COL_WIDTHS,
                 style=TableStyle(CAPTION_STYLE))


def invoice_table(invoice_rows):
    return Table([cells(r, i == 0) for i, r in enumerate(invoice_rows)], colWidths=COL_WIDTHS,
                 style=TableStyle(ROW_STYLE))


def totals_table(totals, font_size=9):
    return Table([[""] * 7 + [amount(totals[0]), "", "", amount(totals[1]), "", "", amount(totals[2])]],
                 colWidths=COL_WIDTHS,
                 style=TableStyle([("FONT", (0, 0), (-1, -1), "Arial-Bold", font_size),
                                   ("ALIGN", (0, 0), (-1, -1), "RIGHT"),
                                   ("LINEABOVE", (0, 0), (-1, 0), 0.75, colors.black),
                                   ("TOPPADDING", (0, 0), (-1, -1), 0.5),
                                   ("BOTTOMPADDING", (0, 0), (-1, -1), 0.5)]))


def month_table(month, totals):
    m = month
    data = [["Total Mês", MONTHS[m - 1], "Crédito", amount(m * 12345678), "Fator",
             amount(m * 1234, 4, "%"), "ICMS Estornar", amount(m * 1523)],
            ["", "", "", "", "", amount(totals[0]), amount(totals[1]), amount(totals[2])]]
    widths = [22, 40, 20, 40, 20, 45, 40, 39.7]
    return Table(data, colWidths=[w * mm for w in widths], style=TableStyle([
        ("FONT", (0, 0), (-1, -1), "Arial-Bold", 8),
        ("LINEABOVE", (0, 0), (-1, 0), 0.75, colors.black),
        ("ALIGN", (5, 1), (-1, 1), "RIGHT"),
        ("TOPPADDING", (0, 0), (-1, -1), 0.5), ("BOTTOMPADDING", (0, 0), (-1, -1), 0.5),
        ("NOSPLIT", (0, 0), (-1, -1))]))


def story(total, state):
    """Month header, type header, one small table per invoice (kept whole), type totals, month
    summary; pages that start inside a group use the template that repeats its headers."""
    flow = []
    grand = [0, 0, 0]
    month_totals = [0, 0, 0]
    type_totals = [0, 0, 0]
    invoice_rows = []
    key = None

    def close_invoice():
        if invoice_rows:
            flow.append(invoice_table(invoice_rows))

    for r in rows(total):
        k = (r["month"], r["type"])
        if k != key:
            if key is not None:
                close_invoice()
                flow.append(totals_table(type_totals))
                if k[0] != key[0]:
                    flow.append(month_table(key[0], month_totals))
                    month_totals = [0, 0, 0]
            flow.append(NextPageTemplate("plain"))
            if key is None or k[0] != key[0]:
                flow.append(month_header(k[0]))
            flow.append(type_header(k[1]))
            flow.append(Groups(state, k[0], k[1]))
            flow.append(NextPageTemplate("reprint"))
            key = k
            type_totals = [0, 0, 0]
            invoice_rows = []
        elif invoice_rows and r["invoice"] != invoice_rows[0]["invoice"]:
            close_invoice()
            invoice_rows = []
        invoice_rows.append(r)
        for i, name in enumerate(("value", "base", "icms")):
            type_totals[i] += r[name]
            month_totals[i] += r[name]
            grand[i] += r[name]
    if key is not None:
        close_invoice()
        flow.append(totals_table(type_totals))
        flow.append(NextPageTemplate("plain"))
        flow.append(month_table(key[0], month_totals))
    flow.append(Table([["TOTAL", amount(grand[0]), amount(grand[1]), amount(grand[2])]],
                      colWidths=[123.96 * mm, 38.87 * mm, 42.65 * mm, 61.2 * mm],
                      style=TableStyle([("FONT", (0, 0), (-1, -1), "Arial-Bold", 9),
                                        ("ALIGN", (1, 0), (-1, 0), "RIGHT"),
                                        ("LINEABOVE", (0, 0), (-1, 0), 0.75, colors.black)])))
    return flow


class NumberedCanvas(canvas.Canvas):
    """The usual recipe for "page N of M": pages are kept until the count is known."""

    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self._saved_page_states = []

    def showPage(self):
        self._saved_page_states.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self._saved_page_states)
        for state in self._saved_page_states:
            self.__dict__.update(state)
            self.setFont("Arial", 7)
            self.drawRightString(landscape(letter)[0] - 6.35 * mm, 8 * mm,
                                 f"Página {self._pageNumber} de {count}")
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)


def page_frame(c, doc):
    w, h = landscape(letter)
    left = 6.35 * mm
    top = h - 6.35 * mm
    c.saveState()
    c.setFillColor(colors.Color(0, 0, 0.5))
    c.rect(left + 1.06 * mm, top - 16.67 * mm, 18 * mm, 16 * mm, stroke=0, fill=1)
    c.setFillColor(colors.black)
    c.setFont("Arial-Bold", 14)
    c.drawRightString(left + 266.84 * mm, top - 16 * mm,
                      " Relatório Analítico de Estornos Consumo Próprio")
    c.setLineWidth(0.75)
    c.line(left, top - 17.99 * mm, left + 266.7 * mm, top - 17.99 * mm)
    c.setFont("Arial-Italic", 8)
    c.drawRightString(left + 25.93 * mm, top - 23 * mm, "Empresa:")
    c.drawString(left + 26.72 * mm, top - 23 * mm, "01 - EMPRESA DEMONSTRAÇÃO LTDA")
    c.drawRightString(left + 25.93 * mm, top - 27 * mm, "Ano Calendário:")
    c.drawString(left + 26.72 * mm, top - 27 * mm, "2024")
    c.drawRightString(left + 25.93 * mm, top - 30.7 * mm, "Mês:")
    c.drawString(left + 26.72 * mm, top - 30.7 * mm, "<Todos>")
    c.setFillColor(colors.Color(215 / 255, 215 / 255, 215 / 255))
    c.rect(left + 253.27 * mm, top - 31.49 * mm, 14.02 * mm, 5.03 * mm, stroke=0, fill=1)
    c.setFillColor(colors.black)
    c.setFont("Arial-Bold", 10)
    c.drawCentredString(left + 260.28 * mm, top - 30.4 * mm, "FIS007")
    c.line(left, top - 31.22 * mm, left + 266.7 * mm, top - 31.22 * mm)
    bottom = 6.35 * mm + 5.027 * mm
    c.line(left, bottom - 0.27 * mm, left + 266.7 * mm, bottom - 0.27 * mm)
    c.setFont("Arial", 7)
    c.drawString(left, 8 * mm, "QUORVANT Software")
    c.drawRightString(left + 106.18 * mm, 8 * mm, "Usuário:")
    c.drawString(left + 107.16 * mm, 8 * mm, "KAVRO")
    c.drawRightString(left + 215.37 * mm, 8 * mm, "Emissão:")
    c.drawString(left + 216.43 * mm, 8 * mm, time.strftime("%d/%m/%Y %H:%M"))
    c.restoreState()


def peak_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return -1.0


REPRINT_HEIGHT = (4.763 + 8.731) * mm


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--out", default="listing-reportlab.pdf")
    args = parser.parse_args()
    start = time.perf_counter()
    cpu_start = time.process_time()
    state = {"month": None, "type": None}
    width, height = landscape(letter)
    left = bottom = 6.35 * mm
    top = height - (6.35 + 31.485) * mm
    frame_bottom = bottom + 5.027 * mm

    def repeat_headers(c, doc):
        page_frame(c, doc)
        # The month and type that run on from the previous page, above the frame.
        header = [month_header(state["month"]), type_header(state["type"])]
        y = top
        for flowable in header:
            _, h = flowable.wrap(266.7 * mm, REPRINT_HEIGHT)
            flowable.drawOn(c, left, y - h)
            y -= h

    plain = PageTemplate(id="plain", onPage=page_frame,
                         frames=[Frame(left, frame_bottom, 266.7 * mm, top - frame_bottom,
                                       leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)])
    reprint = PageTemplate(id="reprint", onPage=repeat_headers,
                           frames=[Frame(left, frame_bottom, 266.7 * mm, top - frame_bottom - REPRINT_HEIGHT,
                                         leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)])
    doc = BaseDocTemplate(args.out, pagesize=landscape(letter), pageTemplates=[plain, reprint],
                          title="Listagem")
    doc.build(story(args.rows, state), canvasmaker=NumberedCanvas)
    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    pages = doc.page
    print(f"reportlab rows={args.rows} pages={pages} total_s={seconds:.2f} cpu_s={cpu:.2f} "
          f"pages_per_s={pages / seconds:.1f} pages_per_cpu_s={pages / cpu:.1f} peak_mb={peak_mb():.1f}")


if __name__ == "__main__":
    main()
