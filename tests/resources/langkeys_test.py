"""Tests of tools/langkeys on small trees and files built in a temporary folder."""
import contextlib
import importlib.machinery
import importlib.util
import io
import pathlib
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "tools/langkeys").resolve()
_loader = importlib.machinery.SourceFileLoader("langkeys", str(SCRIPT))
langkeys = importlib.util.module_from_spec(importlib.util.spec_from_loader("langkeys", _loader))
_loader.exec_module(langkeys)

CODE = r'''
// GetLangText(u"GUI", u"INCOMMENT") is not a call
QString a = tl::GetLangText(u"GUI", u"PLAIN_U");
QString b = GetLangText(QStringLiteral("Message"),
                        QStringLiteral("WRAPPED"), QStringLiteral("x"));
QString c = app->GetLangText("ToolTip",
    "SPLIT");
/* GetLangText("GUI", "INBLOCK") */
QString d = GetLangText(section, u"NOTLITERAL");
QString e = GetLangText(u"gui", u"date/time", u"DATE/TIME");
'''


class LangkeysTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.tmp.name)
        (self.dir / "player" / "core").mkdir(parents=True)
        (self.dir / "player" / "core" / "Use.cpp").write_text(CODE, encoding="utf-8")
        (self.dir / "bench").mkdir()
        (self.dir / "bench" / "Skip.cpp").write_text('GetLangText(u"GUI", u"NOTSCANNED");', encoding="utf-8")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text, encoding="utf-8"):
        path = self.dir / name
        path.write_bytes(text.replace("\n", "\r\n").encode(encoding))
        return path

    def run_main(self, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            rc = langkeys.main([str(a) for a in args])
        return rc, out.getvalue()

    def test_finds_literal_calls_in_every_form(self):
        found = {(s, k) for _, _, s, k in langkeys.code_keys(self.dir)}
        self.assertEqual(found, {("GUI", "PLAIN_U"), ("Message", "WRAPPED"), ("ToolTip", "SPLIT"),
                                 ("gui", "date/time")})
        lines = {k: line for _, line, _, k in langkeys.code_keys(self.dir)}
        self.assertEqual(lines["SPLIT"], 6)

    def test_reports_keys_missing_from_either_file(self):
        full = self.write("full.ini", "[GUI]\nPLAIN_U=a\nDATE/TIME=b\n[MESSAGE]\nwrapped=c\n[ToolTip]\nSplit=d\n")
        part = self.write("part.ini", "[gui]\nplain_u=a\n[Message]\nWRAPPED=c\n")
        rc, out = self.run_main("--source", self.dir, full, part)
        self.assertEqual(rc, 1)
        self.assertEqual(sorted(line.split(": ", 1)[1] for line in out.splitlines()),
                         ["[ToolTip] SPLIT missing from part.ini", "[gui] date/time missing from part.ini"])
        self.assertEqual(self.run_main("--source", self.dir, full), (0, ""))

    def test_compare_lists_keys_of_one_file_only(self):
        en = self.write("en.ini", "[GUI]\nOK=OK\nCANCEL=Cancel\n")
        kr = self.write("kr.ini", "[gui]\nok=확인\n[Message]\nNODATA=데이터 없음\n")
        rc, out = self.run_main("--compare", en, kr)
        self.assertEqual(rc, 1)
        self.assertIn("en.ini: missing [message] nodata", out)
        self.assertIn("kr.ini: missing [gui] cancel", out)
        self.assertEqual(self.run_main("--compare", en, en), (0, ""))

    def test_format_problems(self):
        cases = [
            ("[GUI]\nOK=OK\n\n[Message]\nA=b=c\n", []),
            ("OK=OK\n", ["key OK before any section"]),
            ("[GUI]\nOK=1\nok=2\n", ["key ok appears twice in [GUI]"]),
            ("[GUI]\n[gui]\n", ["section [gui] appears twice"]),
            ("[GUI]\njust text\n", ["neither [Section] nor KEY=text"]),
            ("[GUI]\n=text\n", ["neither [Section] nor KEY=text"]),
            ("\ufeff[GUI]\nOK=OK\n", ["byte-order mark"]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                _, problems = langkeys.read_lang_file(self.write("f.ini", text))
                self.assertEqual(len(problems), len(expected), problems)
                for want, got in zip(expected, problems):
                    self.assertIn(want, got)
        lf = self.dir / "lf.ini"
        lf.write_bytes(b"[GUI]\r\nOK=OK\nNO=No\r\n")
        self.assertIn("without carriage return", langkeys.read_lang_file(lf)[1][0])

    def test_utf16_file_reads_like_utf8(self):
        text = "[GUI]\nKOREAN=한국어\n"
        u8 = langkeys.read_lang_file(self.write("a.ini", text))
        u16 = langkeys.read_lang_file(self.write("b.ini", "\ufeff" + text, "utf-16-le"))
        self.assertEqual(u8, u16)
        self.assertEqual(u8[0]["gui"]["korean"], "한국어")


if __name__ == "__main__":
    unittest.main()
