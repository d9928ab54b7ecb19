#!/usr/bin/env python3
"""Builds data/system/global_area.db, the region database of the scene dock's
region tab, from Debian's iso-codes package.

Tables country, province, city and area share one shape:
  code, parentCode, china_name, china_data, english_name, english_data
- country:  the ISO 3166-1 countries (code: alpha-2; parentCode empty);
- province: the ISO 3166-2 subdivisions that name no parent (parentCode: the
            country's alpha-2 code, so China's provinces have "CN");
- city:     the ISO 3166-2 subdivisions that name a parent subdivision
            (parentCode: the parent's full code);
- area:     empty (no Debian package lists districts).
English names come from iso-codes, Chinese ones from its zh_CN translations
(the English name where none exists). The *_data columns (cached positions)
start empty; the region tab fills them through the place search on demand.

Usage: make-global-area-db.py [output path] [iso-codes json folder] [locale folder]
"""
import gettext
import json
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "data", "system", "global_area.db")
JSON_DIR = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/iso-codes/json"
LOCALE_DIR = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/locale"
TABLES = ("country", "province", "city", "area")


def translator(domain):
    try:
        return gettext.translation(domain, LOCALE_DIR, languages=["zh_CN"]).gettext
    except OSError:
        return lambda text: text


def main():
    with open(os.path.join(JSON_DIR, "iso_3166-1.json"), encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(os.path.join(JSON_DIR, "iso_3166-2.json"), encoding="utf-8") as f:
        subdivisions = json.load(f)["3166-2"]
    zh_country = translator("iso_3166-1")
    zh_subdivision = translator("iso_3166-2")

    os.makedirs(os.path.dirname(os.path.abspath(OUT)), exist_ok=True)
    partial = OUT + ".part"
    if os.path.exists(partial):
        os.remove(partial)
    db = sqlite3.connect(partial)
    for table in TABLES:
        db.execute(
            f"CREATE TABLE {table} (code TEXT PRIMARY KEY, parentCode TEXT NOT NULL DEFAULT '', "
            "china_name TEXT NOT NULL DEFAULT '', china_data TEXT NOT NULL DEFAULT '', "
            "english_name TEXT NOT NULL DEFAULT '', english_data TEXT NOT NULL DEFAULT '')"
        )
        db.execute(f"CREATE INDEX {table}_parentCode ON {table} (parentCode)")

    rows = []
    for c in sorted(countries, key=lambda c: c["alpha_2"]):
        english = c.get("common_name", c["name"])
        rows.append(("country", c["alpha_2"], "", zh_country(c["name"]), english))
    for s in sorted(subdivisions, key=lambda s: s["code"]):
        country = s["code"].split("-", 1)[0]
        if "parent" in s:
            rows.append(("city", s["code"], f"{country}-{s['parent']}", zh_subdivision(s["name"]), s["name"]))
        else:
            rows.append(("province", s["code"], country, zh_subdivision(s["name"]), s["name"]))
    for table, code, parent, china, english in rows:
        db.execute(
            f"INSERT INTO {table} (code, parentCode, china_name, english_name) VALUES (?, ?, ?, ?)",
            (code, parent, china, english),
        )
    db.commit()
    db.execute("VACUUM")
    db.close()
    os.replace(partial, OUT)
    counts = {t: sum(1 for r in rows if r[0] == t) for t in TABLES}
    print(f"{OUT}: " + ", ".join(f"{n} {t}" for t, n in counts.items()))


if __name__ == "__main__":
    main()
