#!/usr/bin/env python3
"""The layering check fails on each way of breaking the layers, and passes a sound tree."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

SOUND_FILES = {
    "app/main.cpp": '#include "browse/window.h"\n#include <string>\n',
    "browse/window.h": '#include "common/warning.h"\n#include "platform/runtime/window.h"\n'
                       '// #include <QWidget> in a comment is no include\n'
                       '/* #include "sqlite3.h"\n   nor this */\n',
    "common/warning.h": '#include "data/record.h"\n#include <cstdint>\n',
    "data/record.h": '#include "platform/driver/file.h"\n',
    "platform/runtime/window.h": "#include <string>\n",
    "platform/runtime/collation.cpp": '#include "platform/runtime/window.h"\n'
                                      "#include <unicode/ucol.h>\n",
    "platform/runtime/names.cpp": "#include <unicode/uchar.h>\n",
    "platform/driver/file.h": '#include "platform/runtime/window.h"\n',
    "platform/driver/internal/statement.h": "#include <sqlite3.h>\n",
    "platform/qt/internal/widgets.h": "#include <QWidget>\n",
    "resources/resources.h": "#include <string>\n",
    "resources/resources.cpp": '#include "resources/resources.h"\n#include <QFile>\n',
    "resources/images/book.svg": "<svg/>\n",
    "resources/images/book.png": "\x89PNG\x00\x00#include <QString>\n",
}
SOUND_LINKS = [
    ("app", "scrivelander", "scrivelander_browse"),
    ("browse", "scrivelander_browse", "scrivelander_common;scrivelander_runtime_qt"),
    ("common", "scrivelander_common", "scrivelander_data"),
    ("data", "scrivelander_data", "scrivelander_driver;scrivelander_runtime"),
    ("platform/driver", "scrivelander_driver", "scrivelander_runtime;$<LINK_ONLY:SQLite::SQLite3>"),
    ("platform/runtime", "scrivelander_runtime", "ICU::i18n;$<LINK_ONLY:ICU::i18n>",
     "$<LINK_ONLY:ICU::i18n>", "STATIC_LIBRARY"),
    ("platform/testing", "scrivelander_testing", "scrivelander_runtime_qt"),
    ("platform/qt", "scrivelander_runtime_qt", "scrivelander_runtime;$<LINK_ONLY:Qt6::Widgets>;"
     "scrivelander_resources", "$<LINK_ONLY:Qt6::Widgets>;$<LINK_ONLY:scrivelander_resources>",
     "STATIC_LIBRARY"),
    ("resources", "scrivelander_resources", "Qt6::Core", "$<LINK_ONLY:Qt6::Core>",
     "STATIC_LIBRARY"),
    ("resources", "scrivelander_resources_1", "Qt6::Core", "Qt6::Core", "OBJECT_LIBRARY"),
    ("tests", "scrivelander_test_entries", "scrivelander_data", "", "STATIC_LIBRARY"),
]


def run(extra_files=None, links=None):
    files = dict(SOUND_FILES)
    for path, text in (extra_files or {}).items():
        files[path] = files.get(path, "") + text
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="latin-1") as f:
                f.write(text)
        links_path = os.path.join(root, "links.txt")
        with open(links_path, "w") as f:
            for row in links or SOUND_LINKS:
                f.write("\t".join(row) + "\n")
        p = subprocess.run([sys.executable, CHECK, root, links_path], capture_output=True, text=True)
        return p.returncode, p.stdout


def with_link(folder, target, linked, *rest):
    return [r for r in SOUND_LINKS if r[1] != target] + [(folder, target, linked, *rest)]


class LayeringCheck(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        code, out = run()
        self.assertEqual(code, 0, out)

    def test_each_break_fails(self):
        cases = {
            "Qt include in browse": ({"browse/window.h": "#include <QString>\n"}, None, "QString"),
            "Qt include with its module": ({"browse/window.h": "#  include <QtCore/QString>\n"},
                                           None, "QtCore/QString"),
            "Qt include in quotes": ({"common/warning.h": '#include "QtWidgets/QWidget"\n'},
                                     None, "QtWidgets/QWidget"),
            "SQLite include in data": ({"data/record.h": "#include <sqlite3.h>\n"}, None,
                                       "sqlite3.h"),
            "SQLite include in quotes": ({"data/record.h": '#include "sqlite3.h"\n'}, None,
                                         "sqlite3.h"),
            "driver-internal header": (
                {"browse/window.h": '#include "platform/driver/internal/statement.h"\n'}, None,
                "private to platform/driver"),
            "driver-internal header by a relative path": (
                {"browse/window.h": '#include "../platform/driver/internal/statement.h"\n'}, None,
                "private to platform/driver"),
            "Qt runtime header": (
                {"browse/window.h": '#include "platform/qt/internal/widgets.h"\n'}, None,
                "private to platform/qt"),
            "include through a macro": ({"browse/window.h": "#include HEADER\n"}, None,
                                        "cannot read"),
            "include of a layer above": ({"data/record.h": '#include "common/warning.h"\n'}, None,
                                         "a layer above"),
            "folder loop by includes": ({"data/record.h": '#include "browse/window.h"\n'}, None,
                                        "a loop between folders"),
            "direct SQLite link": (None, with_link("data", "scrivelander_data",
                                                   "scrivelander_driver;SQLite::SQLite3"),
                                   "links SQLite::SQLite3 directly"),
            "direct Qt link, private": (None, with_link("common", "scrivelander_common",
                                                        "scrivelander_data;$<LINK_ONLY:Qt6::Core>"),
                                        "links Qt6::Core directly"),
            "direct sqlite3 by name": (None, with_link("browse", "scrivelander_browse", "sqlite3"),
                                       "links sqlite3 directly"),
            "test library in the program": (
                None, with_link("browse", "scrivelander_browse", "scrivelander_testing"),
                "test library"),
            "folder loop by links": (
                None, with_link("data", "scrivelander_data", "scrivelander_browse"),
                "a loop between folders"),
            "toolkit in the driver": ({"platform/driver/file.h": "#include <QString>\n"}, None,
                                      "toolkit header"),
            "toolkit in a resources header the program may include": (
                {"resources/resources.h": "#include <QString>\n"}, None, "toolkit header"),
            "resources including a layer above": (
                {"resources/resources.h": '#include "platform/runtime/window.h"\n'}, None,
                "resources may not include platform/runtime"),
            "toolkit include in a .hxx file": ({"browse/extra.hxx": "#include <QString>\n"},
                                               None, "browse/extra.hxx:1"),
            "toolkit include in a .inl file": ({"common/inline.inl": "#include <QtGui/QFont>\n"},
                                               None, "common/inline.inl:1"),
            "a test library of the tests' folders in the program": (
                None, with_link("browse", "scrivelander_browse",
                                "scrivelander_common;scrivelander_test_entries"),
                "links scrivelander_test_entries, which is no library of the layers"),
            "a library from outside the tree in the program": (
                None, with_link("common", "scrivelander_common", "scrivelander_data;GTest::gtest"),
                "links GTest::gtest, which is no library of the layers"),
            "resources passing the toolkit on": (
                None, with_link("resources", "scrivelander_resources", "Qt6::Core", "Qt6::Core",
                                "STATIC_LIBRARY"),
                "passes Qt6::Core on to whoever links it"),
            "the runtime passing the Unicode library on": (
                None, with_link("platform/runtime", "scrivelander_runtime", "ICU::uc", "ICU::uc",
                                "STATIC_LIBRARY"),
                "passes ICU::uc on to whoever links it"),
            "a Unicode library header in a runtime header": (
                {"platform/runtime/window.h": "#include <unicode/uchar.h>\n"}, None,
                "is a header of the Unicode library"),
            "direct Unicode library link in the program": (
                None, with_link("data", "scrivelander_data", "scrivelander_driver;ICU::uc"),
                "links ICU::uc directly"),
            "the driver passing the database on": (
                None, with_link("platform/driver", "scrivelander_driver",
                                "scrivelander_runtime;SQLite::SQLite3", "SQLite::SQLite3",
                                "STATIC_LIBRARY"),
                "passes SQLite::SQLite3 on to whoever links it"),
            "Unicode library header in a runtime header": (
                {"platform/runtime/window.h": "#include <unicode/ucol.h>\n"}, None,
                "only the sources of platform/runtime include it"),
            "Unicode library header in the driver": (
                {"platform/driver/file.h": "#include <unicode/ustring.h>\n"}, None,
                "platform/driver/file.h:2: <unicode/ustring.h> is a header of the Unicode library"),
            "Unicode library header in the program": (
                {"common/warning.h": "#include <unicode/ucol.h>\n"}, None,
                "<unicode/ucol.h> is not a header of the tree"),
            "direct Unicode library link": (
                None, with_link("data", "scrivelander_data", "scrivelander_driver;ICU::uc"),
                "links ICU::uc directly"),
            "the runtime passing the Unicode library on": (
                None, with_link("platform/runtime", "scrivelander_runtime", "ICU::i18n",
                                "ICU::i18n", "STATIC_LIBRARY"),
                "passes ICU::i18n on to whoever links it"),
        }
        for name, (files, links, expected) in cases.items():
            with self.subTest(name):
                code, out = run(files, links)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
