#!/usr/bin/python3
"""Reads a workbook back with openpyxl, a reader independent of the writer, and prints what the
tests check as JSON: per sheet the frozen cell, the filter's range, the columns' widths and every
cell with its type (n number, d date, s text), value, number format and boldness."""
import datetime
import json
import sys

import openpyxl


def celula(c):
    v = c.value
    if v is None:
        return None
    if isinstance(v, bool):
        t = "b"
    elif isinstance(v, (int, float)):
        t = "n"
    elif isinstance(v, (datetime.datetime, datetime.date)):
        t = "d"
        v = v.isoformat()
    else:
        t = "s"
        v = str(v)
    return {"t": t, "v": v, "f": c.number_format, "b": bool(c.font and c.font.b)}


def main():
    livro = openpyxl.load_workbook(sys.argv[1])
    folhas = []
    for ws in livro.worksheets:
        larguras = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
        folhas.append({
            "nome": ws.title,
            "congelada": ws.freeze_panes,
            "filtro": ws.auto_filter.ref,
            "larguras": larguras,
            "linhas": [[celula(c) for c in linha] for linha in ws.iter_rows()],
        })
    json.dump({"folhas": folhas}, sys.stdout)


main()
