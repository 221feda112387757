"""Every endpoint of dravlin serve against dravlin-sim, through a real HTTP client; the requests
the service must refuse, each with its field and nothing on the line."""

import os
import subprocess
import threading
import unittest

from servetest import (DRAVLIN, Service, Sim, Tap, fresh_journal, paid_receipts_by_sale,
                       read_roll, receipt_body, workdir)


class EndpointsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = workdir("endpoints")
        cls.journal = fresh_journal(cls.folder)
        # One programmed article ("Hleb beli", rate 2): sold under another rate, the register
        # refuses it, a refusal no check of the request can foresee.
        cls.sim = Sim(cls.folder, "--busy-ms", "300", "--articles", "1")
        cls.tap = Tap(cls.sim.port)
        cls.service = Service({1: "tcp://127.0.0.1:%d" % cls.tap.port}, cls.journal)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        cls.tap.close()
        cls.sim.stop()

    def get(self, path):
        return self.service.request("GET", path)

    def post(self, path, body, headers=None):
        return self.service.request("POST", path, body, headers)

    def test_registers_and_their_state(self):
        status, body, _ = self.get("/registers")
        self.assertEqual(status, 200)
        self.assertEqual([r["register"] for r in body["registers"]], [1])
        one = body["registers"][0]
        self.assertEqual(one["name"], "COM1")
        self.assertTrue(one["device"].startswith("tcp://127.0.0.1:"))
        for field, kind in (("connected", bool), ("busy", bool), ("queued", int),
                            ("lastError", str), ("waiting", list)):
            self.assertIsInstance(one[field], kind, field)
        status, body, _ = self.get("/registers/1")
        self.assertEqual((status, body["register"]), (200, 1))
        status, body, _ = self.get("/registers/7")
        self.assertEqual(status, 404)
        self.assertEqual(body["error"]["kind"], "request")

    def test_status_and_clock(self):
        status, body, _ = self.get("/registers/1/status")
        self.assertEqual(status, 200, body)
        self.assertIs(body["loggedOn"], True)
        self.assertRegex(body["clock"], r"^20\d\d-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertIsInstance(body["logo"], bool)
        status, body, _ = self.get("/registers/1/clock")
        self.assertEqual(status, 200, body)
        self.assertGreaterEqual(body["year"], 2000)
        self.assertTrue(1 <= body["month"] <= 12 and 1 <= body["day"] <= 31)
        self.assertEqual(body["clock"][:4], str(body["year"]))

    def test_receipt_outcome_and_subtotal(self):
        status, body, _ = self.get("/registers/1/subtotal")
        self.assertEqual(status, 200, body)
        self.assertEqual(body, {"open": False, "subtotal": {"hundredths": 0, "text": "0.00"}})
        request = receipt_body("E-1", [("E1-Hleb", 120, 2000), ("E1-Mleko", 99, 1500)])
        request["voids"] = [{"name": "E1-Mleko", "price": 99, "quantity": 500}]
        request["payments"] = [{"kind": "card", "amount": 200}, {"kind": "cash", "amount": 200}]
        status, body, _ = self.post("/registers/1/receipts", request)
        self.assertEqual(status, 200, body)
        self.assertEqual(body["outcome"], "done")
        self.assertEqual(body["total"], {"hundredths": 240 + 149 - 50, "text": "3.39"})
        self.assertNotIn("replayed", body)
        status, sale, _ = self.get("/sales/E-1")
        self.assertEqual(status, 200)
        self.assertEqual((sale["state"], sale["register"]), ("done", 1))
        self.assertEqual(sale["answer"]["outcome"], "done")
        self.assertEqual(sale["steps"][:2], ["sale: done", "sale: done"])
        self.assertEqual(self.get("/sales/none-such")[0], 404)
        receipts = [r for r in self.sim.receipts() if any(n.startswith("E1-") for n in r["lines"])]
        self.assertEqual(len(receipts), 1)
        self.assertEqual(receipts[0]["end"], "paid")
        self.assertEqual(receipts[0]["voids"], ["E1-Mleko"])

    def test_damaged_journal_refuses_to_start_and_is_kept(self):
        damaged = os.path.join(self.folder, "damaged.sqlite")
        with open(damaged, "wb") as out:
            out.write(b"SQLite format 3\x00" + bytes(range(256)) * 64)
        with open(damaged, "rb") as kept:
            before = kept.read()
        result = subprocess.run(
            [DRAVLIN, "serve", "--journal", damaged, "--listen", "127.0.0.1:0", "--register",
             "COM1"], capture_output=True, text=True, timeout=30,
            env=dict(os.environ, DRAVLIN_COM1="tcp://127.0.0.1:%d" % self.tap.port))
        self.assertEqual(result.returncode, 5, result.stdout + result.stderr)
        self.assertIn("is damaged", result.stderr + result.stdout)
        self.assertNotIn("terminate", result.stderr)
        with open(damaged, "rb") as kept:
            self.assertEqual(kept.read(), before, "the damaged journal was changed")

    def test_refused_receipt_is_cancelled_and_said(self):
        # A programmed article under another rate is refused: the receipt is cancelled.
        status, body, _ = self.post("/registers/1/receipts",
                                    receipt_body("E-refused", [("E2-A", 100, 1000),
                                                               ("Hleb beli", 100, 1000)]))
        self.assertEqual(status, 422, body)
        self.assertEqual(body["outcome"], "refused")
        self.assertEqual(body["error"]["kind"], "refused")
        self.assertGreater(body["error"]["code"], 0)
        ends = [r["end"] for r in self.sim.receipts() if "E2-A" in r["lines"]]
        self.assertEqual(ends, ["cancelled"])
        self.assertEqual(self.get("/registers/1/subtotal")[1]["open"], False)

    def test_daily_report_job(self):
        status, body, _ = self.post("/registers/1/reports/daily", {})
        self.assertEqual(status, 202, body)
        self.assertEqual(body["href"], "/jobs/" + body["job"])
        for _ in range(300):
            status, job, _ = self.get(body["href"])
            if job["state"] in ("finished", "withdrawn"):
                break
            threading.Event().wait(0.05)
        self.assertEqual((status, job["state"], job["status"]), (200, "finished", 200), job)
        self.assertEqual(job["result"]["report"], "daily")
        self.assertEqual(self.get("/jobs/999999")[0], 404)

    def test_cancel_with_nothing_open(self):
        status, body, _ = self.post("/registers/1/cancel", {})
        self.assertEqual((status, body["cancelled"]), (200, False), body)

    def test_openapi_and_page(self):
        status, body, headers = self.get("/openapi.json")
        self.assertEqual(status, 200)
        self.assertEqual(body["openapi"][:2], "3.")
        for path in ("/registers", "/registers/{n}/receipts", "/sales/{saleId}", "/jobs/{id}"):
            self.assertIn(path, body["paths"])
        status, page, headers = self.get("/")
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/html"))
        self.assertIn("COM1", page)

    def test_access_rules(self):
        # A page elsewhere, a rebound name, a form: refused before anything runs.
        cases = [
            ("GET", "/registers", None, {"Origin": "http://evil.example"}, 403),
            ("GET", "/registers", None, {"Host": "evil.example:80"}, 403),
            ("POST", "/registers/1/cancel", "{}", {"Content-Type": "text/plain"}, 400),
            ("OPTIONS", "/registers/1/receipts", None, {}, 204),
        ]
        for method, path, body, headers, expected in cases:
            with self.subTest(method=method, headers=headers):
                status, _, answer = self.service.request(method, path, body, headers)
                self.assertEqual(status, expected)
                self.assertNotIn("Access-Control-Allow-Origin", answer)

    def test_malformed_requests_refused_by_field_with_nothing_sent(self):
        good = receipt_body("B-0", [("Hleb", 100, 1000)])

        def changed(**fields):
            body = dict(good)
            body.update(fields)
            return body

        def line(**fields):
            item = dict(good["lines"][0])
            item.update(fields)
            return changed(lines=[item])

        cases = [
            ("not JSON", "{saleId:", "body"),
            ("body not an object", "[1,2]", "body"),
            ("body over the cap", '{"saleId":"B-1","pad":"' + "x" * 70000 + '"}', "body"),
            ("unknown field", changed(discount=5), "discount"),
            ("no sale id", {k: v for k, v in good.items() if k != "saleId"}, "saleId"),
            ("sale id with a slash", changed(saleId="a/b"), "saleId"),
            ("sale id a number", changed(saleId=12), "saleId"),
            ("no lines", changed(lines=[]), "lines"),
            ("lines not a list", changed(lines={"name": "x"}), "lines"),
            ("line unknown field", line(discount=1), "lines[0].discount"),
            ("price as text", line(price="1.00"), "lines[0].price"),
            ("price a fraction", line(price=1.5), "lines[0].price"),
            ("price negative", line(price=-1), "lines[0].price"),
            ("price too large", line(price=100000000), "lines[0].price"),
            ("price past 64 bits", '{"saleId":"B-2","lines":[{"name":"a","price":'
             '99999999999999999999,"rate":1}],"payments":[{"kind":"cash","amount":1}]}',
             "lines[0].price"),
            ("quantity zero", line(quantity=0), "lines[0].quantity"),
            ("rate out of range", line(rate=10), "lines[0].rate"),
            ("unit out of range", line(unit=8), "lines[0].unit"),
            ("name missing", changed(lines=[{"price": 1, "rate": 1}]), "lines[0].name"),
            ("name empty", line(name=""), "lines[0].name"),
            ("name with a control byte", line(name="a\u001bPx"), "lines[0].name"),
            ("name with a backslash", line(name="a\\b"), "lines[0].name"),
            ("name with a line feed", line(name="a\nb"), "lines[0].name"),
            ("name outside Windows-1250", line(name="\u0416ito"), "lines[0].name"),
            ("cashier with a tab", changed(cashier="Ana\tB"), "cashier"),
            ("cashier a number", changed(cashier=5), "cashier"),
            ("void of unknown field", changed(voids=[{"name": "Hleb", "price": 100, "x": 1}]),
             "voids[0].x"),
            ("void past the lines", changed(voids=[{"name": "Hleb", "price": 100,
                                                    "quantity": 2000}]), "voids[0].quantity"),
            ("no payments", changed(payments=[]), "payments"),
            ("payment kind unknown", changed(payments=[{"kind": "coupon", "amount": 1}]),
             "payments[0].kind"),
            ("payment kind twice", changed(payments=[{"kind": "cash", "amount": 1},
                                                     {"kind": "cash", "amount": 1}]),
             "payments[1].kind"),
            ("payment negative", changed(payments=[{"kind": "cash", "amount": -5}]),
             "payments[0].amount"),
            ("payment too large", changed(payments=[{"kind": "cash", "amount": 2147483648}]),
             "payments[0].amount"),
            ("receipt total too large", changed(lines=[{"name": "a", "price": 99999999,
                                                        "quantity": 99999999, "rate": 1}]),
             "lines[0].price"),
        ]
        # The link is up before the count starts, so any byte counted would be the request's.
        self.assertEqual(self.get("/registers/1/clock")[0], 200)
        before = self.tap.count()
        rolled = len(self.sim.receipts())
        for name, body, field in cases:
            with self.subTest(name):
                status, answer, _ = self.post("/registers/1/receipts", body)
                self.assertEqual(status, 400, answer)
                self.assertEqual(answer["error"]["kind"], "request")
                self.assertEqual(answer["error"]["field"], field, answer)
                self.assertTrue(answer["error"]["text"].startswith(field), answer)
        self.assertEqual(self.tap.count(), before, "a refused request reached the line")
        self.assertEqual(len(self.sim.receipts()), rolled)
        # None of them took its sale id.
        self.assertEqual(self.get("/sales/B-0")[0], 404)

    def test_same_sale_id_twice_and_at_once_makes_one_receipt(self):
        first = receipt_body("R-1", [("R1-Kafa", 150, 1000)])
        answers = [self.post("/registers/1/receipts", first) for _ in range(2)]
        self.assertEqual([a[0] for a in answers], [200, 200])
        self.assertNotIn("replayed", answers[0][1])
        self.assertIs(answers[1][1]["replayed"], True)
        before = self.tap.count()
        self.assertEqual(self.post("/registers/1/receipts", first)[0], 200)
        self.assertEqual(self.tap.count(), before, "a replayed receipt reached the line")
        other = receipt_body("R-1", [("R1-Kafa", 150, 2000)])
        status, body, _ = self.post("/registers/1/receipts", other)
        self.assertEqual((status, body["error"]["kind"]), (409, "conflict"))

        together = receipt_body("R-2", [("R2-Sok", 210, 1000), ("R2-Voda", 80, 3000)])
        results = []
        lock = threading.Lock()

        def send():
            answer = self.post("/registers/1/receipts", together)
            with lock:
                results.append(answer)

        threads = [threading.Thread(target=send) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(sorted(r[0] for r in results), [200] * 8)
        self.assertEqual({r[1]["outcome"] for r in results}, {"done"})
        counts, strays = paid_receipts_by_sale(
            self.sim.receipts(), lambda n: n.split("-")[0] if n[:2] in ("R1", "R2") else "other")
        self.assertEqual((counts.get("R1"), counts.get("R2")), (1, 1))


class QueueTest(unittest.TestCase):
    """A request its register cannot take in time is answered 503 with Retry-After, and nothing
    of it is left behind: its sale id is free and the roll has none of it."""

    def test_waits_are_bounded_and_leave_nothing(self):
        folder = workdir("queue")
        journal = fresh_journal(folder)
        # A daily report keeps the register busy for 4 s; a request waits 1 s at most, and the
        # queue holds one.
        sim = Sim(folder, "--busy-ms", "4000")
        service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, journal,
                          "--queue-wait", "1", "--queue-limit", "1")
        try:
            self.assertEqual(service.request("GET", "/registers/1/clock")[0], 200)
            status, job, _ = service.request("POST", "/registers/1/reports/daily", {})
            self.assertEqual(status, 202)
            late = receipt_body("Q-1", [("Q1-Hleb", 120, 1000)])
            results = {}

            def waiting():
                results["waited"] = service.request("POST", "/registers/1/receipts", late)

            first = threading.Thread(target=waiting)
            first.start()
            threading.Event().wait(0.3)
            # The queue is full meanwhile: refused at once.
            status, body, headers = service.request("GET", "/registers/1/status")
            self.assertEqual((status, body["error"]["kind"]), (503, "busy"), body)
            self.assertIn("Retry-After", headers)
            first.join()
            status, body, headers = results["waited"]
            self.assertEqual((status, body["error"]["kind"]), (503, "busy"), body)
            self.assertGreater(int(headers["Retry-After"]), 0)
            self.assertEqual(service.request("GET", "/sales/Q-1")[0], 404)
            for _ in range(200):
                if service.request("GET", job["href"])[1]["state"] == "finished":
                    break
                threading.Event().wait(0.05)
            status, body, _ = service.request("POST", "/registers/1/receipts", late)
            self.assertEqual((status, body["outcome"]), (200, "done"), body)
        finally:
            service.stop()
            sim.stop()
        printed = [r for r in read_roll(sim.roll) if "Q1-Hleb" in r["lines"]]
        self.assertEqual([r["end"] for r in printed], ["paid"])


class TokenTest(unittest.TestCase):
    """Beyond loopback every request needs the bearer token from a file only its owner reads."""

    def test_token_beyond_loopback(self):
        folder = workdir("token")
        token_file = os.path.join(folder, "serve-token")
        token = "s3cret-token-0123456789"
        with open(token_file, "w") as out:
            out.write(token + "\n")
        journal = os.path.join(folder, "journal.sqlite")
        refusals = [(0o644, "may be read by others"), (None, "is missing")]
        for mode, said in refusals:
            with self.subTest(mode=mode):
                path = token_file if mode is not None else token_file + "-none"
                if mode is not None:
                    os.chmod(token_file, mode)
                run = subprocess.run([DRAVLIN, "serve", "--listen", "0.0.0.0:0", "--journal",
                                      journal, "--token-file", path, "--register", "COM1"],
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 5, run.stdout + run.stderr)
                self.assertIn(said, run.stdout + run.stderr)
        os.chmod(token_file, 0o600)
        sim = Sim(folder)
        service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, journal,
                          "--listen", "0.0.0.0:0", "--token-file", token_file)
        try:
            cases = [
                ({}, 401),
                ({"Authorization": "Bearer " + token[:-1]}, 401),
                ({"Authorization": "Bearer " + token + "x"}, 401),
                ({"Authorization": "Basic " + token}, 401),
                ({"Authorization": "Bearer " + token}, 200),
                # The scheme is a name and ignores case; the token itself is compared whole.
                ({"Authorization": "bearer " + token}, 200),
                ({"Authorization": "BEARER " + token}, 200),
                ({"Authorization": "bearer " + token.upper()}, 401),
                ({"Authorization": "bearer" + token}, 401),
            ]
            for headers, expected in cases:
                with self.subTest(headers=headers):
                    status, body, answer = service.request("GET", "/registers", None, headers)
                    self.assertEqual(status, expected, body)
                    if expected == 401:
                        self.assertEqual(answer.get("WWW-Authenticate"), "Bearer")
                        self.assertEqual(body["error"]["kind"], "access")
        finally:
            service.stop()
            sim.stop()
        logged = []
        while not service.output.lines.empty():
            logged.append(service.output.lines.get() or "")
        self.assertTrue(any("GET /registers 200" in line for line in logged), logged)
        self.assertFalse(any(token[:8] in line for line in logged), "the token was logged")


if __name__ == "__main__":
    unittest.main(verbosity=2)
