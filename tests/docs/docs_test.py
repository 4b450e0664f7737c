"""The README and docs/ held against what they describe, so that they stay
true as the tree changes: the test stages against scripts/test, the presets
against CMakePresets.json, the layout table against the folders and docs/, and
every example of a fatal report against what the built programs print.

    python3 tests/docs/docs_test.py --source . --bin build/ci/bin [unittest options]
"""

import argparse
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
BIN = None

CODE_SPAN = re.compile(r"`([^`]+)`")


def read(relative):
    return (SOURCE / relative).read_text(encoding="utf-8")


def table_rows(text, first_header):
    """The cells of each row of the markdown tables whose first header cell is
    `first_header`; a cell's own "|" is written "\\|"."""
    rows, header = [], None
    for line in text.splitlines():
        if not line.startswith("|"):
            header = None
            continue
        cells = [cell.strip() for cell in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if header is None:
            header = cells[0]
        elif header == first_header and not set(cells[0]) <= set("-: "):
            rows.append(cells)
    return rows


def first_column_names(rows):
    """The first cells that are one code span alone, in order."""
    return [m.group(1) for m in (re.fullmatch(r"`([^`]+)`", row[0]) for row in rows) if m]


class TestStages(unittest.TestCase):
    """The stages of the tests, as the README's and docs/reliability.md's tables
    give them, are those scripts/test runs, in its order."""

    def stages_of_scripts_test(self):
        # Asked for a stage it lacks, scripts/test names its stages and runs none.
        result = subprocess.run(["bash", str(SOURCE / "scripts" / "test"), "no-such-stage"],
                                capture_output=True, text=True, timeout=60, check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        found = re.search(r"\(stages: ([^)]*)\)", result.stderr)
        self.assertIsNotNone(found, result.stderr)
        return found.group(1).split()

    def test_the_tables_name_the_stages_in_order(self):
        stages = self.stages_of_scripts_test()
        for document in ("README.md", "docs/reliability.md"):
            with self.subTest(document=document):
                self.assertEqual(first_column_names(table_rows(read(document), "stage")), stages,
                                 f"the stage table of {document} against scripts/test")


class TestPresets(unittest.TestCase):
    """The README's list of presets is the configure presets of CMakePresets.json."""

    def test_the_readme_names_every_preset(self):
        presets = json.loads(read("CMakePresets.json"))["configurePresets"]
        wanted = {preset["name"] for preset in presets if not preset.get("hidden")}
        readme = read("README.md")
        start = readme.find("Presets: ")
        self.assertGreaterEqual(start, 0, "README.md has no sentence beginning with 'Presets: '")
        # The names, not what the parentheses after them tell.
        paragraph = re.sub(r"\([^()]*\)", "", readme[start:].split("\n\n")[0])
        named = set(CODE_SPAN.findall(paragraph))
        self.assertEqual(named, wanted, "README.md's presets against CMakePresets.json")


class TestLayout(unittest.TestCase):
    """The README's layout table has a row for every folder at the top of the
    tree, and its docs/ row names every file and folder of docs/."""

    def rows(self):
        return {row[0].strip("`"): row[1] for row in table_rows(read("README.md"), "folder")}

    def test_every_folder_has_a_row_and_every_row_a_folder(self):
        ignored = {line.strip("/") for line in read(".gitignore").splitlines()
                   if re.fullmatch(r"/[^/*]+/", line)}
        folders = {entry.name + "/" for entry in SOURCE.iterdir() if entry.is_dir()
                   and not entry.name.startswith(".") and entry.name not in ignored}
        rows = self.rows()
        self.assertEqual(folders - rows.keys(), set(),
                         "folders without a row in README.md's layout")
        self.assertEqual({row for row in rows if not (SOURCE / row).is_dir()}, set(),
                         "rows of README.md's layout without their folder")

    def test_the_docs_row_names_what_docs_holds(self):
        entries = {entry.name + ("/" if entry.is_dir() else "")
                   for entry in (SOURCE / "docs").iterdir()}
        named = {span for span in CODE_SPAN.findall(self.rows()["docs/"])
                 if span.endswith(("/", ".md", ".png"))}
        self.assertEqual(entries - named, set(),
                         "docs/ entries that README.md's docs/ row leaves out")
        self.assertEqual(named - entries, set(), "names in README.md's docs/ row that docs/ lacks")


# One fatal report: the message, the 8-character module name, the address.
REPORT = re.compile(r"^(?P<message>.+) in module (?P<module>.{8}) "
                    r"at address (?P<address>[0-9A-F]{4}:[0-9A-F]{4})$")
# A report as the documents show it; a placeholder address is all dots or all X.
DOCUMENTED = re.compile(r"in module (?P<module>\S+ *) "
                        r"at address (?P<address>[0-9A-FX.]{4}:[0-9A-FX.]{4})")


def fatal_reports():
    """The reports of the built programs, provoked as the documents describe
    them: (message, module) -> the whole report line."""
    stand_in = "#!/bin/sh\n# A program of at least 28 bytes that ends at once.\nexit 0\n"
    scenarios = [
        # (what, program, files in the working directory, extra environment)
        ("data01.exe missing", "kaldover", {}, {}),
        ("data01.exe not executable", "kaldover", {"data01.exe": (stand_in, 0o644)}, {}),
        ("COMSPEC names nothing", "kaldover", {}, {"COMSPEC": "/nonexistent/interpreter"}),
        ("no display and no terminal", "stars", {}, {}),
    ]
    reports = {}
    with tempfile.TemporaryDirectory(prefix="docs-test-") as scratch:
        home = pathlib.Path(scratch, "home")
        home.mkdir()
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
                "DBUS_SESSION_BUS_ADDRESS": "disabled:", "LC_ALL": "C"}
        for number, (what, program, files, extra) in enumerate(scenarios):
            directory = pathlib.Path(scratch, f"run{number}")
            directory.mkdir()
            for name, (text, mode) in files.items():
                (directory / name).write_text(text)
                (directory / name).chmod(mode)
            result = subprocess.run([str(BIN / program)], cwd=directory, env={**base, **extra},
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                                    check=False)
            lines = [REPORT.match(line) for line in result.stdout.decode("latin-1").split("\r\n")]
            found = [m for m in lines if m]
            if result.returncode != 1 or len(found) != 1:
                raise AssertionError(f"{program}, {what}: exit {result.returncode}, "
                                     f"standard output {result.stdout!r}, not one fatal report")
            reports[(found[0]["message"], found[0]["module"].rstrip())] = found[0].group(0)
    return reports


class TestFatalReports(unittest.TestCase):
    """Every fatal report that the README, docs/ and the manual pages show is
    one that the built programs print: the same message, the module name padded
    to its 8 characters, and the same address, or one written as ....:.... or
    XXXX:XXXX. A report shown must be on one line."""

    def test_the_examples_are_what_the_programs_print(self):
        reports = fatal_reports()
        documents = ["README.md", *sorted(str(path.relative_to(SOURCE))
                                          for path in (SOURCE / "docs").rglob("*")
                                          if path.suffix in (".md", ".scd"))]
        checked = 0
        for document in documents:
            for number, line in enumerate(read(document).splitlines(), 1):
                if "at address" not in line:
                    continue
                place = f"{document}:{number}: {line.strip()}"
                shown = DOCUMENTED.search(line)
                self.assertIsNotNone(shown, f"{place}: not a whole report on one line")
                before = line[:shown.start()].rstrip()
                module = shown["module"].rstrip()
                matches = [report for (message, name), report in reports.items()
                           if name == module and before.endswith(message)]
                self.assertEqual(len(matches), 1,
                                 f"{place}: no report of the programs ends so "
                                 f"(the test provokes {sorted(reports.values())})")
                real = REPORT.match(matches[0])
                with self.subTest(place=place):
                    self.assertEqual(shown["module"], real["module"],
                                     "the module name is printed padded to 8 characters")
                    address = shown["address"].replace(":", "")
                    if set(address) not in ({"."}, {"X"}):
                        self.assertEqual(shown["address"], real["address"],
                                         f"the programs print: {matches[0]}")
                checked += 1
        self.assertGreater(checked, 0,
                           "no report found in the documents: is the pattern still right?")


def main():
    global SOURCE, BIN
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--bin", required=True, type=pathlib.Path)
    args, rest = parser.parse_known_args()
    SOURCE = args.source.resolve()
    BIN = args.bin.resolve()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
