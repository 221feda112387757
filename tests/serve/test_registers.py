"""Four registers behind one dravlin serve: COM1 prints a long daily report, COM3 is switched off
with status requests waiting on it, and COM2 and COM4 sell meanwhile. Each register's worker
talks to its own line alone: the receipts are made while the report is still printing and
before the silent register's queue has been worked off."""

import threading
import unittest

from servetest import Service, Sim, fresh_journal, paid_receipts_by_sale, receipt_body, workdir

RECEIPTS_EACH = 5


class RegistersTest(unittest.TestCase):
    def test_a_busy_and_a_silent_register_cost_the_others_nothing(self):
        folder = workdir("registers")
        journal = fresh_journal(folder)
        sims = {1: Sim(folder, "--busy-ms", "15000"), 2: Sim(folder), 3: Sim(folder, "--silent"),
                4: Sim(folder)}
        service = Service({n: "tcp://127.0.0.1:%d" % sim.port for n, sim in sims.items()},
                          journal, "--queue-wait", "120")
        try:
            status, job, _ = service.request("POST", "/registers/1/reports/daily", {})
            self.assertEqual(status, 202, job)
            for _ in range(200):
                state = service.request("GET", "/jobs/%s" % job["job"])[1]["state"]
                if state != "queued":
                    break
            self.assertEqual(state, "running")

            silent_answers = []

            def ask_silent():
                silent_answers.append(service.request("GET", "/registers/3/status")[0])

            # Each takes the log-on's time-out in turn (about a second): eight keep COM3's
            # worker waiting well past the receipts.
            waiting = [threading.Thread(target=ask_silent) for _ in range(8)]
            for thread in waiting:
                thread.start()

            outcomes = {}

            def sell(number):
                for i in range(RECEIPTS_EACH):
                    sale = "C%d_%d" % (number, i)
                    _, answer, _ = service.request("POST", "/registers/%d/receipts" % number,
                                                   receipt_body(sale, [(sale + "-a", 120, 2000),
                                                                       (sale + "-b", 99, 1000)]))
                    outcomes[sale] = answer.get("outcome")

            sellers = [threading.Thread(target=sell, args=(n,)) for n in (2, 4)]
            for thread in sellers:
                thread.start()
            for thread in sellers:
                thread.join()
            # Every receipt is answered while COM1 still prints and COM3 has not answered once.
            report_state = service.request("GET", "/jobs/%s" % job["job"])[1]["state"]
            silent_so_far = list(silent_answers)
            for thread in waiting:
                thread.join()
        finally:
            service.stop()
            for sim in sims.values():
                sim.stop()

        self.assertEqual(set(outcomes.values()), {"done"}, outcomes)
        self.assertEqual(report_state, "running", "the receipts waited for the report")
        self.assertLess(len(silent_so_far), len(silent_answers),
                        "the receipts waited for the silent register")
        self.assertTrue(all(status == 503 for status in silent_answers), silent_answers)
        for number in (2, 4):
            counts, strays = paid_receipts_by_sale(sims[number].receipts(),
                                                   lambda name: name.split("-")[0])
            self.assertEqual(strays, [])
            self.assertEqual(counts, {"C%d_%d" % (number, i): 1 for i in range(RECEIPTS_EACH)})


if __name__ == "__main__":
    unittest.main(verbosity=2)
