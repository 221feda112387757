"""Four emulators, four clients, 200 receipts each at once through one dravlin serve: every
receipt answered done and on its register's roll exactly once, nothing lost, nothing doubled.
The times go to the benchmark (bench/serve_load.py), never into an assertion here."""

import unittest

from servetest import paid_receipts_by_sale, run_load

REGISTERS = 4
EACH = 200


class LoadTest(unittest.TestCase):
    def test_four_registers_at_once_lose_and_double_nothing(self):
        results, rolls = run_load(REGISTERS, EACH)
        outcomes = {sale: outcome for sale, outcome, _, _ in results}
        self.assertEqual(len(outcomes), REGISTERS * EACH)
        self.assertEqual({o for o in outcomes.values()}, {"done"})
        for index, receipts in enumerate(rolls):
            with self.subTest(register=index + 1):
                counts, strays = paid_receipts_by_sale(receipts, lambda n: n.split("-")[0])
                self.assertEqual(strays, [])
                mine = {s for s in outcomes if s.startswith("L%d_" % (index + 1))}
                self.assertEqual(set(counts), mine)
                self.assertEqual(set(counts.values()), {1})


if __name__ == "__main__":
    unittest.main(verbosity=2)
