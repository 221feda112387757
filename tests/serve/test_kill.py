"""dravlin serve killed with SIGKILL at random points of 20 receipts while a client retries each
until it has an answer: the emulator's roll and the journal agree, no receipt is made twice,
none is lost, and the unknowns are listed. Seeded: SERVE_KILL_SEED repeats a run."""

import os
import random
import sqlite3
import threading
import time
import unittest

from servetest import (Service, Sim, fresh_journal, journal_states, paid_receipts_by_sale,
                       read_roll, receipt_body, seed_from_env, workdir)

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
        service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, journal)
        outcomes = {}
        kills = 0
        expected_lines = {}
        try:
            for number in range(RECEIPTS):
                sale = "K%d" % number
                lines = [("%s-%d" % (sale, j), rng.randrange(10, 5000), rng.randrange(1, 3000))
                         for j in range(rng.randrange(1, 8))]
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
                    service.start()
                outcomes[sale] = self._until_answered(service, body)
        finally:
            service.stop()
            sim.stop()

        receipts = read_roll(sim.roll)
        counts, strays = paid_receipts_by_sale(receipts, lambda n: n.split("-")[0])
        states = journal_states(journal)
        unknowns = sorted(s for s, o in outcomes.items() if o == "unknown")
        tally = {o: sum(1 for v in outcomes.values() if v == o) for o in set(outcomes.values())}
        print("seed %d: %d kills, %d of them inside a receipt (settled at the next start), "
              "outcomes %s, unknown: %s, cancelled receipts on the roll: %d"
              % (seed, kills, settled_at_start(journal), tally, unknowns or "none",
                 sum(1 for r in receipts if r["end"] == "cancelled")))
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
