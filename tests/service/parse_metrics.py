"""Parses a metrics file of korvaned with the Prometheus client's own parser
and prints its samples as JSON: [{"family", "type", "name", "labels",
"value"}...]. Fails when the text does not parse, when a family is split or
has no TYPE, or when promtool (if on PATH) finds fault with it. Exits with
77 when the parser is not installed; without a FILE, tells only that.

    parse_metrics.py [FILE]
"""
import json
import shutil
import subprocess
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    print("the Prometheus client's parser is missing: install python3-prometheus-client", file=sys.stderr)
    sys.exit(77)
if len(sys.argv) < 2:
    sys.exit(0)

with open(sys.argv[1], encoding="utf-8") as file:
    text = file.read()

samples = []
families = []
for family in text_string_to_metric_families(text):
    # The parser is lenient: a family split in two, or samples before its
    # TYPE, come back as two families of one name, one of them "unknown".
    if family.name in families or family.type == "unknown":
        sys.exit(f"family {family.name} ({family.type}) is split or has no TYPE")
    families.append(family.name)
    for sample in family.samples:
        samples.append({"family": family.name, "type": family.type, "name": sample.name,
                        "labels": sample.labels, "value": sample.value})

promtool = shutil.which("promtool")
if promtool:
    checked = subprocess.run([promtool, "check", "metrics"], input=text, text=True, capture_output=True)
    if checked.returncode != 0:
        sys.exit("promtool check metrics: " + checked.stdout + checked.stderr)

json.dump(samples, sys.stdout)
