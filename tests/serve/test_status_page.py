"""The status page of dravlin serve in headless Chromium (Debian's package): it loads, shows the
register with its queue and the last receipts with their outcomes; a screenshot is kept as
<work>/status_page/status-page.png for a person to look at."""

import os
import shutil
import subprocess
import tempfile
import unittest

from servetest import Service, Sim, fresh_journal, receipt_body, workdir

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


def chromium(*args):
    with tempfile.TemporaryDirectory() as profile:
        return subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--user-data-dir=" + profile, *args],
            capture_output=True, text=True, timeout=120)


class StatusPageTest(unittest.TestCase):
    def test_page_shows_registers_and_last_receipts(self):
        folder = workdir("status_page")
        journal = fresh_journal(folder)
        # "Hleb beli" programmed at rate 2: sold at rate 1, the register refuses it.
        sim = Sim(folder, "--articles", "1")
        service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, journal)
        try:
            self.assertEqual(service.request("POST", "/registers/1/receipts", receipt_body(
                "page-done", [("Hleb", 120, 2000), ("Mleko", 99, 1000)]))[0], 200)
            self.assertEqual(service.request("POST", "/registers/1/receipts", receipt_body(
                "page-refused", [("Hleb beli", 100, 1000)]))[0], 422)
            url = "http://127.0.0.1:%d/" % service.port
            dom = chromium("--dump-dom", url)
            self.assertEqual(dom.returncode, 0, dom.stderr)
            page = dom.stdout
            self.assertIn("<h1>dravlin serve</h1>", page)
            registers = page[page.index('id="registers"'):page.index("</table>")]
            self.assertIn("<td>COM1</td>", registers)
            self.assertIn("<td>tcp://127.0.0.1:%d</td>" % sim.port, registers)
            receipts = page[page.index('id="receipts"'):]
            # Newest first, each with its outcome and total.
            self.assertLess(receipts.index("page-refused"), receipts.index("page-done"))
            self.assertIn('<tr class="done"><td>page-done</td><td>COM1</td><td>done</td>'
                          "<td>3.39</td>", receipts)
            self.assertIn('<tr class="refused"><td>page-refused</td><td>COM1</td>'
                          "<td>refused</td>", receipts)
            shot = os.path.join(folder, "status-page.png")
            if os.path.exists(shot):
                os.remove(shot)
            result = chromium("--screenshot=" + shot, "--window-size=1100,700", url)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(shot, "rb") as picture:
                self.assertEqual(picture.read(8), b"\x89PNG\r\n\x1a\n")
            print("screenshot: " + shot)
        finally:
            service.stop()
            sim.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
