#!/usr/bin/env python3
"""Splits C++ source files into batches that are compiled as one unit each (unity build).

Files are taken in the order given, BATCH_SIZE to a batch, except that a file never joins a
batch holding another file that defines one of its names at namespace scope (a file-local
helper, a constant, a type, a test matcher or a macro): in one unit those would be a
redefinition. Such a file goes to the first batch with room and no clash, so the names of
file-local helpers never depend on which files happen to share a batch.

Prints one line per file, "<batch number> <file>", batches numbered from 1 in order of
creation. With --explain, each separation is also told on standard error.

The scan is a tokenizer, not a compiler: it reads namespace-scope declarations, skipping
comments, string literals (raw ones included), and the bodies of classes and functions.
"""

import argparse
import os
import re
import sys

_TOKEN = re.compile(
    r"""(?P<raw>R"(?P<delim>[^ ()\\\t\n]{0,16})\()"""  # raw string opener
    r"""|(?P<comment>//[^\n]*|/\*.*?\*/)"""
    r"""|(?P<string>"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')"""
    r"""|(?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)"""
    r"""|(?P<ident>[A-Za-z_]\w*)"""
    r"""|(?P<number>\d[\w.']*)"""
    r"""|(?P<scope>::)"""
    r"""|(?P<punct>\S)""",
    re.S | re.M,
)
_DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)")
_UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+([A-Za-z_]\w*)")
# Macros at namespace scope whose first argument names what they define.
_NAMING_MACROS = re.compile(r"^(MATCHER(_P\d*)?|ACTION(_P\d*)?|ACTION_TEMPLATE)$")
_TYPE_KEYS = {"struct", "class", "union", "enum"}
_IDENT = re.compile(r"[A-Za-z_]\w*$")


def _tokens(text):
    """Identifiers and punctuation, with comments, literals and preprocessor lines removed;
    the macros a file defines and leaves defined are returned beside them."""
    tokens, macros = [], set()
    pos = 0
    while True:
        match = _TOKEN.search(text, pos)
        if not match:
            break
        pos = match.end()
        kind = match.lastgroup
        if match.group("raw") is not None:
            end = text.find(")" + match.group("delim") + '"', pos)
            pos = len(text) if end < 0 else end + len(match.group("delim")) + 2
            tokens.append('""')
        elif kind == "pp":
            line = match.group()
            defined = _DEFINE.match(line)
            if defined:
                macros.add(defined.group(1))
            undefined = _UNDEF.match(line)
            if undefined:
                macros.discard(undefined.group(1))
        elif kind == "string":
            tokens.append('""')
        elif kind in ("ident", "number", "scope", "punct"):
            tokens.append(match.group())
    return tokens, macros


def _skip_balanced(tokens, i, open_, close):
    """Index after the bracket that closes tokens[i] (an opening one)."""
    depth = 0
    while i < len(tokens):
        if tokens[i] == open_:
            depth += 1
        elif tokens[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def _statement_name(statement):
    """The name a namespace-scope statement defines, or None (a declaration only, an
    out-of-line member, a using-directive, a test macro...)."""
    if not statement:
        return None
    head = statement[0]
    if head in ("using", "typedef", "template", "extern", "friend", "static_assert"):
        # An alias may be declared again for the same type: what it names is part of its key.
        if head == "using" and len(statement) > 2 and statement[2] == "=":
            return statement[1] + "=" + "".join(statement[3:])
        if head == "typedef":
            idents = [t for t in statement if _IDENT.match(t)]
            return idents[-1] + "=" + "".join(statement[1:-1]) if idents else None
        if head == "template":
            i = 1
            if i < len(statement) and statement[i] == "<":
                depth = 0
                while i < len(statement):
                    depth += statement[i] == "<"
                    depth -= statement[i] == ">"
                    i += 1
                    if depth == 0:
                        break
            return _statement_name(statement[i:])
        return None
    if _NAMING_MACROS.match(head):
        return statement[2] if len(statement) > 2 and statement[1] == "(" else None
    depth = 0  # template argument lists are skipped: std::function<void(int)> is a type
    for i, token in enumerate(statement):
        if token == "operator":
            return None  # overloads of operators are told apart by their operands
        if token == "<":
            depth += 1
            continue
        if token == ">" and depth:
            depth -= 1
            continue
        if depth:
            continue
        if token in _TYPE_KEYS:
            j = i + 1
            while j < len(statement) and statement[j] in ("class", "struct", "alignas"):
                j += 1
            if j < len(statement) and _IDENT.match(statement[j]):
                follower = statement[j + 1] if j + 1 < len(statement) else ";"
                if follower in ("{", ":", "final"):
                    return statement[j]
            return None
        if token in ("(", "=", "[", "{"):
            if i == 0 or not _IDENT.match(statement[i - 1]):
                return None
            name = statement[i - 1]
            if i >= 2 and statement[i - 2] in ("::", "~"):
                return None  # a member defined out of line
            if name.isupper():
                return None  # a macro call (TEST, ...): its names are checked elsewhere
            if "extern" in statement[:i]:
                return None
            if token == "(":
                if statement[-1] != "{":
                    return None  # a function declared, not defined
                # Functions of one name overload each other; only the same parameter types clash.
                return name + _parameter_types(statement, i)
            return name
    return None


def _parameter_types(statement, open_index):
    """The parameter list from tokens[open_index] ("("), its parameters' own names left out."""
    end = _skip_balanced(statement, open_index, "(", ")")
    inner = statement[open_index + 1:end - 1]
    kept = []
    for k, token in enumerate(inner):
        follower = inner[k + 1] if k + 1 < len(inner) else ","
        leader = inner[k - 1] if k else ","
        if _IDENT.match(token) and follower in (",", "=", "[") and leader not in (",", "::", "<"):
            continue
        kept.append(token)
    return "(" + "".join(kept) + ")"


def file_local_names(text):
    """Names defined at namespace scope, qualified by their named namespaces, plus macros."""
    tokens, macros = _tokens(text)
    names = {"#" + m for m in macros}
    namespaces = []  # open namespace names ("" for an anonymous one)
    statement = []
    i = 0
    while i < len(tokens):
        token = tokens[i]
        if token == "namespace" and not statement:
            j = i + 1
            parts = []
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                if tokens[j] != "::" and tokens[j] != "inline":
                    parts.append(tokens[j])
                j += 1
            if j < len(tokens) and tokens[j] == "{":
                namespaces.append("::".join(parts))
                i = j + 1
                continue
            i = j + 1  # an alias or something odd: skip the statement
            continue
        if token == "}" and not statement:
            if namespaces:
                namespaces.pop()
            i += 1
            continue
        if token == "extern" and i + 2 < len(tokens) and tokens[i + 1] == '""' and tokens[i + 2] == "{":
            namespaces.append("")
            i += 3
            continue
        if token == "{":
            statement.append("{")
            name = _statement_name(statement)
            i = _skip_balanced(tokens, i, "{", "}")
            # A class body or an initializer ends with ";", a function body does not.
            if i < len(tokens) and tokens[i] == ";":
                i += 1
            if name:
                names.add("::".join(n for n in namespaces if n) + "::" + name)
            statement = []
            continue
        if token == "[" and i + 1 < len(tokens) and tokens[i + 1] == "[":
            i = _skip_balanced(tokens, i, "[", "]")  # an attribute
            continue
        if token == "(":
            end = _skip_balanced(tokens, i, "(", ")")
            statement.extend(tokens[i:end])
            i = end
            continue
        if token == ";":
            name = _statement_name(statement)
            if name:
                names.add("::".join(n for n in namespaces if n) + "::" + name)
            statement = []
            i += 1
            continue
        statement.append(token)
        i += 1
    return names


def clashes(names, others):
    """Names both sets define, an alias only when the two name different types."""
    found = set()
    aliases = {}
    for name in others:
        if "=" in name:
            left, right = name.split("=", 1)
            aliases.setdefault(left, set()).add(right)
    for name in names:
        if "=" in name:
            left, right = name.split("=", 1)
            if aliases.get(left, {right}) != {right}:
                found.add(left)
        elif name in others:
            found.add(name)
    return found


def batches(files, size):
    placed = []  # [(names, [files])]
    notes = []
    for path in files:
        try:
            with open(path, encoding="utf-8", errors="replace") as source:
                names = file_local_names(source.read())
        except OSError:
            names = set()
        for batch_names, members in placed:
            if len(members) < size and not clashes(names, batch_names):
                batch_names |= names
                members.append(path)
                break
        else:
            for batch_names, members in placed:
                if len(members) < size:
                    clash = sorted(clashes(names, batch_names))
                    notes.append(f"{path}: kept out of the batch of {members[0]} "
                                 f"(both define {', '.join(c.lstrip(':') for c in clash)})")
                    break
            placed.append((set(names), [path]))
    return [members for _, members in placed], notes


def check(batches_file, redraw, stamp):
    """Checks batches drawn earlier against the files as they are now. A file edited since may
    define a name that a batch-mate defines too: then the batches must be drawn again, which
    touching REDRAW (a file the build's configuration depends on) brings about."""
    groups = {}
    with open(batches_file, encoding="utf-8") as lines:
        for line in lines:
            number, path = line.rstrip("\n").split(" ", 1)
            groups.setdefault(number, []).append(path)
    found = []
    for members in groups.values():
        seen = []  # (path, names)
        for path in members:
            with open(path, encoding="utf-8", errors="replace") as source:
                names = file_local_names(source.read())
            for other, other_names in seen:
                both = clashes(names, other_names)
                if both:
                    found.append(f"{other} and {path} are compiled as one unit and both define "
                                 f"{', '.join(sorted(n.lstrip(':') for n in both))}")
            seen.append((path, names))
    if found:
        for line in found:
            print(line, file=sys.stderr)
        print("The batches are drawn again on the next build: run the build once more.",
              file=sys.stderr)
        with open(redraw, "a", encoding="utf-8"):
            pass
        os.utime(redraw)
        return 1
    with open(stamp, "w", encoding="utf-8"):
        pass
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=1)
    parser.add_argument("--check", metavar="BATCHES", help="check batches written earlier")
    parser.add_argument("--redraw", help="with --check: touched when the batches must change")
    parser.add_argument("--stamp", help="with --check: written when the batches are sound")
    parser.add_argument("--explain", action="store_true")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    if args.check:
        sys.exit(check(args.check, args.redraw, args.stamp))
    groups, notes = batches(args.files, max(1, args.size))
    for number, members in enumerate(groups, 1):
        for path in members:
            print(number, path)
    if args.explain:
        for note in notes:
            print(note, file=sys.stderr)


if __name__ == "__main__":
    main()
