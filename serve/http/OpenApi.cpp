/*
 * Assembles the OpenAPI 3.0.3 document that GET /openapi.json answers, joined afresh on each call.
 * The bulk is fixed JSON in raw string literals; two schemas come from code instead, the error
 * kinds through errorKindSchema() and the receipt request through receiptRequestSchema(), so that
 * those two follow the tables and checks they are made from. The pieces are joined as plain text
 * and not parsed here, so a misplaced comma or brace in a literal shows up first at the client.
 * Paths, status codes and state names are written by hand and have to be changed together with
 * Service::routes() and the methods it calls.
 */
#include "ReceiptPlan.h"
#include "Service.h"

namespace dravlin::serve {

namespace {

// The error kinds with what the caller is to do on each, from the table the answers use.
nlohmann::json errorKindSchema() {
    // Made an array from the start: a default json value is null, and an empty table would then
    // give "enum": null instead of an empty list.
    nlohmann::json names = nlohmann::json::array();
    // The text ends in a colon without a space because every kind adds its own leading space
    // below.
    std::string description = "What went wrong, and what to do:";
    // One pass fills both the enum and the description, so a kind added to the table appears in
    // both, in the table's order, and neither can name a kind the other lacks.
    for (const ErrorKind& kind : errorKinds()) {
        // This exact text is what clients compare against, so renaming a kind in the table changes
        // the published contract.
        names.push_back(kind.kind);
        // A kind K with statuses 503 and meaning M adds " K (503): M." to the text. The full stop
        // comes from here, so a meaning in the table should not end with its own. Starting from a
        // std::string makes every + a string concatenation, even where the table's fields are C
        // strings.
        description +=
            std::string(" ") + kind.kind + " (" + kind.statuses + "): " + kind.meaning + ".";
    }
    // The nested braces become a JSON object because each inner list is a pair that starts with a
    // string. The caller dumps it with the library's strict default, which throws on invalid
    // UTF-8, so the table's texts must be valid UTF-8; reply() is more lenient and replaces such
    // bytes.
    return {{"type", "string"}, {"enum", names}, {"description", description}};
}

} // namespace

// The API as a client generator reads it; kept beside the routes it describes.
std::string Service::openApiText() {
    // The delimiter "json" is needed because the text itself contains a bracket followed by a
    // quote, as in "Status page (HTML)", which would end a plain raw string. Each spliced dump()
    // is one complete JSON value, and the literal after it supplies the comma. The limits 1 to 99
    // for n match what --register takes, and the job states are those stateName() gives. In
    // "security" the empty object beside "bearer" makes the token optional, since a service on
    // loopback may run without one. An amount of 1250 hundredths stands for 12.50.
    return R"json({
  "openapi": "3.0.3",
  "info": {
    "title": "dravlin serve",
    "version": "1.0",
    "description": "Dravlin registers over HTTP. Amounts are integers in hundredths with their text; quantities thousandths. A receipt is made exactly once per sale id."
  },
  "paths": {
    "/registers": {"get": {"summary": "The registers served and their state", "responses": {"200": {"description": "registers", "content": {"application/json": {"schema": {"type": "object", "properties": {"registers": {"type": "array", "items": {"$ref": "#/components/schemas/Register"}}}}}}}}}},
    "/registers/{n}": {"get": {"summary": "One register's state", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"200": {"description": "register", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Register"}}}}, "404": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/status": {"get": {"summary": "Log on and read the clock and print switches", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"200": {"description": "status", "content": {"application/json": {"schema": {"type": "object", "properties": {"loggedOn": {"type": "boolean"}, "clock": {"type": "string"}, "logo": {"type": "boolean"}, "advertLines": {"type": "boolean"}}}}}}, "502": {"$ref": "#/components/responses/Error"}, "503": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/clock": {"get": {"summary": "The register's clock", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"200": {"description": "clock", "content": {"application/json": {"schema": {"type": "object", "properties": {"clock": {"type": "string"}, "year": {"type": "integer"}, "month": {"type": "integer"}, "day": {"type": "integer"}, "hour": {"type": "integer"}, "minute": {"type": "integer"}, "second": {"type": "integer"}}}}}}, "503": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/subtotal": {"get": {"summary": "The open receipt's subtotal", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"200": {"description": "subtotal", "content": {"application/json": {"schema": {"type": "object", "properties": {"open": {"type": "boolean"}, "subtotal": {"$ref": "#/components/schemas/Amount"}}}}}}, "502": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/receipts": {"post": {"summary": "Make a whole receipt, once per sale id", "description": "The same sale id with the same body answers the recorded outcome and sends nothing; with another body 409. Outcome done (200), refused (422; the receipt was cancelled), not_done or unknown (502). 503 with Retry-After: retry the same sale id; kind busy or link: nothing was sent; kind unsettled: the sale may be on the register and is not settled yet, never sell it under a new id. 500 kind journal: the journal failed; the text says what was sent and cancelled. Each error kind's meaning is in the Error schema.", "parameters": [{"$ref": "#/components/parameters/n"}], "requestBody": {"required": true, "content": {"application/json": {"schema": {"$ref": "#/components/schemas/ReceiptRequest"}}}}, "responses": {"200": {"$ref": "#/components/responses/Receipt"}, "202": {"description": "still running; GET /sales/{saleId}"}, "400": {"$ref": "#/components/responses/Error"}, "409": {"$ref": "#/components/responses/Error"}, "422": {"$ref": "#/components/responses/Receipt"}, "502": {"$ref": "#/components/responses/Receipt"}, "503": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/cancel": {"post": {"summary": "Cancel a receipt left open on the register", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"200": {"description": "cancelled or none open"}, "502": {"$ref": "#/components/responses/Error"}}}},
    "/registers/{n}/reports/daily": {"post": {"summary": "Print the daily report (a job)", "parameters": [{"$ref": "#/components/parameters/n"}], "responses": {"202": {"description": "queued", "content": {"application/json": {"schema": {"type": "object", "properties": {"job": {"type": "string"}, "state": {"type": "string"}, "href": {"type": "string"}}}}}}, "503": {"$ref": "#/components/responses/Error"}}}},
    "/jobs/{id}": {"get": {"summary": "A job's state and result", "parameters": [{"name": "id", "in": "path", "required": true, "schema": {"type": "string"}}], "responses": {"200": {"description": "job", "content": {"application/json": {"schema": {"type": "object", "properties": {"job": {"type": "string"}, "register": {"type": "integer"}, "state": {"type": "string", "enum": ["queued", "running", "finished", "withdrawn"]}, "status": {"type": "integer"}, "result": {"type": "object"}}}}}}, "404": {"$ref": "#/components/responses/Error"}}}},
    "/sales/{saleId}": {"get": {"summary": "What became of a sale id, from the journal", "parameters": [{"name": "saleId", "in": "path", "required": true, "schema": {"type": "string"}}], "responses": {"200": {"description": "sale", "content": {"application/json": {"schema": {"type": "object", "properties": {"saleId": {"type": "string"}, "register": {"type": "integer"}, "state": {"type": "string", "enum": ["queued", "running", "done", "not_done", "refused", "unknown"]}, "steps": {"type": "array", "items": {"type": "string"}}, "answer": {"type": "object"}}}}}}, "404": {"$ref": "#/components/responses/Error"}}}},
    "/": {"get": {"summary": "Status page (HTML)", "responses": {"200": {"description": "page", "content": {"text/html": {}}}}}},
    "/openapi.json": {"get": {"summary": "This document", "responses": {"200": {"description": "OpenAPI"}}}}
  },
  "components": {
    "parameters": {"n": {"name": "n", "in": "path", "required": true, "description": "COM number", "schema": {"type": "integer", "minimum": 1, "maximum": 99}}},
    "securitySchemes": {"bearer": {"type": "http", "scheme": "bearer", "description": "Required when the service listens beyond loopback"}},
    "schemas": {
      "Amount": {"type": "object", "properties": {"hundredths": {"type": "integer"}, "text": {"type": "string"}}},
      "Error": {"type": "object", "properties": {"error": {"type": "object", "properties": {"kind": )json" +
           errorKindSchema().dump() +
           R"json(, "code": {"type": "integer"}, "text": {"type": "string"}, "field": {"type": "string"}}}, "saleId": {"type": "string"}}},
      "Register": {"type": "object", "properties": {"register": {"type": "integer"}, "name": {"type": "string"}, "device": {"type": "string"}, "connected": {"type": "boolean"}, "busy": {"type": "boolean"}, "current": {"type": "string"}, "queued": {"type": "integer"}, "waiting": {"type": "array", "items": {"type": "string"}}, "lastError": {"type": "string"}}},
      "ReceiptRequest": )json" +
           receiptRequestSchema().dump() + R"json(,
      "Receipt": {"type": "object", "properties": {"saleId": {"type": "string"}, "register": {"type": "integer"}, "outcome": {"type": "string", "enum": ["done", "not_done", "refused", "unknown"]}, "total": {"$ref": "#/components/schemas/Amount"}, "replayed": {"type": "boolean"}, "error": {"type": "object"}}}
    },
    "responses": {
      "Error": {"description": "error", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}},
      "Receipt": {"description": "the receipt's outcome", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Receipt"}}}}
    }
  },
  "security": [{}, {"bearer": []}]
}
)json";
}

} // namespace dravlin::serve
