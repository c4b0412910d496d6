#!/usr/bin/env python3
"""Validates JSON files made by slvictor against the JSON Schema their
"schema" field names, in SCHEMA_DIR, with the jsonschema package (Debian's
python3-jsonschema): each schema must itself be a valid draft 2020-12
schema, and each file must be valid by it.

Usage: validate_json.py SCHEMA_DIR FILE...
Prints one line per file that fails and exits 1; exits 77 (skipped) when
jsonschema is missing outside CI; in CI (CI=true) that fails.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import SKIP  # noqa: E402

try:
    import jsonschema
except ImportError:
    if os.environ.get("CI") == "true":
        sys.exit("FAIL: jsonschema missing in CI: install python3-jsonschema")
    print("SKIP: jsonschema not installed")
    sys.exit(SKIP)


def main(schema_dir, files):
    problems = []
    validators = {}
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
        except (OSError, ValueError) as error:
            problems.append(f"{path}: not JSON: {error}")
            continue
        name = document.get("schema") if isinstance(document, dict) else None
        schema_path = os.path.join(schema_dir, f"{name}.schema.json")
        if not isinstance(name, str) or not os.path.exists(schema_path):
            problems.append(f"{path}: no schema for {name!r}")
            continue
        if name not in validators:
            with open(schema_path, encoding="utf-8") as f:
                schema = json.load(f)
            jsonschema.Draft202012Validator.check_schema(schema)
            validators[name] = jsonschema.Draft202012Validator(
                schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
        for error in validators[name].iter_errors(document):
            where = "/".join(str(part) for part in error.absolute_path)
            problems.append(f"{path}: at /{where}: {error.message}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
