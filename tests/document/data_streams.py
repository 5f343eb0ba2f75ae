#!/usr/bin/env python3
"""Reads a data-stream document (UTF-16 with BOM) with Python's json module
and prints, as JSON, the member names of every object in document order and
the builds/lists/splits with their values, for the tests to compare."""
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
text = raw.decode("utf-16")
orders = []


def hook(pairs):
    orders.append([k for k, _ in pairs])
    return dict(pairs)


doc = json.loads(text, object_pairs_hook=hook)
out = {"keys": {}, "builds": []}
for keys in orders:
    if "splitRow" in keys:
        out["keys"]["split"] = keys
    elif "listNumber" in keys:
        out["keys"]["list"] = keys
    elif "buildNumber" in keys:
        out["keys"]["build"] = keys
    elif "builds" in keys:
        out["keys"]["root"] = keys
for b in doc["builds"]:
    lists = []
    for l in b["lists"]:
        lists.append({"listNumber": l["listNumber"], "splitDown": l["splitDown"], "maxCount": l["maxCount"],
                      "splits": [{"splitRow": s["splitRow"], "count": s["count"], "data": s["data"],
                                  "order": s["dataStreamOrder"], "counter": s["counterName"]} for s in l["splits"]]})
    out["builds"].append({"buildNumber": b["buildNumber"], "length": b["length"], "offsetType": b["offsetType"],
                          "lists": lists})
print(json.dumps(out))
