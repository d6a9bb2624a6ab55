/*
 * Wraps libpq for the commands that use the database: it screens the connection string, connects,
 * runs statements and turns failures into one-line texts. Statements go through pg_run, which
 * hands failures to pg_failure_text, and that in turn flattens the message with pg_message_line.
 * check_pptb_tables needs an open connection and compares the database's layout with what
 * push_rows.h declares, before callers touch the visits.
 */
#include "data/pg_link.h"

#include "data/push_rows.h"

namespace {

// Whether CONNINFO names a password.
bool names_password(const std::string& conninfo, bool& parsed) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    // libpq allocates the error text, so it is freed here. It isn't passed on because it can quote
    // parts of the string.
    if (error) PQfreemem(error);
    parsed = options != nullptr;
    bool found = false;
    // The array ends at a null keyword. An option the string doesn't set has a null val, so a
    // password from PGPASSWORD or ~/.pgpass is not counted.
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (std::string(o->keyword) == "password" && o->val && *o->val) found = true;
    }
    if (options) PQconninfoFree(options);
    return found;
}

}  // namespace

std::string conninfo_problem(const std::string& conninfo) {
    bool parsed = false;
    if (names_password(conninfo, parsed)) {
        return "CONNINFO holds a password; it belongs in ~/.pgpass (or PGPASSFILE), never on the command line "
               "(docs/database.md)";
    }
    if (!parsed) return "CONNINFO is not a PostgreSQL connection string or URI";
    return "";
}

db_connection pg_connect(const std::string& conninfo, const char* application) {
    const char* keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* values[] = {conninfo.c_str(), application, nullptr};
    // The final 1 lets libpq expand the dbname value as a whole connection string or URI. PQfinish
    // is the deleter because even a failed connection has to be released.
    return db_connection(PQconnectdbParams(keywords, values, 1), PQfinish);
}

std::string connect_failure_text(PGconn* conn) {
    return "cannot connect to the database: " + pg_message_line(conn ? PQerrorMessage(conn) : "out of memory");
}

std::string pg_message_line(const char* message) {
    std::string text;
    for (const char* c = message; c && *c; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\t') {
            // A run of breaks becomes one space and leading ones vanish: "a\n\tb\n" ends as "a b".
            // A null message gives an empty text.
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else {
            text += *c;
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string pg_failure_text(PGconn* conn, const PGresult* res) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // Without a result, or with one that has no message, the connection's own message is used.
    const std::string message = pg_message_line(res && *PQresultErrorMessage(res) ? PQresultErrorMessage(res)
                                                                                  : PQerrorMessage(conn));
    // The server ended the session (shut down, or the session terminated),
    // or the connection broke.
    const bool ended = state && (std::string(state).compare(0, 2, "08") == 0 || std::string(state).compare(0, 3, "57P") == 0);
    // The status is asked as well, because a connection that broke on the client's side may bring
    // no SQLSTATE.
    if (ended || PQstatus(conn) == CONNECTION_BAD) return "the connection to the database was lost (" + message + ")";
    // Tested before the general class 53, which would otherwise take this code too.
    if (state && std::string(state) == "53100") return "the database server's disk is full (" + message + ")";
    if (state && std::string(state).compare(0, 2, "53") == 0) {
        return "the database server is out of resources (" + message + ")";
    }
    return "the database refused a statement (" + message + ")";
}

bool pg_run(PGconn* conn, const std::string& sql, const std::vector<std::string>& params, db_result& res,
            std::string& problem, ExecStatusType want) {
    std::vector<const char*> values;
    // These pointers borrow from `params`, which outlives the call.
    for (const std::string& p : params) values.push_back(p.c_str());
    // The reset frees the caller's previous result, so values fetched from it must be copied out
    // before `res` is reused.
    res.reset(PQexecParams(conn, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (res && PQresultStatus(res.get()) == want) return true;
    problem = pg_failure_text(conn, res.get());
    return false;
}

bool pg_command(PGconn* conn, const std::string& sql, std::string& problem) {
    db_result res(nullptr, PQclear);
    return pg_run(conn, sql, {}, res, problem, PGRES_COMMAND_OK);
}

bool check_pptb_tables(PGconn* conn, std::string& problem) {
    db_result res(nullptr, PQclear);
    // to_regclass yields null for a missing table where a plain query would raise an error and
    // abort the transaction that norms has open.
    if (!pg_run(conn, "SELECT to_regclass('pptb_schema') IS NULL", {}, res, problem)) return false;
    if (std::string(PQgetvalue(res.get(), 0, 0)) == "t") {
        problem = "the database has no pptb tables yet; pptb-data push --init makes them (docs/database.md)";
        return false;
    }
    // An empty pptb_schema counts as version 0 instead of giving a null.
    if (!pg_run(conn, "SELECT coalesce(max(version), 0) FROM pptb_schema", {}, res, problem)) return false;
    const std::string version = PQgetvalue(res.get(), 0, 0);
    if (version != std::to_string(push_schema_version)) {
        problem = "the database's pptb tables are of version " + version + "; this pptb-data writes version " +
                  std::to_string(push_schema_version);
        return false;
    }
    // The visit's columns as this pptb-data writes them (the station's
    // cells of pptb-data csv): a build with other ones needs another version.
    if (!pg_run(conn,
                "SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                "WHERE attrelid = 'pptb_visit'::regclass AND attnum > 0 AND NOT attisdropped",
                {}, res, problem)) {
        return false;
    }
    std::string columns;
    // Each name brings its comma, so columns a and b compare as "a,b,pushed_at". The server's list
    // follows attnum, so the same names in another order are refused too.
    for (const std::string& c : push_visit_columns()) columns += c + ",";
    if (std::string(PQgetvalue(res.get(), 0, 0)) != columns + "pushed_at") {
        problem = "the database's pptb_visit has other columns than version " + std::to_string(push_schema_version) +
                  " of this pptb-data";
        return false;
    }
    return true;
}
