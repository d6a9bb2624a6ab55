/*
 * Reads stored visits from the database into memory, grouped by site. read_database_visits
 * connects and opens one read-only REPEATABLE READ transaction, so the table check, the site
 * lookup and the long visits query see the same data even while a push commits. read_rows then
 * takes the rows singly, turns each hex text back into a person_record and appends it to the last
 * site in the caller's database_read.
 */
#include "data/norms_database.h"

#include <cstring>

#include "data/pg_link.h"

namespace {

// The visits, each with its site, place in the site's register, id and
// record as hex (whatever the server's bytea_output).
const char* const visits_sql =
    "SELECT v.site, v.record, coalesce(v.visit_id, ''), encode(r.bytes, 'hex') "
    "FROM pptb_visit v JOIN pptb_record r USING (visit_key) "
    "WHERE $1::text IS NULL OR v.site = $1 ORDER BY v.site COLLATE \"C\", v.record";

// Lower case is enough, since encode(..., 'hex') writes no capitals; -1 marks any other character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The record of `hex` (412 digits); false when it is not one.
bool record_of_hex(const char* hex, size_t length, person_record& r) {
    // Checked before the loop, which reads hex[2 * i + 1] and relies on this length to stay inside
    // the text.
    if (length != 2 * sizeof(person_record)) return false;
    unsigned char bytes[sizeof(person_record)];
    for (size_t i = 0; i < sizeof bytes; ++i) {
        const int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // For example "1f" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    std::memcpy(&r, bytes, sizeof r);
    return true;
}

// The rows of visits_sql one at a time (a big database is never whole in
// memory twice), each added to its site.
bool read_rows(PGconn* conn, const std::string& site, database_read& read, std::string& problem) {
    // A null parameter makes the query's $1 IS NULL true, which selects every site.
    const char* values[] = {site.empty() ? nullptr : site.c_str()};
    // Single-row mode has to be set right after the send, before the first PQgetResult.
    if (!PQsendQueryParams(conn, visits_sql, 1, nullptr, values, nullptr, nullptr, 0) || !PQsetSingleRowMode(conn)) {
        problem = pg_failure_text(conn, nullptr);
        return false;
    }
    bool ok = true;
    for (;;) {
        db_result res(PQgetResult(conn), PQclear);
        if (!res) break;
        const ExecStatusType status = PQresultStatus(res.get());
        // The rows end with an empty TUPLES_OK result; the null that ends the loop comes after it.
        if (status == PGRES_TUPLES_OK) continue;
        if (status != PGRES_SINGLE_TUPLE) {
            if (ok) problem = pg_failure_text(conn, res.get());
            ok = false;
            // After a failure the loop still drains the results, as libpq asks before another
            // command, and the first problem is kept.
            continue;
        }
        if (!ok) continue;
        const std::string name = PQgetvalue(res.get(), 0, 0);
        // The query sorts by site, so comparing with the last entry is enough: rows of A, A, B
        // make two entries.
        if (read.sites.empty() || read.sites.back().site != name) read.sites.push_back({name, {}, {}});
        site_visits& s = read.sites.back();
        person_record r{};
        if (!record_of_hex(PQgetvalue(res.get(), 0, 3), size_t(PQgetlength(res.get(), 0, 3)), r)) {
            problem = "the database's pptb_record of site " + name + " record " + PQgetvalue(res.get(), 0, 1) +
                      " is not a record of " + std::to_string(sizeof(person_record)) + " bytes";
            ok = false;
            continue;
        }
        // Records and ids grow together, so ids[i] belongs to records[i].
        s.records.push_back(r);
        s.ids.emplace_back(PQgetvalue(res.get(), 0, 2));
    }
    return ok;
}

}  // namespace

int read_database_visits(const std::string& conninfo, const std::string& site, database_read& read,
                         std::string& problem) {
    const db_connection conn = pg_connect(conninfo, "pptb-data norms");
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        problem = connect_failure_text(conn.get());
        return 3;
    }
    PGconn* c = conn.get();
    read.database = std::string(PQdb(c)) + " at " + PQhost(c);
    db_result res(nullptr, PQclear);
    if (!pg_command(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", problem) || !check_pptb_tables(c, problem)) {
        return 3;
    }
    // Tells an unknown site (2) from a known one without visits, which succeeds and leaves sites
    // empty.
    if (!site.empty()) {
        if (!pg_run(c, "SELECT count(*) FROM pptb_site WHERE site = $1", {site}, res, problem)) return 3;
        if (std::string(PQgetvalue(res.get(), 0, 0)) == "0") {
            problem = "the database has no site '" + site + "'";
            return 2;
        }
    }
    // On failure `read` may already hold the rows before it, so use it only after 0.
    if (!read_rows(c, site, read, problem)) return 3;
    return pg_command(c, "COMMIT", problem) ? 0 : 3;
}
