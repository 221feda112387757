"""The emulator's reply faults under dravlin serve: every receipt's answer agrees with the paper
roll (done: printed and paid once; not made or refused: never paid) or is "unknown", and the
journal says the same. Seeded: SERVE_FAULT_SEED repeats the random-fault run."""

import os
import random
import threading
import time
import unittest

from servetest import (Service, Sim, fresh_journal, journal_states, paid_receipts_by_sale,
                       random_lines, read_roll, receipt_body, seed_from_env, workdir)

RECEIPTS = 8


def run_receipts(name, options, seed, receipts=RECEIPTS):
    """Sells `receipts` receipts on an emulator started with `options`; returns (outcomes, the
    answers that gave them, roll, journal states, lines of each sale)."""
    rng = random.Random(seed)
    folder = workdir("faults")
    journal = fresh_journal(folder, "journal-%s.sqlite" % name)
    sim = Sim(folder, *options)
    service = Service({1: "tcp://127.0.0.1:%d" % sim.port}, journal, "--queue-wait", "120")
    outcomes = {}
    answers = {}
    lines_of = {}
    try:
        for number in range(receipts):
            sale = "%s%d" % (name.replace("-", ""), number)
            lines = random_lines(rng, sale, 4)
            lines_of[sale] = sorted(n for n, _, _ in lines)
            for _ in range(20):
                status, answer, _ = service.request("POST", "/registers/1/receipts",
                                                    receipt_body(sale, lines))
                if "outcome" in answer:
                    outcomes[sale] = answer["outcome"]
                    answers[sale] = answer
                    break
                # 503: the register did not answer before the receipt began; nothing was sent.
                assert status == 503, (status, answer)
    finally:
        service.stop()
        sim.stop()
    return outcomes, answers, read_roll(sim.roll), journal_states(journal), lines_of


class FaultsTest(unittest.TestCase):
    def check(self, name, options, seed):
        began = time.monotonic()
        outcomes, answers, receipts, states, lines_of = run_receipts(name, options, seed)
        counts, strays = paid_receipts_by_sale(receipts, lambda n: n.split("-")[0])
        tally = {o: sum(1 for v in outcomes.values() if v == o) for o in set(outcomes.values())}
        print("%-12s %3.0f s %s unknown: %s" % (
            name, time.monotonic() - began, tally,
            sorted(s for s, o in outcomes.items() if o == "unknown")))
        wrong = []
        if strays:
            wrong.append("paid receipts of no sale or of two: %s" % strays)
        for sale, outcome in outcomes.items():
            paid = counts.get(sale, 0)
            if outcome == "refused":
                # Every request is one the register takes: a refusal here is a fault read wrong.
                wrong.append("%s answered refused: %s" % (sale, answers.get(sale)))
            allowed = {"done": (1,), "unknown": (0, 1)}.get(outcome, (0,))
            if paid not in allowed:
                wrong.append("%s answered %s, paid %d times" % (sale, outcome, paid))
            if states.get(sale) != outcome:
                wrong.append("%s answered %s, journal %s" % (sale, outcome, states.get(sale)))
        for receipt in receipts:
            if receipt["end"] == "paid":
                sale = receipt["lines"][0].split("-")[0]
                if sorted(receipt["lines"]) != lines_of.get(sale):
                    wrong.append("%s paid with lines %s" % (sale, receipt["lines"]))
        return wrong

    def test_every_answer_agrees_with_the_roll_or_is_unknown(self):
        seed = seed_from_env("SERVE_FAULT_SEED")
        cases = [
            ("one-byte", ["--one-byte", "9"]),
            ("tail-only", ["--tail-only", "9"]),
            ("short-frame", ["--short-frame", "5"]),
            ("double-bit", ["--double-bit", "4"]),
            ("power-cycle", ["--power-cycle", "9"]),
            ("bad-echo", ["--bad-echo", "5"]),
            ("checksum", ["--checksum-fault", "4"]),
            ("late-tail", ["--late-tail", "7"]),
            ("random", ["--fault-rate", "6", "--seed", str(seed)]),
        ]
        results = {}

        def one(name, options):
            try:
                results[name] = self.check(name, options, seed)
            except Exception as error:  # reported below with its case
                results[name] = ["failed: %r" % error]

        # Each case has its own emulator and service; they wait on time-outs side by side.
        threads = [threading.Thread(target=one, args=case) for case in cases]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name, _ in cases:
            with self.subTest(fault=name, seed=seed):
                self.assertEqual(results.get(name), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
