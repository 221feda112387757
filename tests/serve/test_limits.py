"""Receipts the register would refuse, against dravlin serve and dravlin-sim: each is answered
400 naming the field and its limit, with no byte on the line, nothing on the roll and its sale
id left free; the receipt at the limit then goes through under the same sale id."""

import json
import unittest

from servetest import Service, Sim, Tap, fresh_journal, workdir


def line(name, price, quantity=1000):
    return {"name": name, "price": price, "quantity": quantity, "rate": 1}


def body(sale_id, lines, payments, voids=()):
    return {"saleId": sale_id, "lines": lines, "voids": list(voids), "payments": payments}


def cash(amount):
    return [{"kind": "cash", "amount": amount}]


def card(amount):
    return [{"kind": "card", "amount": amount}]


def lines(prefix, count, price=1):
    return [line("%s%d" % (prefix, i), price) for i in range(count)]


def pair(bad_lines, bad_payments, good_lines, good_payments, bad_voids=(), good_voids=()):
    """A request past a limit and the one at it, both for a sale id to come."""
    return (lambda sale: body(sale, bad_lines, bad_payments, bad_voids),
            lambda sale: body(sale, good_lines, good_payments, good_voids))


# name, names' prefix, (bad, good), the field named, a piece of the text: the limit.
def cases():
    table = []

    def case(name, prefix, bodies, field, limit):
        table.append((name, prefix, bodies, field, limit))

    case("price zero", "P0-", pair([line("P0-A", 0)], cash(100), [line("P0-A", 1)], cash(1)),
         "lines[0].price", "from 1 to 99999999")
    case("line rounds to 0.00", "R0-",
         pair([line("R0-A", 1, 499)], cash(1), [line("R0-A", 1, 500)], cash(1)),
         "lines[0].price", "0.01 to 999999.99")
    case("line over 999,999.99", "LM-",
         pair([line("LM-A", 99999999, 1001)], cash(100100000),
              [line("LM-A", 99999999)], cash(99999999)),
         "lines[0].price", "999999.99")
    case("total over 9,999,999.99", "TM-",
         pair(lines("TM-", 10, 99999999) + [line("TM-X", 10)], cash(1000000000),
              lines("TM-", 10, 99999999) + [line("TM-X", 9)], cash(999999999)),
         "lines[10].price", "9999999.99")
    case("payment zero", "Z0-", pair([line("Z0-A", 250)], cash(0), [line("Z0-A", 250)], cash(250)),
         "payments[0].amount", "2.50")
    case("cash below the total", "CB-",
         pair([line("CB-A", 250)], cash(249), [line("CB-A", 250)], cash(250)),
         "payments[0].amount", "2.50")
    case("card above the total", "CA-",
         pair([line("CA-A", 250)], card(251), [line("CA-A", 250)], card(250)),
         "payments[0].amount", "2.50")
    case("void of an article not on the receipt", "VN-",
         pair([line("VN-A", 100)], cash(100), [line("VN-A", 100), line("VN-B", 50)], cash(100),
              bad_voids=[{"name": "VN-B", "price": 50}], good_voids=[{"name": "VN-B", "price": 50}]),
         "voids[0].name", "not the name of a line")
    case("voids bring the total to 0", "VZ-",
         pair([line("VZ-A", 100)], cash(100), [line("VZ-A", 100, 2000)], cash(100),
              bad_voids=[{"name": "VZ-A", "price": 100}],
              good_voids=[{"name": "VZ-A", "price": 100}]),
         "voids[0]", "0.00")
    for count in (101, 150, 200):
        prefix = "N%d-" % count
        case("%d lines" % count, prefix,
             pair(lines(prefix, count), cash(count), lines(prefix, 100), cash(100)),
             "lines", "100")
    for length in (33, 64):
        prefix = "M%d-" % length
        case("name of %d characters" % length, prefix,
             pair([line(prefix + "x" * (length - len(prefix)), 100)], cash(100),
                  [line(prefix + "x" * (32 - len(prefix)), 100)], cash(100)),
             "lines[0].name", "32")
    # The service would read {"price":-1,"price":120} as 120 if it took it.
    case("a key given twice", "DK-",
         (lambda sale: '{"saleId":"%s","lines":[{"name":"DK-A","price":-1,"price":120,'
                       '"rate":1}],"payments":[{"kind":"cash","amount":120}]}' % sale,
          lambda sale: body(sale, [line("DK-A", 120)], cash(120))),
         "lines[0].price", "twice")
    return table


def of_case(receipts, prefix):
    return [r for r in receipts if any(name.startswith(prefix) for name in r["lines"])]


class LimitsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = workdir("limits")
        cls.sim = Sim(cls.folder)
        cls.tap = Tap(cls.sim.port)
        cls.service = Service({1: "tcp://127.0.0.1:%d" % cls.tap.port},
                              fresh_journal(cls.folder))

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        cls.tap.close()
        cls.sim.stop()

    def post(self, request):
        if not isinstance(request, str):
            request = json.dumps(request)
        return self.service.request("POST", "/registers/1/receipts", request)

    def test_refused_before_any_byte_and_the_sale_id_stays_free(self):
        # The link is up before the first count, so any byte counted is the request's.
        self.assertEqual(self.service.request("GET", "/registers/1/clock")[0], 200)
        for number, (name, prefix, (bad, good), field, limit) in enumerate(cases()):
            with self.subTest(name):
                sale = "LIMIT-%d" % number
                sent = self.tap.count()
                rolled = len(self.sim.receipts())
                status, answer, _ = self.post(bad(sale))
                self.assertEqual(status, 400, answer)
                error = answer["error"]
                self.assertEqual((error["kind"], error["field"]), ("request", field), error)
                self.assertIn(limit, error["text"])
                self.assertEqual(self.tap.count(), sent, "the refused receipt reached the line")
                self.assertEqual(len(self.sim.receipts()), rolled)
                self.assertEqual(self.service.request("GET", "/sales/" + sale)[0], 404)

                status, answer, _ = self.post(good(sale))
                self.assertEqual((status, answer.get("outcome")), (200, "done"), answer)
                made = of_case(self.sim.receipts(), prefix)
                self.assertEqual([r["end"] for r in made], ["paid"])

    def test_the_document_gives_the_limits(self):
        status, document, _ = self.service.request("GET", "/openapi.json")
        self.assertEqual(status, 200)
        request = document["components"]["schemas"]["ReceiptRequest"]
        sale_line = request["properties"]["lines"]
        self.assertEqual(sale_line["maxItems"], 100)
        self.assertEqual(sale_line["items"]["properties"]["name"]["maxLength"], 32)
        self.assertEqual(sale_line["items"]["properties"]["price"]["minimum"], 1)
        self.assertIn("9999999.99", request["description"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
