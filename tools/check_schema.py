#!/usr/bin/env python3
"""Checks `latchkey schema`: it is a valid JSON Schema (draft 2020-12), it lists every field
`latchkey components` lists, and every scene given validates against it.

usage: tools/check_schema.py LATCHKEY SCENE_DIR...
The validator is python3-jsonschema (Debian's package of the standard validator)."""
import json
import re
import subprocess
import sys

import jsonschema


def main():
    binary, scenes = sys.argv[1], sys.argv[2:]
    schema = json.loads(subprocess.run([binary, "schema"], check=True, capture_output=True, text=True).stdout)
    jsonschema.Draft202012Validator.check_schema(schema)
    failed = False

    # Every registered component and field, as the components listing names them.
    listing = subprocess.run([binary, "components"], check=True, capture_output=True, text=True).stdout
    kind = None
    for line in listing.splitlines():
        if re.match(r"^[A-Za-z_][A-Za-z_0-9]*$", line):
            kind = line
            if "component_" + kind not in schema["$defs"]:
                print("schema: no component %s" % kind)
                failed = True
        elif kind and (m := re.match(r"^  ([A-Za-z_][A-Za-z_0-9]*): ", line)):
            props = schema["$defs"].get("component_" + kind, {}).get("properties", {})
            if m.group(1) not in props:
                print("schema: component %s has no field %s" % (kind, m.group(1)))
                failed = True

    validator = jsonschema.Draft202012Validator(schema)
    for scene in scenes:
        with open(scene + "/scene.json") as f:
            doc = json.load(f)
        for error in sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path))[:10]:
            print("%s: /%s: %s" % (scene, "/".join(str(p) for p in error.absolute_path), error.message[:300]))
            failed = True
    print("schema: %d components, %d scenes %s" % (
        sum(1 for k in schema["$defs"] if k.startswith("component_")), len(scenes), "failed" if failed else "valid"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
