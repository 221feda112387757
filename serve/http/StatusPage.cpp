/*
 * Builds the status page as one HTML string, first a table of registers, then a table of the
 * latest receipts. A register row comes from a snapshot taken of its worker, a receipt row from a
 * journal record whose stored answer is parsed as JSON to pull out the total and the error. Values
 * reach the page through a small helper that escapes them, so the markup itself comes only from
 * the literals here.
 */
#include "Service.h"

#include <nlohmann/json.hpp>

namespace dravlin::serve {

namespace {

constexpr int kLastReceipts = 20;

std::string cell(const std::string& text) {
    return "<td>" + htmlEscape(text) + "</td>";
}

} // namespace

// Plain HTML, no script: every text from the journal or a register is escaped, so a name a
// caller gave never becomes markup.
std::string Service::statusPage() {
    std::string page = "<!DOCTYPE html>\n<html lang=\"sr\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"refresh\" content=\"5\">\n"
                       "<title>dravlin serve</title>\n<style>\n"
                       "body{font-family:'DejaVu Sans',sans-serif;margin:1.5em;color:#222}\n"
                       "table{border-collapse:collapse;margin-bottom:1.5em}\n"
                       "th,td{border:1px solid #bbb;padding:.3em .7em;text-align:left}\n"
                       "th{background:#eee}\n.done{color:#161}.unknown{color:#a40;font-weight:bold}"
                       ".not_done,.refused{color:#a11}\n</style>\n</head>\n<body>\n"
                       "<h1>dravlin serve</h1>\n<h2>Kase</h2>\n<table id=\"registers\">\n"
                       "<tr><th>Kasa</th><th>Uredjaj</th><th>Veza</th><th>Radi</th><th>U redu</th>"
                       "<th>Poslednja greska</th></tr>\n";
    for (const auto& [number, worker] : workers_) {
        // The cells of a row are filled from this one snapshot, so they describe the same moment
        // even while the worker goes on.
        const RegisterWorker::Snapshot s = worker->snapshot();
        // The count comes first, then the labels: two queued jobs labelled a and b read "2; a; b".
        std::string waiting = std::to_string(s.queued);
        for (const std::string& label : s.waiting) {
            waiting += "; " + label;
        }
        page += "<tr>" + cell("COM" + std::to_string(s.number)) + cell(s.device) +
                cell(s.connected ? "prijavljena" : "nije prijavljena") +
                cell(s.current.empty() ? "-" : s.current) + cell(waiting) + cell(s.lastError) +
                "</tr>\n";
    }
    page += "</table>\n<h2>Poslednji racuni</h2>\n<table id=\"receipts\">\n"
            "<tr><th>Sale id</th><th>Kasa</th><th>Ishod</th><th>Iznos</th><th>Vreme</th>"
            "<th>Greska</th></tr>\n";
    for (const SaleRecord& record : journal_.latest(kLastReceipts)) {
        std::string total;
        std::string error;
        // With exceptions off, text that is not JSON gives a discarded value instead of a throw;
        // is_object() is then false and the row shows blank total and error cells.
        const nlohmann::json answer = nlohmann::json::parse(record.answer, nullptr, false);
        if (answer.is_object()) {
            if (answer.contains("total")) {
                total = answer["total"].value("text", std::string());
            }
            if (answer.contains("error")) {
                error = answer["error"].value("text", std::string());
            }
        }
        // The state doubles as the CSS class, so done, unknown, not_done and refused get their
        // colours from the style block above, and another state stays plain.
        page += "<tr class=\"" + htmlEscape(record.state) + "\">" + cell(record.saleId) +
                cell("COM" + std::to_string(record.registerNumber)) + cell(record.state) +
                cell(total) + cell(record.updated) + cell(error) + "</tr>\n";
    }
    page += "</table>\n<p><a href=\"/openapi.json\">/openapi.json</a></p>\n</body>\n</html>\n";
    return page;
}

} // namespace dravlin::serve
