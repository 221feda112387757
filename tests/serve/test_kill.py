"""dravlin serve killed with SIGKILL at random points of 20 receipts while a client retries each
until it has an answer: the emulator's roll and the journal agree, no receipt is made twice,
none is lost, and the unknowns are listed. Between kills a second service is started on the same
journal (it must refuse to start and change nothing), and the register is sometimes unreachable
when the service comes back (no answer may then say "nothing was sent" of a receipt that is on
the paper). Seeded: SERVE_KILL_SEED repeats a run."""

import os
import random
import sqlite3
import subprocess
import threading
import time
import unittest

from servetest import (DRAVLIN, Service, Sim, Tap, fresh_journal, journal_states,
                       paid_receipts_by_sale, random_lines, read_roll, receipt_body,
                       seed_from_env, workdir)

RECEIPTS = 20
FINAL = (200, 422, 502)


def settled_at_start(journal):
    connection = sqlite3.connect(journal)
    try:
        return connection.execute(
            "SELECT COUNT(*) FROM notes WHERE what LIKE 'service restarted%'").fetchone()[0]
    finally:
        connection.close()


class KillTest(unittest.TestCase):
    def test_killed_service_keeps_every_receipt_once(self):
        seed = seed_from_env("SERVE_KILL_SEED")
        rng = random.Random(seed)
        folder = workdir("kill")
        journal = fresh_journal(folder, "journal-%d.sqlite" % seed)
        # Paced as a real line, so that a kill lands inside a receipt's exchanges.
        sim = Sim(folder, "--baud", "19200")
        tap = Tap(sim.port)
        service = Service({1: "tcp://127.0.0.1:%d" % tap.port}, journal)
        outcomes = {}
        kills = 0
        seconds = 0
        unreachable = 0
        expected_lines = {}
        try:
            for number in range(RECEIPTS):
                sale = "K%d" % number
                lines = random_lines(rng, sale, 7)
                expected_lines[sale] = sorted(name for name, _, _ in lines)
                body = receipt_body(sale, lines)
                for _ in range(rng.choice([0, 1, 1, 1, 2])):
                    # A try cut short by the kill; its answer, if any came, is not the last word.
                    attempt = threading.Thread(target=self._try, args=(service.port, body))
                    attempt.start()
                    time.sleep(rng.uniform(0.0, 0.3))
                    service.kill()
                    kills += 1
                    attempt.join()
                    if rng.random() < 0.4:
                        tap.set_cut(True)
                        service.start()
                        self._retry_unreachable(service, body, journal, sim)
                        unreachable += 1
                        tap.set_cut(False)
                    else:
                        service.start()
                    if rng.random() < 0.3:
                        self._second_service_refused(service, journal)
                        seconds += 1
                outcomes[sale] = self._until_answered(service, body)
        finally:
            service.stop()
            tap.close()
            sim.stop()

        receipts = read_roll(sim.roll)
        counts, strays = paid_receipts_by_sale(receipts, lambda n: n.split("-")[0])
        states = journal_states(journal)
        unknowns = sorted(s for s, o in outcomes.items() if o == "unknown")
        tally = {o: sum(1 for v in outcomes.values() if v == o) for o in set(outcomes.values())}
        print("seed %d: %d kills, %d of them inside a receipt (settled at the next start), "
              "%d restarts with the register unreachable, %d second services refused, "
              "outcomes %s, unknown: %s, cancelled receipts on the roll: %d"
              % (seed, kills, settled_at_start(journal), unreachable, seconds, tally,
                 unknowns or "none", sum(1 for r in receipts if r["end"] == "cancelled")))
        self.assertEqual(strays, [], "seed %d: paid receipts of no sale or of two" % seed)
        for sale, outcome in outcomes.items():
            with self.subTest(sale=sale, seed=seed):
                self.assertEqual(states.get(sale), outcome, "journal and answer differ")
                paid = counts.get(sale, 0)
                if outcome == "done":
                    self.assertEqual(paid, 1)
                elif outcome == "unknown":
                    self.assertLessEqual(paid, 1)
                else:
                    self.assertEqual(paid, 0)
        for receipt in receipts:
            if receipt["end"] == "paid":
                sale = receipt["lines"][0].split("-")[0]
                self.assertEqual(sorted(receipt["lines"]), expected_lines[sale],
                                 "seed %d: %s paid with other lines" % (seed, sale))

    def _retry_unreachable(self, service, body, journal, sim):
        """The till's retry while the register cannot be reached: 503, and "nothing was sent"
        only when neither the journal nor the paper holds anything of the sale."""
        from servetest import request
        sale = body["saleId"]
        status, answer, _ = request(service.port, "POST", "/registers/1/receipts", body,
                                    timeout=60)
        if "outcome" in answer:
            return  # settled before the kill; the retry replays it
        self.assertEqual(status, 503, answer)
        if "nothing was sent" in answer["error"]["text"]:
            self.assertNotEqual(journal_states(journal).get(sale), "running", answer)
            on_paper = [r for r in read_roll(sim.roll)
                        if any(n.startswith(sale + "-") for n in r["lines"])]
            self.assertEqual(on_paper, [], "said nothing was sent: %s" % answer)
        else:
            self.assertEqual(answer["error"]["kind"], "unsettled", answer)

    def _second_service_refused(self, service, journal):
        second = subprocess.run(
            [DRAVLIN, "serve", "--journal", journal, "--listen", "127.0.0.1:0",
             "--register", "COM1"],
            capture_output=True, text=True, timeout=30,
            env=dict(os.environ, DRAVLIN_COM1="tcp://127.0.0.1:9"))
        self.assertEqual(second.returncode, 5, second.stdout + second.stderr)
        self.assertIn("in use by another dravlin serve (PID %d)" % service.process.pid,
                      second.stdout + second.stderr)
        # The first one still answers, its journal untouched by the second.
        self.assertEqual(service.request("GET", "/registers/1")[0], 200)

    @staticmethod
    def _try(port, body):
        from servetest import request
        try:
            request(port, "POST", "/registers/1/receipts", body, timeout=30)
        except OSError:
            pass

    @staticmethod
    def _until_answered(service, body):
        for _ in range(200):
            try:
                status, answer, _ = service.request("POST", "/registers/1/receipts", body)
            except OSError:
                time.sleep(0.1)
                continue
            if status in FINAL and "outcome" in answer:
                return answer["outcome"]
            time.sleep(0.2)
        raise AssertionError("no answer for %s" % body["saleId"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
