#!/usr/bin/python3
"""Checks wire_vectors.txt with classes that protoc generates for Python.

A second code generator and runtime reading the same schemas: a vector that only
the C++ side accepts points at the vector or at the C++ build, not at the wire.

Usage: wire_vectors_check.py --protoc PROTOC --schema-root DIR --out-dir DIR
                             --vectors FILE SCHEMA...
"""

import argparse
import importlib
import pathlib
import shutil
import subprocess
import sys


def load_vectors(path):
    rows = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        columns = [column.strip() for column in line.split("|")]
        if len(columns) != 4:
            raise SystemExit(f"{path}:{number}: expected four columns")
        rows.append((number, *columns))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--protoc", required=True)
    parser.add_argument("--schema-root", required=True, type=pathlib.Path)
    parser.add_argument("--out-dir", required=True, type=pathlib.Path)
    parser.add_argument("--vectors", required=True, type=pathlib.Path)
    parser.add_argument("schemas", nargs="+")
    args = parser.parse_args()

    # Fresh output each run, so a removed schema cannot linger as a stale module.
    shutil.rmtree(args.out_dir, ignore_errors=True)
    args.out_dir.mkdir(parents=True)
    subprocess.run([args.protoc, f"-I{args.schema_root}", f"--python_out={args.out_dir}",
                    *args.schemas], check=True)

    from google.protobuf import text_format

    sys.path.insert(0, str(args.out_dir))
    classes = {}
    for schema in args.schemas:
        module = importlib.import_module(schema[:-len(".proto")].replace("/", ".") + "_pb2")
        for name in module.DESCRIPTOR.message_types_by_name:
            message_class = getattr(module, name)
            classes[message_class.DESCRIPTOR.full_name] = message_class

    failures = 0
    rows = load_vectors(args.vectors)
    for number, name, type_name, text, hex_bytes in rows:
        where = f"row '{name}' (line {number})"
        try:
            message_class = classes[type_name]
            expected = text_format.Parse(text, message_class())
            wire = bytes.fromhex(hex_bytes)
            encoded = expected.SerializeToString()
            if encoded != wire:
                raise AssertionError(f"encoded {encoded.hex(' ').upper()}, expected {hex_bytes}")
            parsed = message_class.FromString(wire)
            if parsed != expected:
                raise AssertionError(f"parsed {parsed}, expected {expected}")
            if parsed.SerializeToString() != wire:
                raise AssertionError("parsed message does not encode back to the same bytes")
        except Exception as error:  # report every bad row, not just the first
            failures += 1
            print(f"FAIL {where}: {type(error).__name__}: {error}")
    print(f"{len(rows) - failures} of {len(rows)} wire vectors agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
