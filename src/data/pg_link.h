// The link to a pptb database through libpq, shared by push and norms: a
// CONNINFO checked for a password (those come from ~/.pgpass), the
// connection, statements with their failures in words on one line, and
// the check that the database's tables are the version this pptb-data
// knows (docs/database.md).
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

using db_connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using db_result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Why CONNINFO may not be used, as the line pptb-data prints after its
// name (a password on the command line, or not a connection string or
// URI); empty when it may. CONNINFO itself is never in the text.
std::string conninfo_problem(const std::string& conninfo);

// The connection (ask PQstatus whether it is made); `application` is the
// server's application_name unless CONNINFO names one.
db_connection pg_connect(const std::string& conninfo, const char* application);
// Why the connection is not made, on one line.
std::string connect_failure_text(PGconn* conn);

// A message of libpq or the server on one line.
std::string pg_message_line(const char* message);
// Why a statement failed, in words: the connection lost, the server's
// disk full, out of resources, or the statement refused.
std::string pg_failure_text(PGconn* conn, const PGresult* res);

// Runs `sql` (parameters as text); false with `problem` unless its result is `want`.
bool pg_run(PGconn* conn, const std::string& sql, const std::vector<std::string>& params, db_result& res,
            std::string& problem, ExecStatusType want = PGRES_TUPLES_OK);
// A statement without rows.
bool pg_command(PGconn* conn, const std::string& sql, std::string& problem);

// The database's pptb tables are there, of push_schema_version, with the
// visit columns of this build; false with `problem` in words otherwise.
bool check_pptb_tables(PGconn* conn, std::string& problem);
